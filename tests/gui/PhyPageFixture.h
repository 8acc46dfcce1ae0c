// The PHY Template page and its calibration dialog against one virtual
// controller in a private state root, bound by the real device manager;
// model waits run on the model's clock. Reads the PHY's write log, its
// extended registers and the driver's normal mode back through qzsim.
#pragma once
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "ScriptedFileDialogService.h"
#include "QzsimCommand.h"
#include "TempSimRoot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

class PhyPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    DeviceCatalog::current().release();
    qzsim("init --controllers 1 --force");
    ASSERT_EQ(DeviceCatalog::current().initialize(), 0);
    ASSERT_NE(DeviceCatalog::current().getDeviceInterface(0), nullptr);
  }
  void TearDown() override { DeviceCatalog::current().release(); }

  std::string qzsim(const std::string& arguments) {
    std::string out;
    EXPECT_TRUE(qztest::runQzsim(arguments, &out));
    return out;
  }

  // The MII writes since the log was last cleared, "RR=VVVV" separated by blanks.
  std::string phyWrites() {
    const std::string show = qzsim("show 0");
    const std::string head = "PHY writes (oldest first):";
    const size_t at = show.find(head);
    if (at == std::string::npos) {
      return "?";
    }
    std::string rest = show.substr(at + head.size());
    rest = rest.substr(0, rest.find("\nPHY", 1));
    if (rest.rfind(" none", 0) == 0) {
      return "";
    }
    std::string words;
    std::smatch m;
    const std::regex word(R"([0-9A-F]{2}=[0-9A-F]{4})");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it) {
      words += (words.empty() ? "" : " ") + it->str();
    }
    return words;
  }
  void clearPhyWrites() { qzsim("set 0 phy-log clear"); }

  int normalMode() {
    std::smatch m;
    const std::string show = qzsim("show 0");
    return std::regex_search(show, m, std::regex(R"(Normal mode:\s+(\d+))")) ? std::stoi(m[1]) : -1;
  }
  std::string testMode() {
    std::smatch m;
    const std::string show = qzsim("show 0");
    return std::regex_search(show, m, std::regex(R"(PHY test mode: (\S+))")) ? m[1].str() : "?";
  }
  // An extended register of the PHY (0 when the model lists it as zero).
  uint32_t extRegister(uint32_t reg) {
    char pattern[48];
    std::snprintf(pattern, sizeof pattern, "0x%04X=0x([0-9A-F]{4})", reg);
    std::smatch m;
    const std::string show = qzsim("show 0");
    return std::regex_search(show, m, std::regex(pattern)) ? std::stoul(m[1], nullptr, 16) : 0;
  }
  void setExt(uint32_t reg, uint32_t value) {
    qzsim("set 0 ext." + std::to_string(reg) + " " + std::to_string(value));
  }

  qztest::TempSimRoot m_root;
  qztest::ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
  RecordingMessageBoxService m_boxes;
  ScriptedFileDialogService m_files;
};
