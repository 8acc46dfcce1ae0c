// The start-up flow against the virtual controller, through the real device
// manager: enumeration, binding and the texts come from the library.
#include "CDialogBaseTab.h"
#include "CDialogDeviceList.h"
#include "CQZWinDialogDlg.h"
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "SimApi.h"
#include "SimRequest.h"
#include "StringTable.h"
#include "TempDir.h"
#include "TempSimRoot.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <tuple>

namespace {

class DeviceListOnController : public ::testing::Test {
protected:
  // setUp runs the qzsim binary from the build's bin directory with the given arguments. It
  // asserts that the exit status is 0 and prints the captured output if it is not. The ASSERT only
  // returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test. It
  // can be called several times to stack commands, for example init and then set.
  void setUp(const std::string& qzsimArguments) {
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim " + qzsimArguments, out, true), 0) << out;
  }

  // Fresh for each test, because gtest builds a new fixture object per test. Its path is where
  // breakRoot finds controllers/0.json and .lock, and where writeConfig writes the window's
  // configuration.
  qztest::TempSimRoot m_root;
  // Tests read the caption, text and type of every box shown during the test from boxes(); it is
  // never handed to the dialog.
  RecordingMessageBoxService m_boxes;
};

// With zero controllers the list never gets as far as a window: Run returns 1 after exactly one
// error box.
TEST_F(DeviceListOnController, NoControllerEndsWithTheErrorAndOne) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 0 --force"));
  CDialogDeviceList list;
  EXPECT_EQ(list.Run(), 1);
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].text, L"Initialization failed. Please check the device status!");
}

// A restart that did not finish leaves the controller disabled (problem code
// 22): no link opens, so its window would show nothing but empty fields.
TEST_F(DeviceListOnController, ADisabledControllerIsSaidToBeDisabledInEachLanguage) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  // The second qzsim command works on the root that the first one initialised, switching
  // controller 0 off.
  ASSERT_NO_FATAL_FAILURE(setUp("set 0 enabled off"));
  // Held for the whole loop, in which each case changes the thread's UI language.
  ThreadLanguageGuard language;
  const std::tuple<LANGID, std::wstring, std::wstring> cases[] = {
      {StringTable::kEnglish, L"Error",
       L"The controller is disabled (code 22). Enable it in Device Manager, then start Netvise again."},
      {StringTable::kChineseSimplified, L"错误",
       L"控制器已被禁用（代码 22）。请在设备管理器中启用它，然后重新启动 Netvise。"},
      {StringTable::kChineseTraditional, L"錯誤",
       L"控制器已被停用（代碼 22）。請在裝置管理員中啟用它，然後重新啟動 Netvise。"},
  };
  // The language is set before the list is constructed, so every text the list and the library
  // produce comes from that language.
  for (const auto& [id, caption, text] : cases) {
    SetThreadUILanguage(id);
    // Boxes pile up in the one fixture member across iterations, so each case counts from what was
    // already there.
    const size_t before = m_boxes.boxes().size();
    CDialogDeviceList list;
    bool opened = false;
    // Should the main window open anyway, this records it and closes it on the next event-loop
    // turn so Run cannot hang. The test then fails on opened rather than timing out.
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* dialog) {
      opened = true;
      QTimer::singleShot(0, dialog, [dialog]() { dialog->close(); });
    });
    EXPECT_EQ(list.Run(), 1);
    EXPECT_FALSE(opened);
    ASSERT_EQ(m_boxes.boxes().size(), before + 1);
    EXPECT_EQ(m_boxes.boxes().back().caption, caption);
    EXPECT_EQ(m_boxes.boxes().back().text, text);
    // The whole type is compared, so the box carries the error icon and no other flag.
    EXPECT_EQ(m_boxes.boxes().back().type, static_cast<UINT>(MB_ICONERROR));
  }
}

