// The LED Control page against the virtual controller, through the real device
// manager: start-up state, edits and unsaved values, the simulation and its
// cancellation on workers (file, LED mode, restart, values in force), the eFuse
// burn with its question and its limit, and import and export of configuration
// files. Restart pauses run on the model's clock.
#include "CDialogLEDControl.h"
#include "DeviceCatalog.h"
#include "FakeDeviceCatalog.h"
#include "GuiTestSupport.h"
#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "ScriptedFileDialogService.h"
#include "StringTable.h"
#include "QzsimCommand.h"
#include "TempSimRoot.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Page = CDialogLEDControl;

constexpr int kButtons[] = {Page::IDC_BUTTON_SIMULATE, Page::IDC_BUTTON_CANCEL_SIMULATE, Page::IDC_BUTTON_IMPORT,
                            Page::IDC_BUTTON_EXPORT, Page::IDC_BUTTON_APPLY};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A block whose every value differs: base + index.
LedConfig numbered(uint32_t base) {
  LedConfig config;
  for (uint32_t i = 0; i < 20; ++i) {
    config.values[i] = base + i;
  }
  return config;
}

// The 40 bytes the eFuse holds for a block: Disable group first, S0 last, little-endian words.
std::vector<uint8_t> blockBytes(const LedConfig& config) {
  std::vector<uint8_t> bytes;
  for (int group = 3; group >= 0; --group) {
    for (uint32_t r = 0; r < 5; ++r) {
      const uint32_t value = config.at(static_cast<uint32_t>(group), r);
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  return bytes;
}

// Little-endian UTF-16 text without the byte-order mark that would tell its encoding.
std::string utf16WithoutMark(const std::string& text) {
  std::string bytes;
  for (const char c : text) {
    bytes += std::string(1, c) + '\0';
  }
  return bytes;
}

// The [LED] section exactly as the page writes it into a new file.
std::string ledSection(const LedConfig& config) {
  static const char* groups[] = {"S0", "S3", "S5", "Disable"};
  std::string text = "[LED]\n";
  for (int i = 0; i < 20; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%s-%04X=", groups[i / 5], 0xA00B + i % 5);
    text += key + hex4(config.values[i]) + "\n";
  }
  return text;
}

class LedControlPage : public ::testing::Test {
protected:
  void SetUp() override { freshController(); }
  void TearDown() override { DeviceCatalog::current().release(); }

  // One factory-fresh controller, enumerated and bound by the device manager.
  void freshController() {
    DeviceCatalog::current().release();
    qzsim("init --controllers 1 --force");
    ASSERT_EQ(DeviceCatalog::current().initialize(), 0);
    ASSERT_NE(DeviceCatalog::current().getDeviceInterface(0), nullptr);
  }

  std::unique_ptr<Page> openPage() { return builtPage<Page>(nullptr, 0); }

  std::string qzsim(const std::string& arguments) {
    std::string out;
    EXPECT_TRUE(qztest::runQzsim(arguments, &out));
    return out;
  }

  int match(const std::string& pattern) {
    std::smatch found;
    const std::string show = qzsim("show 0");
    return std::regex_search(show, found, std::regex(pattern)) ? std::stoi(found[1]) : -1;
  }
  int driverStarts() { return match(R"(driver start (\d+))"); }
  int ledMode() { return match(R"(LED mode:\s+(\d+))"); }

  // The LED registers in force, in LedConfig order.
  LedConfig inForce() {
    const std::string show = qzsim("show 0");
    LedConfig config;
    const char* groups[] = {"S0:", "S3:", "S5:", "Disable:"};
    for (int g = 0; g < 4; ++g) {
      std::istringstream line(show.substr(show.find(groups[g], show.find("LED registers in force")) + std::strlen(groups[g])));
      for (int r = 0; r < 5; ++r) {
        std::string word;
        line >> word;
        config.values[g * 5 + r] = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
      }
    }
    return config;
  }

  std::vector<uint8_t> efuse() {
    const std::string show = qzsim("show 0");
    std::vector<uint8_t> bytes;
    for (int row = 0; row < 16; ++row) {
      char label[8];
      std::snprintf(label, sizeof label, "  %X0: ", row);
      std::istringstream line(show.substr(show.find(label) + std::strlen(label)));
      for (int i = 0; i < 16; ++i) {
        std::string word;
        line >> word;
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
      }
    }
    return bytes;
  }
  std::vector<uint8_t> efuseBlock(size_t offset) {
    const std::vector<uint8_t> all = efuse();
    return {all.begin() + static_cast<long>(offset), all.begin() + static_cast<long>(offset) + 40};
  }

  fs::path simulationFile() const { return m_root.path() / "system32" / "drivers" / "qz6295.cfg"; }
  // A folder where the simulation file should be: it can be neither written nor deleted.
  void blockSimulationFile() {
    fs::create_directories(simulationFile());
    writeFile(simulationFile() / "keep", "x");
  }

  static void typeValues(Page& page, const LedConfig& config) {
    for (int i = 0; i < 20; ++i) {
      page.valueEdit(i)->setText(QString::fromStdString(hex4(config.values[i])));
    }
  }
  static bool allEnabled(const Page& page, bool enabled) {
    for (int i = 0; i < 20; ++i) {
      if (page.valueEdit(i)->isEnabled() != enabled) {
        return false;
      }
    }
    for (int id : kButtons) {
      if (page.DlgItem<QPushButton>(id)->isEnabled() != enabled) {
        return false;
      }
    }
    return true;
  }
  static bool cancelShown(const Page& page) {
    return page.DlgItem<QPushButton>(Page::IDC_BUTTON_CANCEL_SIMULATE)->isVisibleTo(const_cast<Page*>(&page));
  }
  static std::wstring status(const Page& page) { return page.statusLine()->text().toStdWString(); }

  // Clicks a worker's button: right away the page must be disabled and
  // restarting; then the worker's result is waited for.
  void runWorker(Page& page, int buttonId) {
    page.DlgItem<QPushButton>(buttonId)->click();
    EXPECT_TRUE(allEnabled(page, false));
    EXPECT_EQ(status(page), StringTable::load(IDS_RESTARTING_DEVICE));  // in the GUI thread's language
    page.WaitForWorkers();
  }

  qztest::TempSimRoot m_root;
  qztest::ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
  RecordingMessageBoxService m_boxes;
  ScriptedFileDialogService m_files;
};

TEST_F(LedControlPage, StartsWithTheSimulationFileOrTheDefaultsAndShowsTheLedState) {
  const LedConfig fileValues = numbered(0x0300);
  struct Case {
    const char* name;
    bool custom;
    bool file;
    std::wstring status;
    bool cancelShown;
  } cases[] = {
      {"fresh controller", false, false, L"", false},
      {"simulating", true, true, L"LED is in simulate status", true},
      {"configured", true, false, L"LED is in configuration state", false},
      {"file without custom mode", false, true, L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzsim(std::string("set 0 efuse.0 ") + (c.custom ? "0x1F" : "0"));
    fs::remove(simulationFile());
    if (c.file) {
      writeFile(simulationFile(), ledSection(fileValues));
    }
    auto page = openPage();
    const LedConfig expected = c.file ? fileValues : Page::defaultValues();
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(page->values().values[i], expected.values[i]) << i;
      EXPECT_EQ(page->valueEdit(i)->text().toStdString(), hex4(expected.values[i])) << i;
    }
    EXPECT_EQ(status(*page), c.status);
    EXPECT_EQ(cancelShown(*page), c.cancelShown);
    EXPECT_FALSE(page->dirty());
    // The Disable column is hidden but its values are in the block.
    EXPECT_FALSE(page->GetDlgItem(Page::IDC_GROUP_DISABLE)->isVisibleTo(page.get()));
    EXPECT_FALSE(page->valueEdit(15)->isVisibleTo(page.get()));
    EXPECT_TRUE(page->valueEdit(14)->isVisibleTo(page.get()));
  }
  // A simulation file the page cannot use (here not hexadecimal) leaves the defaults, silently.
  writeFile(simulationFile(), "[LED]\nS0-A00B=0xE00Z\n");
  auto page = openPage();
  EXPECT_EQ(page->valueEdit(0)->text(), "0xE000");
  EXPECT_EQ(page->valueEdit(1)->text(), "0x2600");
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(LedControlPage, DefaultsAndTemplateTexts) {
  auto page = openPage();
  const char* defaults[] = {"0xE000", "0x2600", "0x1800", "0x0000", "0x0006", "0xE000", "0x0000",
                            "0x0000", "0x0000", "0x0006", "0xE000", "0x0000", "0x0000", "0x0000",
                            "0x0006", "0xE000", "0x0000", "0x0000", "0x0000", "0x0006"};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(page->valueEdit(i)->text().toStdString(), defaults[i]) << i;
  }
  EXPECT_EQ(page->GetDlgItem(1236), page->valueEdit(0));
  EXPECT_EQ(page->GetDlgItem(1274), page->valueEdit(19));
  EXPECT_EQ(page->DlgItem<QLabel>(1220)->text(), "(LED0)  0xA00C:");
  EXPECT_EQ(page->DlgItem<QGroupBox>(1242)->title(), "S3 / S4 / S5 (fastboot on)");
  EXPECT_EQ(page->DlgItem<QGroupBox>(Page::IDC_GROUP_LED_SETTING)->title(), "LED Setting");
  EXPECT_EQ(page->DlgItem<QPushButton>(Page::IDC_BUTTON_CANCEL_SIMULATE)->text(), "Cancel Simulate");
  EXPECT_EQ(page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->text(), "Import");
  EXPECT_EQ(page->simulateCfgPath(), (m_root.path() / "system32").wstring() + L"\\drivers\\qz6295.cfg");
}

TEST_F(LedControlPage, OnlyAnEditToADifferentValueLeavesUnsavedValues) {
  // Defaults: value 0 is 0xE000, value 3 is 0.
  struct Case {
    int index;
    const char* text;
    bool dirty;
  } cases[] = {
      {0, "0xe000", false}, {0, "E000", false}, {0, " 0xE000zz", false}, {3, "zz", false}, {3, "", false},
      {3, "0x1", true},     {0, "0xE001", true}, {19, "7", true},
      // Beyond 32 bits the C runtime holds the number at 0xFFFFFFFF, whatever its sign.
      {3, "-100000000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto page = openPage();
    page->valueEdit(c.index)->setText(c.text);
    EXPECT_EQ(page->dirty(), c.dirty);
    EXPECT_EQ(page->values().values[c.index], Page::defaultValues().values[c.index]);  // not stored by an edit
  }
}

TEST_F(LedControlPage, CanExitAsksOnlyWithUnsavedValues) {
  auto page = openPage();
  EXPECT_TRUE(page->CanExit());
  EXPECT_TRUE(m_boxes.boxes().empty());

  page->valueEdit(2)->setText("0x1234");
  m_boxes.answerNext(IDNO);
  m_boxes.answerNext(IDYES);
  EXPECT_FALSE(page->CanExit());
  EXPECT_TRUE(page->CanExit());
  ASSERT_EQ(m_boxes.boxes().size(), 2u);
  EXPECT_EQ(m_boxes.boxes()[0].caption, L"Warning");
  EXPECT_EQ(m_boxes.boxes()[0].text, L"Your setting has not been saved. Are you sure you want to exit?");
  EXPECT_EQ(m_boxes.boxes()[0].type, 0x34u);
  EXPECT_EQ(m_boxes.boxes()[0].owner, page.get());

  // Saved by an export: no question any more.
  m_files.answerNext((m_root.path() / "saved.cfg").wstring());
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_EXPORT)->click();
  EXPECT_TRUE(page->CanExit());
  EXPECT_EQ(m_boxes.boxes().size(), 3u);  // the export's success only
}

TEST_F(LedControlPage, SimulateWritesTheFileSetsModeCustomAndRestartsOnceThenCancelUndoesIt) {
  auto page = openPage();
  const LedConfig values = numbered(0x0100);
  typeValues(*page, values);
  ASSERT_TRUE(page->dirty());
  const int starts = driverStarts();

  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  EXPECT_EQ(readFile(simulationFile()), ledSection(values));
  EXPECT_EQ(ledMode(), 31);
  EXPECT_EQ(driverStarts(), starts + 1);
  const LedConfig active = inForce();
  EXPECT_TRUE(std::equal(std::begin(active.values), std::end(active.values), std::begin(values.values)));
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Success / Operation successfully!"});
  EXPECT_EQ(m_boxes.boxes()[0].type, 0x40u);
  EXPECT_EQ(m_boxes.boxes()[0].owner, page.get());
  EXPECT_FALSE(page->dirty());
  EXPECT_TRUE(allEnabled(*page, true));
  EXPECT_EQ(status(*page), L"LED is in simulate status");
  EXPECT_TRUE(cancelShown(*page));
  EXPECT_EQ(page->GetLedState(), Page::LED_STATE_SIMULATING);  // the link is bound again

  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_FALSE(fs::exists(simulationFile()));
  EXPECT_EQ(ledMode(), 31);
  EXPECT_EQ(driverStarts(), starts + 2);
  EXPECT_EQ(m_boxes.boxes().size(), 2u);
  EXPECT_EQ(m_boxes.boxTexts().back(), L"Success / Operation successfully!");
  EXPECT_TRUE(allEnabled(*page, true));
  EXPECT_EQ(status(*page), L"");
  EXPECT_FALSE(cancelShown(*page));
  EXPECT_EQ(page->GetLedState(), Page::LED_STATE_CONFIGURED);
}

TEST_F(LedControlPage, CancelSimulatePutsTheBurnedBlockBackInForce) {
  auto page = openPage();
  const LedConfig burned = numbered(0x0400);
  typeValues(*page, burned);
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  typeValues(*page, numbered(0x0500));
  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  EXPECT_EQ(inForce().values[7], 0x0507u);

  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  const LedConfig active = inForce();
  EXPECT_TRUE(std::equal(std::begin(active.values), std::end(active.values), std::begin(burned.values)));
}

TEST_F(LedControlPage, CancelSimulateWithoutAFileStillRestartsAndReportsSuccess) {
  auto page = openPage();
  const int starts = driverStarts();
  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(driverStarts(), starts + 1);
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Success / Operation successfully!"});
}

// Without the system folder (a file stands where it should be) there is no
// simulation file: the page neither reads nor stages nor deletes one anywhere
// else (such as "\drivers\" at the root), and refuses Simulate and Cancel
// Simulate with their failure boxes, restarting nothing.
TEST_F(LedControlPage, WithoutTheSystemFolderSimulateAndCancelSimulateAreRefused) {
  fs::remove_all(m_root.path() / "system32");
  writeFile(m_root.path() / "system32", "not a folder");
  auto page = openPage();
  EXPECT_EQ(page->simulateCfgPath(), L"");
  const int starts = driverStarts();
  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(m_boxes.boxTexts(),
            (std::vector<std::wstring>{L"Error / Write to config file failed!", L"Error / Operation failed!"}));
  EXPECT_EQ(driverStarts(), starts);
  EXPECT_EQ(ledMode(), 0);
  EXPECT_TRUE(allEnabled(*page, true));
}

TEST_F(LedControlPage, ASimulationFileThatStaysIsReportedAndCancelStaysAvailable) {
  qzsim("set 0 efuse.0 0x1F");
  blockSimulationFile();
  auto page = openPage();
  ASSERT_TRUE(cancelShown(*page));
  const int starts = driverStarts();

  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(driverStarts(), starts);  // restarting would only simulate the same file again
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Error / Operation failed!"});
  EXPECT_EQ(m_boxes.boxes()[0].type, 0x10u);
  EXPECT_TRUE(cancelShown(*page));
  EXPECT_TRUE(allEnabled(*page, true));
  EXPECT_EQ(status(*page), L"");

  // Apply burns, says so, then reports the file it could not remove.
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts().size(), 4u);
  EXPECT_EQ(m_boxes.boxTexts()[2], L"Success / Apply LED config successfully!");
  EXPECT_EQ(m_boxes.boxTexts()[3], L"Error / Operation failed!");
  EXPECT_TRUE(cancelShown(*page));
  EXPECT_TRUE(fs::exists(simulationFile()));
}

TEST_F(LedControlPage, ABurnThatLeavesTheSimulationFileOffersCancelSimulate) {
  blockSimulationFile();  // LED mode 0: no simulation shown at start
  auto page = openPage();
  ASSERT_FALSE(cancelShown(*page));
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts(), (std::vector<std::wstring>{m_boxes.boxTexts().front(), L"Success / Apply LED config successfully!",
                                                   L"Error / Operation failed!"}));
  EXPECT_TRUE(cancelShown(*page));
}

