// A machine without the capture driver: the capture calls fail as libpcap's
// calls fail, with the reason, and the program goes on. (Wine's own wpcap.dll
// is switched off for the tests: WINEDLLOVERRIDES=wpcap=.)
#include "NpcapHelper.h"
#include "qz/capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kReason = "The capture driver's wpcap.dll is not installed";

class CaptureWithoutDriver : public ::testing::Test {
protected:
  void SetUp() override {
    if (HMODULE driver = LoadLibraryW(L"wpcap.dll")) {
      FreeLibrary(driver);
      GTEST_SKIP() << "a capture driver is installed";
    }
  }
};

TEST_F(CaptureWithoutDriver, ListAndOpenFailWithTheReason) {
  char errorBuffer[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* list = reinterpret_cast<pcap_if_t*>(&errorBuffer);
  EXPECT_EQ(qz::findCaptureAdapters(&list, errorBuffer), PCAP_ERROR);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(std::string(errorBuffer), kReason);

  char openError[PCAP_ERRBUF_SIZE] = {};
  EXPECT_EQ(qz::openCapture("\\Device\\NPF_{00000000-0000-0000-0000-000000000000}", 1514, true, 1, openError), nullptr);
  EXPECT_EQ(std::string(openError), kReason);
}

TEST_F(CaptureWithoutDriver, HelperInitialisationFailsAndCanBeUndone) {
  NpcapHelper helper;
  EXPECT_EQ(helper.load_npcap_dll(), 0);
  EXPECT_NE(helper.initialize(true), 0);
  std::vector<pcap_if_t*> adapters;
  EXPECT_NE(helper.get_all_devices(adapters), 0);
  EXPECT_TRUE(adapters.empty());
  helper.uninitialize();
}

} // namespace