TEST_F(DeviceListOnController, TheSingleControllersPagesAreBoundToIt) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  CDialogDeviceList list;
  std::vector<bool> bound;
  QString header;
  // Runs once the single controller's window has opened. It collects the header text and, for each
  // tab page, whether the page holds a device interface and a non-empty device name.
  QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* dialog) {
    auto* window = static_cast<CQZWinDialogDlg*>(dialog);
    header = window->deviceHeader()->text();
    for (const auto& [name, page] : window->tabPages()) {
      bound.push_back(page->deviceInterface() != nullptr && !page->deviceName().empty());
    }
    // Closing is deferred to the window's own loop. Closing the only window makes Run return 0.
    QTimer::singleShot(0, window, [window]() { window->close(); });
  });
  EXPECT_EQ(list.Run(), 0);
  // Without this check an empty list would pass the all-true comparison below.
  EXPECT_FALSE(bound.empty());
  EXPECT_EQ(bound, std::vector<bool>(bound.size(), true));
  // The name and location in the header come from the simulated controller through the device
  // manager.
  EXPECT_TRUE(header.contains("Kelvarine")) << header.toStdString();
  EXPECT_TRUE(header.contains("PCI bus 3, device 0, function 0")) << header.toStdString();
  EXPECT_TRUE(m_boxes.boxes().empty());
}

// Pages are built when first shown, but what their start changes on the
// controller still happens at the window's start, in tab order, and once.
TEST_F(DeviceListOnController, TheMainWindowChangesTheControllerAtStartInTabOrderAndOnce) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  // No list runs in this test, so the catalog is initialised here and released at the end.
  ASSERT_EQ(DeviceCatalog::current().initialize(), 0);
  namespace code = qzsim::code;
  // Reads, and the extended PHY register's address written for a read.
  const std::set<uint32_t> reads = {code::READ_MAC_ADDRESS, code::READ_PCI_INFO,      code::READ_GMAC_REG,
                                    code::READ_EFUSE_PATCH, code::READ_EFUSE_PATCH_ALT, code::READ_PACKAGE_COUNTERS,
                                    code::READ_PHY_REG,     code::READ_EFUSE_BYTE,     code::READ_LOCATION,
                                    code::QUERY_INFO1,      code::QUERY_INFO2,         code::QUERY_INFO3};
  constexpr uint32_t kExtendedAddressRegister = 0x1E;
  // The hook takes this lock before appending, so calls arriving from different threads cannot
  // race on changes.
  std::mutex mutex;
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  // Every request is still served. Only requests that are neither reads nor the extended-address
  // write are recorded, as (request, value) in arrival order.
  qzsim::SimApi::setRequestHook([&](int, uint32_t request, qzsim::SimRequest& record) {
    const bool windowAddress = request == code::WRITE_PHY_REG && record.address == kExtendedAddressRegister;
    if (reads.count(request) == 0 && !windowAddress) {
      const std::lock_guard<std::mutex> lock(mutex);
      changes.emplace_back(request, record.value);
    }
    return qzsim::SimApi::HookAnswer::Serve;
  });
  // Exactly these two changes, in this order; a duplicate or a third change fails the comparisons.
  const std::vector<std::pair<uint32_t, uint32_t>> atStart = {
      {code::SET_PHY_UTP_CHECKER, 0}, {code::DIAG_START, 0}};
  {
    // The block ends the window before the hook is removed and the catalog released.
    TestMainWindow window(0, FALSE, writeConfig(m_root.path(), kAllPages), false);
    window.OnInitDialog();
    window.show();
    // OnInitDialog followed by show must already have sent both start changes.
    EXPECT_EQ(changes, atStart);
    // Tab 0 is current at start, so selection begins at 1. Selecting a tab builds its page, which
    // IsCreated confirms.
    for (int i = 1; i < window.tabBar()->count(); ++i) {
      window.tabBar()->setCurrentIndex(i);
      EXPECT_TRUE(window.tabPages()[static_cast<size_t>(i)].second->IsCreated()) << i;
    }
    // Building the pages added no change to the controller.
    EXPECT_EQ(changes, atStart);
    window.close();
  }
  // The hook captures mutex, reads and changes by reference. Leaving it set would let later
  // requests reach locals of a finished test.
  qzsim::SimApi::setRequestHook({});
  DeviceCatalog::current().release();
}