// A Simulate that fails before its restart leaves the simulation file as it
// found it (none, or the earlier file to the byte), so nothing of it takes
// effect and the values stay unsaved; after a failed restart the file stays.
TEST_F(LedControlPage, FailedSimulationsReportTheStepAndGoNoFurther) {
  const std::string earlier = "[Device]\nBus=0x03\n[LED]\nS0-A00B=0x1\nS3-A00C=0x0042\n";
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool earlierFile;
    std::wstring box;
    bool fileKept;  // the simulation file holds the new values afterwards
    int mode;
    bool restarted;
  } cases[] = {
      {"file not written", [this]() { blockSimulationFile(); }, false, L"Error / Write to config file failed!",
       false, 0, false},
      {"LED mode not set", [this]() { qzsim("fault 0 WRITE_LED_MODE"); }, false,
       L"Error / Write LED mode failed!", false, 0, false},
      {"LED mode not set over an earlier file", [this]() { qzsim("fault 0 WRITE_LED_MODE"); }, true,
       L"Error / Write LED mode failed!", false, 0, false},
      {"restart failed", [this]() { qzsim("fault 0 enable"); }, false, L"Error / Restart device failed!", true,
       31, false},
      {"controller never disabled", [this]() { qzsim("fault 0 disable"); }, true, L"Error / Restart device failed!",
       true, 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshController();
    fs::remove_all(simulationFile());
    if (c.earlierFile) {
      writeFile(simulationFile(), earlier);
    }
    c.setUp();
    const size_t boxesBefore = m_boxes.boxes().size();
    auto page = openPage();
    page->valueEdit(0)->setText("0x0007");
    const int starts = driverStarts();

    runWorker(*page, Page::IDC_BUTTON_SIMULATE);
    ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(m_boxes.boxTexts().back(), c.box);
    EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
    if (c.fileKept) {
      EXPECT_NE(readFile(simulationFile()).find("S0-A00B=0x0007"), std::string::npos);
    } else if (c.earlierFile) {
      EXPECT_EQ(readFile(simulationFile()), earlier);
    } else if (!fs::is_directory(simulationFile())) {
      EXPECT_FALSE(fs::exists(simulationFile()));
    }
    EXPECT_FALSE(fs::exists(simulationFile().string() + ".previous"));
    EXPECT_EQ(ledMode(), c.mode);
    EXPECT_EQ(driverStarts() > starts, c.restarted);
    // Unsaved unless the simulation file kept the values.
    EXPECT_EQ(page->dirty(), !c.fileKept);
    EXPECT_TRUE(allEnabled(*page, true));
    EXPECT_EQ(status(*page), L"");
    EXPECT_FALSE(cancelShown(*page));
    qzsim("fault clear");
  }
}