TEST_F(DeviceListOnController, UnboundControllersHaveDisabledButtonsAndTheOthersOpenTheirWindow) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  // After this command the list shows four controllers (see the expected enabled states below).
  ASSERT_NO_FATAL_FAILURE(setUp("devices mixed --force"));
  CDialogDeviceList list;
  std::vector<uint8_t> opened;
  // Records the index of each opened window. The first window goes back to the list; the second is
  // closed, which ends Run.
  QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* dialog) {
    auto* window = static_cast<CQZWinDialogDlg*>(dialog);
    opened.push_back(window->deviceIndex());
    // Back from the first window, close the second: the program ends with 0.
    QTimer::singleShot(0, window, [window, n = opened.size()]() {
      if (n == 1) {
        window->backButton()->click();
      } else {
        window->close();
      }
    });
  });
  std::vector<bool> enabled;
  // Runs once Run's event loop starts. It records every button's enabled state, then clicks
  // controller 1 and, on a later turn, controller 0.
  QTimer::singleShot(0, [&]() {
    for (QPushButton* button : list.deviceButtons()) {
      enabled.push_back(button->isEnabled());
    }
    QTest::mouseClick(list.deviceButtons()[1], Qt::LeftButton);
    QTimer::singleShot(0, [&]() { QTest::mouseClick(list.deviceButtons()[0], Qt::LeftButton); });
  });
  EXPECT_EQ(list.Run(), 0);
  // Controller 2 has no link, controller 3 a location that does not parse.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(opened, (std::vector<uint8_t>{1, 0}));
  // The button text begins with the index and the device name reported for the controller.
  EXPECT_TRUE(list.deviceButtons()[1]->text().startsWith(" Index: 1 \n Device Name: Kelvarine"));
}

// As the list opens, the first button that can be pressed has the focus and
// is the default one, and shows both as it does after Tab reached it; Enter
// opens its controller.
TEST_F(DeviceListOnController, TheFirstUsableButtonShowsTheFocusAndTheDefaultMarkAsTheListOpens) {
  // Each case is the qzsim commands to run in order, plus the index of the first enabled button.
  struct Case {
    std::vector<std::string> qzsim;
    size_t first;  // the first usable button
  };
  // Two controllers give first usable index 0. Three controllers with controller 0 disabled give
  // first usable index 1.
  const Case cases[] = {{{"init --controllers 2 --force"}, 0},
                        {{"init --controllers 3 --force", "set 0 enabled off"}, 1}};
  for (const Case& c : cases) {
    // Failures are labelled with the case's last qzsim command.
    SCOPED_TRACE(c.qzsim.back());
    for (const std::string& arguments : c.qzsim) {
      ASSERT_NO_FATAL_FAILURE(setUp(arguments));
    }
    CDialogDeviceList list;
    std::vector<uint8_t> opened;
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* window) {
      opened.push_back(static_cast<CQZWinDialogDlg*>(window)->deviceIndex());
      QTimer::singleShot(0, window, [window]() { window->close(); });
    });
    // OnInitDialog is called directly instead of Run, so no modal loop starts and the test
    // controls showing and keys itself.
    list.OnInitDialog();
    // There must be a button after the first, so that Tab has somewhere to move the focus.
    ASSERT_GT(list.deviceButtons().size(), c.first + 1);
    QPushButton* first = list.deviceButtons()[c.first];
    ASSERT_TRUE(first->isEnabled());
    for (size_t i = 0; i < c.first; ++i) {
      ASSERT_FALSE(list.deviceButtons()[i]->isEnabled());
    }
    list.show();
    list.activateWindow();
    // Focus queries only mean something once the list is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(first->isDefault());
    // The image as the list opens is compared with the image after focus leaves and after it
    // returns.
    const QImage opening = first->grab().toImage();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), first);
    // The default mark follows the focus away from the button.
    EXPECT_FALSE(first->isDefault());
    const QImage left = first->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), first);
    // The two images must differ, so something visibly shows the focus at opening.
    EXPECT_NE(opening, left) << "nothing shows the focus as the list opens";
    EXPECT_EQ(opening, first->grab().toImage()) << "the focus shows otherwise than after Tab";
    // Return on the focused button opens that controller. The connection above closes the window
    // at once, so exactly one index is recorded.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<uint8_t>{static_cast<uint8_t>(c.first)});
    // Hidden before the next case builds a new list.
    list.hide();
  }
}

// A state root that cannot be used: Netvise ends with its own box, and the
// reason goes to the debug channel only (a GUI program has no console).
enum class Breakage { CorruptStateFile, ReadOnlyRoot };

// gtest finds this PrintTo by argument-dependent lookup and uses it to name the parameter in
// failure messages.
void PrintTo(Breakage breakage, std::ostream* os) {
  *os << (breakage == Breakage::CorruptStateFile ? "a corrupt state file" : "a read-only root");
}

class UnusableStateRoot : public DeviceListOnController, public ::testing::WithParamInterface<Breakage> {
protected:
  // The write bits for owner, group and others; breakRoot removes all three.
  static constexpr auto WRITE =
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;