TEST_F(LedControlPage, ApplyAsksWithTheWritesLeftBurnsAtD8ThenAAAndStopsAtTheLimit) {
  auto page = openPage();
  const LedConfig first = numbered(0x0600);
  const LedConfig second = numbered(0x0700);
  const std::vector<uint8_t> blank(40, 0);
  typeValues(*page, first);

  // Cancelled at the question: nothing burned.
  m_boxes.answerNext(IDCANCEL);
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].caption, L"Warning");
  EXPECT_EQ(m_boxes.boxes()[0].text, L"This operation will consume a lot of eFuse space (Remaining writable 2 times), "
                                     L"Are you sure you want to continue?");
  EXPECT_EQ(m_boxes.boxes()[0].type, 0x31u);
  EXPECT_EQ(efuseBlock(0xD8), blank);
  EXPECT_EQ(ledMode(), 0);

  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxes().size(), 3u);
  EXPECT_EQ(m_boxes.boxTexts()[2], L"Success / Apply LED config successfully!");
  EXPECT_EQ(m_boxes.boxes()[2].type, 0x40u);
  EXPECT_EQ(efuseBlock(0xD8), blockBytes(first));
  EXPECT_EQ(ledMode(), 31);
  EXPECT_TRUE(page->dirty());  // a burn is not a saved file

  // A simulation in force, then the second burn: the file goes, Cancel Simulate too.
  typeValues(*page, second);
  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  ASSERT_TRUE(cancelShown(*page));
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxes().size(), 6u);
  EXPECT_EQ(m_boxes.boxes()[4].text, L"This operation will consume a lot of eFuse space (Remaining writable 1 times), "
                                     L"Are you sure you want to continue?");
  EXPECT_EQ(m_boxes.boxTexts()[5], L"Success / Apply LED config successfully!");
  EXPECT_EQ(efuseBlock(0xAA), blockBytes(second));
  EXPECT_EQ(efuseBlock(0xD8), blockBytes(first));
  EXPECT_FALSE(fs::exists(simulationFile()));
  EXPECT_FALSE(cancelShown(*page));

  // At the limit: refused before anything is written.
  const std::vector<uint8_t> before = efuse();
  typeValues(*page, numbered(0x0800));
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxes().size(), 7u);
  EXPECT_EQ(m_boxes.boxTexts()[6], L"Error / eFuse storage space is insufficient!");
  EXPECT_EQ(m_boxes.boxes()[6].type, 0x10u);
  EXPECT_EQ(efuse(), before);
}

TEST_F(LedControlPage, ApplyReportsAFailedModeWriteAndAFailedBurn) {
  auto page = openPage();
  qzsim("fault 0 WRITE_LED_MODE");
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts().back(), L"Error / Write LED mode failed!");
  EXPECT_EQ(ledMode(), 0);
  qzsim("fault clear");
  qzsim("fault 0 WRITE_LED_CONFIG");
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts().back(),
            L"Error / LED mode 31 was burned but the LED configuration was not: click Apply again to complete it!");
  EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
  EXPECT_EQ(efuseBlock(0xD8), std::vector<uint8_t>(40, 0));
}

// A block burn that fails after LED mode 31 went through leaves the mode
// without a block: the box says so, in the user's language, and a second
// Apply burns the block where the first would have.
TEST_F(LedControlPage, AnApplyStoppedAfterTheModeSaysSoAndTheNextApplyCompletesIt) {
  const struct {
    LANGID language;
    std::wstring box;
  } cases[] = {
      {StringTable::kEnglish,
       L"Error / LED mode 31 was burned but the LED configuration was not: click Apply again to complete it!"},
      {StringTable::kChineseSimplified, L"错误 / LED 模式 31 已烧录，但 LED 配置未烧录：请再次点击“应用”完成烧录！"},
      {StringTable::kChineseTraditional, L"錯誤 / LED 模式 31 已燒錄，但 LED 設定未燒錄：請再按一次「套用」完成燒錄！"},
  };
  const LedConfig values = numbered(0x0900);
  for (const auto& c : cases) {
    freshController();
    SetThreadUILanguage(c.language);
    auto page = openPage();
    typeValues(*page, values);
    qzsim("fault 0 WRITE_LED_CONFIG --nth 1");
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
    EXPECT_EQ(m_boxes.boxTexts().back(), c.box);
    EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
    EXPECT_EQ(ledMode(), 31);
    EXPECT_EQ(efuseBlock(0xD8), std::vector<uint8_t>(40, 0));
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
    EXPECT_EQ(m_boxes.boxes().back().type, 0x40u);
    EXPECT_EQ(efuseBlock(0xD8), blockBytes(values));
    qzsim("fault clear");
  }
  SetThreadUILanguage(StringTable::kEnglish);
}

// While the burn question is open the page holds no lock: another program
// that burns a block meanwhile makes the answer stale (the question named
// two writes left, one is). The burn is refused with that reason, and the
// page burns nothing.
TEST_F(LedControlPage, ABlockBurnedByAnotherProgramWhileTheQuestionIsOpenRefusesTheApply) {
  const fs::path otherFile = m_root.path() / "other.cfg";
  writeFile(otherFile, ledSection(numbered(0x0500)));
  const fs::path fuseforge = fs::path(QZ_BIN_DIR) / "fuseforge";
  m_boxes.whileShown([&, burned = false]() mutable {
    if (burned) {
      return;  // the question only
    }
    burned = true;
    std::string out;
    qztest::runCommand(fuseforge.string() + " -index 0 -ledapp -confirm -file " + otherFile.string(), out, true);
  });
  auto page = openPage();
  typeValues(*page, numbered(0x0600));
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  m_boxes.whileShown(nullptr);
  const std::vector<uint8_t> afterOther = efuse();
  ASSERT_EQ(m_boxes.boxTexts().size(), 2u);
  EXPECT_EQ(m_boxes.boxes()[0].text, L"This operation will consume a lot of eFuse space (Remaining writable 2 times), "
                                     L"Are you sure you want to continue?");
  EXPECT_EQ(m_boxes.boxTexts()[1],
            L"Error / Apply LED config failed!\nAnother program burned an LED configuration after the question: "
            L"nothing was burned. Click Apply to be asked again.");
  EXPECT_EQ(efuseBlock(0xAA), std::vector<uint8_t>(40, 0)) << "the page burned nothing";
  EXPECT_NE(efuseBlock(0xD8), std::vector<uint8_t>(40, 0)) << "the other program's block";

  // Asked again, the question names the one write left.
  m_boxes.answerNext(IDCANCEL);
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxes().back().text, L"This operation will consume a lot of eFuse space (Remaining writable 1 "
                                         L"times), Are you sure you want to continue?");
  EXPECT_EQ(efuse(), afterOther);
}