  // Gives the owner back write permission on the root and .lock so the root can be removed
  // afterwards. The error_code overload reports a missing path into absent instead of throwing.
  void TearDown() override {
    std::error_code absent;  // nothing was made when a child ran the test
    for (const auto& path : {m_root.path(), m_root.path() / ".lock"}) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, absent);
    }
  }

  // The reason line the debug log must hold.
  std::string breakRoot() {
    // Returns the exact line that the debug log must contain for the chosen breakage.
    const std::filesystem::path file = m_root.path() / "controllers" / "0.json";
    if (GetParam() == Breakage::CorruptStateFile) {
      nlohmann::json json = nlohmann::json::parse(qztest::readBytes(file));
      // An empty array where the eFuse image rows belong makes the file fail validation.
      json["efuse"]["bytes"] = nlohmann::json::array();
      qztest::writeBytes(file, json.dump(2));
      return "qz6295-sim: " + file.string() + " is not a valid state file: the eFuse image (efuse.bytes) is malformed: "
             "not 16 rows (fix it or run `qzsim reset`)";
    }
    for (const auto& path : {m_root.path(), m_root.path() / ".lock"}) {
      // With the root and .lock read-only, the lock file cannot be opened for writing.
      std::filesystem::permissions(path, WRITE, std::filesystem::perm_options::remove);
    }
    return "qz6295-sim: cannot open " + (m_root.path() / ".lock").string() + ": Permission denied";
  }
};

// The super-user writes into read-only files: that case runs this test again
// in a child that has no such right.
bool rerunWithoutWriteOverride() {
  // Returns false, so the caller runs the test here, when the process is not the super-user or is
  // already the child (the variable is set).
  if (::geteuid() != 0 || std::getenv("QZ_TEST_WITHOUT_OVERRIDE") != nullptr) {
    return false;
  }
  // The child is this same binary, run through setpriv with dac_override and dac_read_search
  // removed from the bounding set. The gtest_filter limits it to the current test.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string out;
  const int status = qztest::runCommand("QZ_TEST_WITHOUT_OVERRIDE=1 setpriv --bounding-set=-dac_override,-dac_read_search " +
                                  std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter='" +
                                  test->test_suite_name() + "." + test->name() + "'",
                              out, true);
  // The child must exit with 0 and report exactly one passed test.
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  return true;
}

TEST_P(UnusableStateRoot, EndsWithTheErrorBoxAndTheReasonInTheDebugLogOnly) {
  // Only the read-only case reruns. When it did, this process skips the test body.
  if (GetParam() == Breakage::ReadOnlyRoot && rerunWithoutWriteOverride()) {
    return;
  }
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  const std::string reason = breakRoot();
  qztest::TempDir output;
  const std::filesystem::path log = output.path() / "debug.log";
  // Points the debug channel at a file for the duration of the list's run.
  qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());

  // Standard error into a file while the list runs.
  const std::filesystem::path err = output.path() / "stderr.txt";
  // Flushing before the swap keeps earlier buffered output out of the captured file.
  std::fflush(stderr);
  const int savedStderr = ::dup(STDERR_FILENO);
  // O_CLOEXEC keeps this descriptor from leaking into processes started while stderr is
  // redirected.
  const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(errFile, STDERR_FILENO);
  int status = -1;
  {
    // The scope destroys the list while stderr still goes to the file, so output during
    // destruction is captured too.
    CDialogDeviceList list;
    // Should the controller's window open after all, it is closed rather than waited on.
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [](QDialog* window) {
      QTimer::singleShot(0, window, [window]() { window->close(); });
    });
    status = list.Run();
  }
  // Flushed again so everything written during the run reaches the file before stderr is restored.
  std::fflush(stderr);
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  ::close(errFile);

  EXPECT_EQ(status, 1);
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].text, L"Initialization failed. Please check the device status!");
  // The reason must be in the log as a whole line, followed by a newline.
  EXPECT_NE(qztest::readBytes(log).find(reason + "\n"), std::string::npos) << qztest::readBytes(log);
  // Nothing from the simulator reaches standard error.
  EXPECT_EQ(qztest::readBytes(err).find("qz6295-sim"), std::string::npos) << qztest::readBytes(err);
}

INSTANTIATE_TEST_SUITE_P(Netvise, UnusableStateRoot,
                         ::testing::Values(Breakage::CorruptStateFile, Breakage::ReadOnlyRoot),
                         [](const auto& info) {
                           // The generator gives each instance a readable test-name suffix instead
                           // of an index.
                           return info.param == Breakage::CorruptStateFile ? "ACorruptStateFile" : "AReadOnlyRoot";
                         });

} // namespace