// A burn that went through, whose read of the eFuse after it failed, is no
// failed burn: a second Apply could spend the last block write.
TEST_F(LedControlPage, ApplyWhoseReadBackFailsSaysTheBlockWasBurned) {
  const struct {
    LANGID language;
    std::wstring box;
  } cases[] = {
      {StringTable::kEnglish,
       L"Error / The LED configuration was burned but could not be read back: check the eFuse before burning again!"},
      {StringTable::kChineseSimplified, L"错误 / LED 配置已烧录，但无法读回：请先检查 eFuse 再烧录！"},
      {StringTable::kChineseTraditional, L"錯誤 / LED 設定已燒錄，但無法讀回：請先檢查 eFuse 再燒錄！"},
  };
  const LedConfig values = numbered(0x0900);
  for (const auto& c : cases) {
    freshController();
    SetThreadUILanguage(c.language);
    auto page = openPage();
    typeValues(*page, values);
    qzsim("fault 0 READ_EFUSE_PATCH --nth 79"); // the first read of the refresh after the burn
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
    qzsim("fault clear");
    EXPECT_EQ(m_boxes.boxTexts().back(), c.box);
    EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
    EXPECT_EQ(efuseBlock(0xD8), blockBytes(values));
  }
  SetThreadUILanguage(StringTable::kEnglish);
}

// Apply, Simulate and Export read every field as a 16-bit value before they do
// anything: a field that is not one is reported, and nothing is burned,
// simulated, restarted or written.
// The box names the first field that holds no value and why, as Import
// names a file's key.
TEST_F(LedControlPage, AFieldThatIsNoSixteenBitValueStopsApplySimulateAndExport) {
  struct Field {
    int index;
    const char* text;
    const wchar_t* why;
  } fields[] = {
      {2, "0x12345", L"S0-A00D is wider than 16 bits."},   {0, "-1", L"S0-A00B is not a hexadecimal number."},
      {7, "zz", L"S3-A00D is not a hexadecimal number."},   {11, "", L"S5-A00C is not a hexadecimal number."},
      {4, "  ", L"S0-A00F is not a hexadecimal number."},   {14, "0x", L"S5-A00F is not a hexadecimal number."},
      {5, "12 34", L"S3-A00B is not a hexadecimal number."}, {9, "0x1G", L"S3-A00F is not a hexadecimal number."},
      {12, "FFFF0", L"S5-A00D is wider than 16 bits."},
  };
  const int actions[] = {Page::IDC_BUTTON_APPLY, Page::IDC_BUTTON_SIMULATE, Page::IDC_BUTTON_EXPORT};
  const fs::path exported = m_root.path() / "exported.cfg";
  const std::vector<uint8_t> before = efuse();
  const int starts = driverStarts();
  for (const Field& field : fields) {
    for (const int action : actions) {
      SCOPED_TRACE(std::string(field.text) + " / " + std::to_string(action));
      auto page = openPage();
      page->valueEdit(field.index)->setText(field.text);
      const size_t boxesBefore = m_boxes.boxes().size();
      if (action == Page::IDC_BUTTON_EXPORT) {
        m_files.answerNext(exported.wstring());
      }
      page->DlgItem<QPushButton>(action)->click();
      page->WaitForWorkers();
      ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1);  // no burn question either
      EXPECT_EQ(m_boxes.boxTexts().back(), L"Error / Invalid data format!\n" + std::wstring(field.why));
      EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
      EXPECT_TRUE(m_files.requests.empty());  // not even asked for a file
      EXPECT_TRUE(allEnabled(*page, true));
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(page->values().values[i], Page::defaultValues().values[i]) << i;
      }
      EXPECT_EQ(efuse(), before);
      EXPECT_EQ(ledMode(), 0);
      EXPECT_EQ(driverStarts(), starts);
      EXPECT_FALSE(fs::exists(simulationFile()));
      EXPECT_FALSE(fs::exists(exported));
    }
  }
}

// With one block write left, a field the burn cannot use is refused with its
// reason before the question that would spend the last write: one box, and
// nothing burned.
TEST_F(LedControlPage, WithOneWriteLeftAFieldTheBurnCannotUseIsRefusedBeforeTheQuestion) {
  auto page = openPage();
  typeValues(*page, numbered(0x0600));
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxTexts().back(), L"Success / Apply LED config successfully!");
  const std::vector<uint8_t> before = efuse();
  const size_t boxesBefore = m_boxes.boxes().size();
  typeValues(*page, numbered(0x0700));
  page->valueEdit(1)->setText("0x10000");
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1) << "refused before the question";
  EXPECT_EQ(m_boxes.boxTexts().back(), L"Error / Invalid data format!\nS0-A00C is wider than 16 bits.");
  EXPECT_EQ(efuse(), before);
}

// Whatever would refuse the block refuses the Apply before the LED mode is
// burned: a controller is never left in LED mode 31 without a block. Before
// LED mode 31, items 24 and 25 are patch items where the blocks would go.
TEST_F(LedControlPage, AnApplyThatCannotBurnTheBlockBurnsNotEvenTheMode) {
  qzsim("efuse 0 item 24 0x3000 1");
  qzsim("efuse 0 item 25 0x3004 2");
  auto page = openPage();
  const std::vector<uint8_t> before = efuse();
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts(),
            std::vector<std::wstring>{L"Error / Apply LED config failed!\nThe LED area holds patch items 24, 25: no LED "
                                      L"configuration can be burned on this device."})
      << "refused before the question";
  EXPECT_EQ(ledMode(), 0);
  EXPECT_EQ(efuse(), before);
}

// Twenty zeros set no bit: the block would never be counted, and LED mode 31
// would stand alone with the defaults in force. Refused before the mode, as
// the first block and as the second.
TEST_F(LedControlPage, AnApplyOfABlockThatSetsNoBitBurnsNotEvenTheMode) {
  const std::wstring failed =
      L"Error / Apply LED config failed!\nEvery value is 0: a block that sets no bit cannot be burned.";
  for (const bool blockBefore : {false, true}) {
    SCOPED_TRACE(blockBefore ? "second block" : "first block");
    freshController();
    auto page = openPage();
    if (blockBefore) {
      typeValues(*page, numbered(0x0600));
      page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
      ASSERT_EQ(m_boxes.boxTexts().back(), L"Success / Apply LED config successfully!");
    }
    const std::vector<uint8_t> before = efuse();
    const size_t boxesBefore = m_boxes.boxes().size();
    typeValues(*page, LedConfig{});
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
    ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1) << "refused before the question";
    EXPECT_EQ(m_boxes.boxTexts().back(), failed);
    EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
    EXPECT_EQ(efuse(), before);
    EXPECT_EQ(ledMode(), blockBefore ? 31 : 0);
  }
}

// Thirteen MAC addresses (burned by Fuseforge) use items 0..25. Before LED
// mode 31 those are patch items: neither Simulate nor Apply may make the mode
// 31 over them, which would turn the newest MAC items into LED area. Simulate
// fails after writing its file and takes the file back, so that no later
// restart brings its values into force; Apply refuses before it asks.
TEST_F(LedControlPage, PatchItemsInTheLedAreaKeepSimulateAndApplyFromTheLedMode) {
  for (int n = 1; n <= 13; ++n) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02X", n);
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/fuseforge -index 0 -mac " + std::string(mac), out, true), 0) << out;
  }
  const LedConfig inForceBefore = inForce();
  const struct Case {
    const char* name;
    int button;
    std::vector<std::wstring> boxes;
  } cases[] = {
      {"Simulate", Page::IDC_BUTTON_SIMULATE, {L"Error / Write LED mode failed!"}},
      {"Apply",
       Page::IDC_BUTTON_APPLY,
       {L"Error / Apply LED config failed!\nThe LED area holds patch items 24, 25: no LED configuration can be burned "
        L"on this device."}},
  };
  const std::vector<uint8_t> before = efuse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = openPage();
    page->valueEdit(0)->setText("0x1234");
    const size_t boxesBefore = m_boxes.boxes().size();
    page->DlgItem<QPushButton>(c.button)->click();
    page->WaitForWorkers();
    const std::vector<std::wstring> texts = m_boxes.boxTexts();
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + static_cast<long>(boxesBefore), texts.end()), c.boxes);
    EXPECT_EQ(ledMode(), 0);
    EXPECT_EQ(efuse(), before);
    EXPECT_NE(qzsim("show 0").find("MAC address:     02:00:00:00:00:0D (burned)"), std::string::npos);
    EXPECT_FALSE(fs::exists(simulationFile()));
    EXPECT_TRUE(page->dirty()) << "closing still asks";
    EXPECT_FALSE(cancelShown(*page));
  }
  qzsim("set 0 enabled off");
  qzsim("set 0 enabled on");
  const LedConfig inForceAfter = inForce();
  EXPECT_TRUE(std::equal(std::begin(inForceAfter.values), std::end(inForceAfter.values),
                         std::begin(inForceBefore.values)))
      << "S0 0xA00B in force: " << hex4(inForceAfter.values[0]);
}

TEST_F(LedControlPage, ExportAndImportRoundTripKeepingTheFilesOtherSections) {
  const fs::path file = m_root.path() / "board.cfg";
  writeFile(file, "[Device]\nBus=0x03\n[LED]\nS5-A00F=0x0001\n[PHY Template]\nPHYExt40=0x1234\n");
  auto page = openPage();
  const LedConfig values = numbered(0x0A00);
  typeValues(*page, values);

  m_files.answerNext(file.wstring());
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_EXPORT)->click();
  ASSERT_EQ(m_files.requests.size(), 1u);
  EXPECT_TRUE(m_files.requests[0].save);
  EXPECT_EQ(m_files.requests[0].defaultExtension, L"cfg");
  EXPECT_EQ(m_files.requests[0].fileName, L"qz6295");
  EXPECT_EQ(m_files.requests[0].filter, L"Config File(*.cfg)");
  EXPECT_TRUE(m_files.requests[0].askBeforeReplacing);
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Success / Write to config file successfully!"});
  EXPECT_FALSE(page->dirty());
  const std::string written = readFile(file);
  EXPECT_EQ(written.find("[Device]\nBus=0x03\n"), 0u) << written;
  EXPECT_NE(written.find("[PHY Template]\nPHYExt40=0x1234"), std::string::npos) << written;
  EXPECT_NE(written.find("S5-A00F=0x0A0E"), std::string::npos) << written;  // replaced where it stood
  EXPECT_NE(written.find("Disable-A00F=0x0A13"), std::string::npos) << written;

  typeValues(*page, numbered(0x0B00));
  m_files.answerNext(file.wstring());
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
  EXPECT_FALSE(m_files.requests[1].save);
  EXPECT_EQ(m_files.requests[1].filter, L"Config File(*.cfg)");
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(page->values().values[i], values.values[i]) << i;
    EXPECT_EQ(page->valueEdit(i)->text().toStdString(), hex4(values.values[i])) << i;
  }
  EXPECT_FALSE(page->dirty());
  EXPECT_EQ(m_boxes.boxes().size(), 1u);  // an import says nothing

  // Cancelled dialogs do nothing.
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_EXPORT)->click();
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
  EXPECT_EQ(m_boxes.boxes().size(), 1u);
}

TEST_F(LedControlPage, AnExportThatCannotBeWrittenIsReportedAndStaysUnsaved) {
  auto page = openPage();
  page->valueEdit(4)->setText("0x0007");
  m_files.answerNext((m_root.path() / "no such folder" / "led.cfg").wstring());
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_EXPORT)->click();
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Error / Write to config file failed!"});
  EXPECT_EQ(m_boxes.boxes()[0].type, 0x10u);
  EXPECT_TRUE(page->dirty());
}

TEST_F(LedControlPage, ImportReadsMissingKeysAsZeroAndRefusesUnusableFiles) {
  const std::wstring invalid = L"Error / Invalid data format!";
  struct Case {
    const char* name;
    std::string text;
    std::wstring box;  // empty: accepted
  } cases[] = {
      {"missing keys and other spellings", "[led]\nS0-A00B= e000 \ns3-a00c=0X1f\nS5-A00F=\n", L""},
      {"an empty section name before it", "[]\nx=1\n[LED]\nS0-A00B=0xE000\nS3-A00C=0x001F\n", L""},
      {"only an empty section name", "[]\nS0-A00B=0x0001\n", invalid + L"\nThe file has no [LED] section."},
      {"no LED section", "[Device]\nBus=0x03\n", invalid + L"\nThe file has no [LED] section."},
      {"not hexadecimal", "[LED]\nS0-A00B=0x12G4\n", invalid + L"\nS0-A00B is not a hexadecimal number."},
      {"two numbers", "[LED]\nS3-A00D=12 34\n", invalid + L"\nS3-A00D is not a hexadecimal number."},
      {"a trailing comment", "[LED]\nS3-A00E=0x0010 ; dim\n", invalid + L"\nS3-A00E is not a hexadecimal number."},
      {"above 16 bits", "[LED]\nDisable-A00B=0x10000\n", invalid + L"\nDisable-A00B is wider than 16 bits."},
      // Read up to the NUL the value would be 0xE0.
      {"a NUL in a value", std::string("[LED]\nS0-A00B=0xE0\0" "01\n", 22),
       invalid + L"\nThe file holds a NUL character."},
      {"UTF-16 without a byte-order mark", utf16WithoutMark("[LED]\nS0-A00B=0xE000\n"),
       invalid + L"\nThe file is UTF-16 without a byte-order mark."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = m_root.path() / "import.cfg";
    writeFile(file, c.text);
    auto page = openPage();
    page->valueEdit(9)->setText("0x0042");  // unsaved: kept by a refused import
    const size_t boxesBefore = m_boxes.boxes().size();
    m_files.answerNext(file.wstring());
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
    if (c.box.empty()) {
      LedConfig expected;
      expected.values[0] = 0xE000;
      expected.values[6] = 0x1F;
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(page->values().values[i], expected.values[i]) << i;
      }
      EXPECT_EQ(page->valueEdit(9)->text(), "0x0000");
      EXPECT_FALSE(page->dirty());
      EXPECT_EQ(m_boxes.boxes().size(), boxesBefore);
    } else {
      ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1);
      EXPECT_EQ(m_boxes.boxTexts().back(), c.box);
      EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(page->values().values[i], Page::defaultValues().values[i]) << i;
      }
      EXPECT_EQ(page->valueEdit(9)->text(), "0x0042");
      EXPECT_TRUE(page->dirty());
    }
  }
}

// The reason is the user's language too.
TEST_F(LedControlPage, ImportSaysWhyAFileIsRefusedInTheUsersLanguage) {
  ThreadLanguageGuard language;
  const struct {
    LANGID language;
    std::wstring tooWide;
    std::wstring notANumber;
    std::wstring noSection;
    std::wstring holdsNul;
    std::wstring utf16;
  } cases[] = {
      {StringTable::kEnglish, L"Error / Invalid data format!\nS5-A00C is wider than 16 bits.",
       L"Error / Invalid data format!\nS5-A00C is not a hexadecimal number.",
       L"Error / Invalid data format!\nThe file has no [LED] section.",
       L"Error / Invalid data format!\nThe file holds a NUL character.",
       L"Error / Invalid data format!\nThe file is UTF-16 without a byte-order mark."},
      {StringTable::kChineseSimplified, L"错误 / 数据格式无效！\nS5-A00C 超出 16 位。",
       L"错误 / 数据格式无效！\nS5-A00C 不是十六进制数。", L"错误 / 数据格式无效！\n文件中没有 [LED] 节。",
       L"错误 / 数据格式无效！\n文件中含有 NUL 字符。", L"错误 / 数据格式无效！\n文件是不带字节顺序标记的 UTF-16 文本。"},
      {StringTable::kChineseTraditional, L"錯誤 / 資料格式無效！\nS5-A00C 超出 16 位元。",
       L"錯誤 / 資料格式無效！\nS5-A00C 不是十六進位數字。", L"錯誤 / 資料格式無效！\n檔案中沒有 [LED] 區段。",
       L"錯誤 / 資料格式無效！\n檔案中含有 NUL 字元。", L"錯誤 / 資料格式無效！\n檔案是不含位元組順序標記的 UTF-16 文字。"},
  };
  const fs::path file = m_root.path() / "import.cfg";
  auto page = openPage();
  for (const auto& c : cases) {
    SetThreadUILanguage(c.language);
    for (const auto& [text, box] : {std::pair<std::string, std::wstring>{"[LED]\nS5-A00C=0x1FFFF\n", c.tooWide},
                                    {"[LED]\nS5-A00C=\xEF\xBC\x91\n", c.notANumber},  // a fullwidth digit
                                    {"[Device]\n", c.noSection},
                                    {std::string("[LED]\nS0-A00C=0x01\0 01\n", 23), c.holdsNul},
                                    {utf16WithoutMark("[LED]\nS0-A00C=0x0001\n"), c.utf16}}) {
      writeFile(file, text);
      m_files.answerNext(file.wstring());
      page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
      EXPECT_EQ(m_boxes.boxTexts().back(), box);
    }
  }
}

// Of a key given twice the profile functions give the first, so a user who
// added a corrected line would see, and burn, the old value: such a file is
// refused, naming what it gives twice, in the user's language.
TEST_F(LedControlPage, ImportRefusesAFileThatGivesAValueTwice) {
  ThreadLanguageGuard language;
  const std::string section = ledSection(numbered(0x0100));
  struct Case {
    const char* name;
    std::string text;
    LANGID language;
    std::wstring box;
  } cases[] = {
      {"a corrected line below", section + "S0-A00B=0x0BBB\n", StringTable::kEnglish,
       L"Error / S0-A00B is given more than once in the file!"},
      {"a Disable key in another case", "[LED]\ndisable-a00f = 0x0BBB\n" + section.substr(6), StringTable::kEnglish,
       L"Error / Disable-A00F is given more than once in the file!"},
      {"the section given again", section + "[Device]\nBus=0x03\n[led]\nS3-A00C=0x0BBB\n", StringTable::kEnglish,
       L"Error / [LED] is given more than once in the file!"},
      {"in Simplified Chinese", section + "S5-A00D=0x0BBB\n", StringTable::kChineseSimplified,
       L"错误 / S5-A00D 在文件中出现了不止一次！"},
      {"in Traditional Chinese", section + "S5-A00D=0x0BBB\n", StringTable::kChineseTraditional,
       L"錯誤 / S5-A00D 在檔案中出現了不止一次！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetThreadUILanguage(c.language);
    const fs::path file = m_root.path() / "twice.cfg";
    writeFile(file, c.text);
    auto page = openPage();
    page->valueEdit(9)->setText("0x0042");  // unsaved: kept by the refused import
    const size_t boxesBefore = m_boxes.boxes().size();
    m_files.answerNext(file.wstring());
    page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
    ASSERT_EQ(m_boxes.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(m_boxes.boxTexts().back(), c.box);
    EXPECT_EQ(m_boxes.boxes().back().type, 0x10u);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(page->values().values[i], Page::defaultValues().values[i]) << i;
    }
    EXPECT_EQ(page->valueEdit(0)->text(), "0xE000");
    EXPECT_EQ(page->valueEdit(9)->text(), "0x0042");
    EXPECT_TRUE(page->dirty());
  }
}

TEST_F(LedControlPage, AFuseforgeExportImportsWithZeroDisableValuesThatTheNextApplyBurns) {
  auto page = openPage();
  const LedConfig first = numbered(0x0C00);  // Disable values non-zero
  typeValues(*page, first);
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  ASSERT_EQ(efuseBlock(0xD8), blockBytes(first));

  const fs::path file = m_root.path() / "fuseforge.cfg";
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/fuseforge -index 0 -ledexp -file " + file.string(), out, true), 0) << out;
  ASSERT_EQ(readFile(file).find("Disable"), std::string::npos);

  typeValues(*page, numbered(0x0D00));
  m_files.answerNext(file.wstring());
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_IMPORT)->click();
  LedConfig expected = first;
  for (int i = 15; i < 20; ++i) {
    expected.values[i] = 0;
    EXPECT_EQ(page->values().values[i], 0u) << i;
  }
  EXPECT_EQ(page->values().values[7], first.values[7]);

  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  EXPECT_EQ(m_boxes.boxTexts().back(), L"Success / Apply LED config successfully!");
  EXPECT_EQ(efuseBlock(0xAA), blockBytes(expected));
}

TEST_F(LedControlPage, WorkerResultsComeInTheLanguageTheUserChose) {
  ThreadLanguageGuard language;
  SetThreadUILanguage(StringTable::kChineseSimplified);
  auto page = openPage();
  EXPECT_EQ(page->DlgItem<QPushButton>(Page::IDC_BUTTON_SIMULATE)->text().toStdWString(), L"模拟");
  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].caption, L"成功");
  EXPECT_EQ(m_boxes.boxes()[0].text, L"操作成功！");
  EXPECT_EQ(m_boxes.boxes()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(status(*page), L"LED 处于模拟状态");
}

TEST_F(LedControlPage, APageWithoutADeviceStillWorksAsFarAsItCan) {
  DeviceCatalog::current().release();
  FakeDeviceCatalog catalog(1);
  auto page = openPage();
  EXPECT_EQ(status(*page), L"");
  EXPECT_FALSE(cancelShown(*page));
  EXPECT_EQ(page->valueEdit(0)->text(), "0xE000");

  page->DlgItem<QPushButton>(Page::IDC_BUTTON_APPLY)->click();
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_SIMULATE)->click();
  EXPECT_FALSE(page->HasRunningWorkers());
  EXPECT_TRUE(m_boxes.boxes().empty());

  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Error / Restart device failed!"});
  EXPECT_EQ(catalog.restartCalls, 0);
  EXPECT_TRUE(allEnabled(*page, true));
}

// In the main window: closing asks while values are unsaved, and a closing
// window waits for a running simulation, whose result still arrives.
TEST_F(LedControlPage, TheMainWindowAsksBeforeLosingValuesAndWaitsForASimulation) {
  TestMainWindow window(0, FALSE, writeConfig(m_root.path(), "[TAB]\ntab1=LED Control\n"), false);
  window.OnInitDialog();
  window.show();
  auto* page = dynamic_cast<Page*>(window.tabPages()[0].second);
  ASSERT_NE(page, nullptr);
  page->valueEdit(0)->setText("0x0001");
  m_boxes.answerNext(IDNO);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{
                            L"Warning / Your setting has not been saved. Are you sure you want to exit?"});

  // The values count as saved once the simulation's result is in: closing
  // before that asks again; agreed, it waits for the simulation to end.
  const int starts = driverStarts();
  page->DlgItem<QPushButton>(Page::IDC_BUTTON_SIMULATE)->click();
  m_boxes.answerNext(IDYES);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), IDCANCEL);
  EXPECT_EQ(driverStarts(), starts + 1);
  EXPECT_EQ(readFile(simulationFile()).find("[LED]\nS0-A00B=0x0001\n"), 0u);
  ASSERT_EQ(m_boxes.boxes().size(), 3u);
  EXPECT_EQ(m_boxes.boxTexts()[1], m_boxes.boxTexts()[0]);
  EXPECT_EQ(m_boxes.boxTexts()[2], L"Success / Operation successfully!");
}

TEST_F(LedControlPage, RestartsAndDeletionsWriteTheirDebugLines) {
  const fs::path log = m_root.path() / "debug.log";
  qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
  auto page = openPage();
  const auto pageLines = [&log]() {
    std::vector<std::string> lines;
    std::istringstream text(readFile(log));
    for (std::string line; std::getline(text, line);) {
      if (line.find("[CDialogLEDControl]") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  };
  runWorker(*page, Page::IDC_BUTTON_SIMULATE);
  EXPECT_EQ(pageLines(), (std::vector<std::string>{
                             "[Kelvarine] [CDialogLEDControl] [RestartDevice] Restart device succeed!",
                             "[Kelvarine] [CDialogLEDControl] [RestartDevice] Initialize device succeed!"}));

  // The controller does not come back: both steps fail; the file was deleted before.
  qzsim("fault 0 enable");
  fs::remove(log);
  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(pageLines(), (std::vector<std::string>{
                             "[Kelvarine] [CDialogLEDControl] [RestartDevice] Restart device failed!",
                             "[Kelvarine] [CDialogLEDControl] [RestartDevice] Initialize device failed!"}));
  EXPECT_FALSE(fs::exists(simulationFile()));
  EXPECT_EQ(m_boxes.boxTexts().back(), L"Error / Restart device failed!");
  EXPECT_TRUE(cancelShown(*page));  // hidden only after a cancel that worked

  fs::remove(log);
  runWorker(*page, Page::IDC_BUTTON_CANCEL_SIMULATE);
  EXPECT_EQ(pageLines().front(),
            "[Kelvarine] [CDialogLEDControl] [OnBnClickedButtonLedControlApply] DeleteFile failed!");
}

TEST_F(LedControlPage, ScreenshotsInEachLanguage) {
  ThreadLanguageGuard language;
  qzsim("set 0 efuse.0 0x1F");
  writeFile(simulationFile(), ledSection(numbered(0x0100)));
  auto page = openPage();
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const std::pair<LANGID, const char*> languages[] = {
      {StringTable::kEnglish, "en"}, {StringTable::kChineseSimplified, "zh-CN"}, {StringTable::kChineseTraditional, "zh-TW"}};
  for (const auto& [id, tag] : languages) {
    SetThreadUILanguage(id);
    page->ApplyLanguage();
    page->ShowLedState(page->GetLedState());
    const QPixmap picture = page->grab();
    EXPECT_FALSE(picture.isNull()) << tag;
    EXPECT_TRUE(picture.save(QStringLiteral(QZ_SCREENSHOT_DIR "/led-control-%1.png").arg(tag))) << tag;
  }
}

} // namespace
