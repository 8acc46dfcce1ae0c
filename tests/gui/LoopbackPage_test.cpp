// The Loopback Test page: what its buttons ask of the loopback tester, the
// boxes they end in and the controls they leave usable, first with a scripted
// tester (exact calls, any result), then with the real tester on the virtual
// controller and, as root, on the virtual wire.
#include "CDialogLoopback.h"
#include "DeviceCatalog.h"
#include "FakeDeviceCatalog.h"
#include "GuiTestSupport.h"
#include "KoraLoopbackTester.h"
#include "KoraTestLock.h"
#include "KoraTypes.h"
#include "LoopbackResult.h"
#include "OtherTester.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "StoredController.h"
#include "SpinButtonControl.h"
#include "StringTable.h"
#include "QzsimCommand.h"
#include "TempSimRoot.h"
#include "../loopback/WireFixture.h"

#include <QCheckBox>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Page = CDialogLoopback;
using Box = std::tuple<std::wstring, std::wstring, UINT>;

const Box kPassBox{L"Success", L"Loopback test successfully!", MB_ICONINFORMATION};
const Box kSelectBox{L"Warning", L"Please select at least one item!", MB_ICONWARNING};
const Box kOperationDone{L"Success", L"Operation successfully!", MB_ICONINFORMATION};
const Box kOperationFailed{L"Error", L"Operation failed!", MB_ICONERROR};
Box failureBox(const std::wstring& speed) { return {L"Error", speed + L" Loopback test failed!", MB_ICONERROR}; }

// What a scripted tester answers, and the calls it saw (from any thread).
struct TesterScript {
  int32_t initializeResult = 0;
  int32_t enterResult = 0;
  int32_t leaveResult = 0;
  int32_t autoNegotiationResult = 0;
  std::map<uint32_t, int> failOnCall;  // speed -> the call at that speed that fails (1 = first)
  int32_t getRemoteResult = 0;
  bool remoteOn = false;
  uint32_t remoteSpeed = SPEED_AUTO;
  int32_t setRemoteResult = 0;

  std::atomic<bool> holdFrames{false};  // frame tests wait while set, unless stopped
  std::atomic<bool> stopped{false};     // requestStop came: every later frame test stops at once
  std::atomic<int> framesStarted{0};
  std::atomic<bool> holdLeave{false};  // leaving the diagnostic state waits while set

  std::string adapterName;
  bool gotDriver = false;
  int releases = 0;

  void record(std::string call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> takeCalls() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(calls, {});
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::map<uint32_t, int> callsAtSpeed;
};

class ScriptedTester : public KoraLoopbackTester {
public:
  explicit ScriptedTester(std::shared_ptr<TesterScript> script) : m_script(std::move(script)) {}

  int32_t initialize(KoraDriverInterface* driver, const char* adapterName) override {
    m_script->gotDriver = driver != nullptr;
    m_script->adapterName = adapterName;
    return m_script->initializeResult;
  }
  void release() override {
    ++m_script->releases;
    m_script->record("release");
  }
  int32_t NotifyDriverLoopbackStatus(bool started) override {
    m_script->record(started ? "enter" : "leave");
    while (!started && m_script->holdLeave) {
      std::this_thread::yield();
    }
    return started ? m_script->enterResult : m_script->leaveResult;
  }
  int32_t externalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose) override {
    return frames("external", speed, packets, verbose);
  }
  int32_t internalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose) override {
    return frames("internal", speed, packets, verbose);
  }
  int32_t setAutoNegotiation(bool verbose) override {
    m_script->record(std::string("autoneg") + (verbose ? " verbose" : ""));
    return m_script->autoNegotiationResult;
  }
  int32_t getRemoteLoopback(bool* enabled, uint32_t* speed) override {
    *enabled = m_script->remoteOn;
    *speed = m_script->remoteSpeed;
    return m_script->getRemoteResult;
  }
  int32_t setRemoteLoopback(bool enable, uint32_t speed) override {
    m_script->record("remote " + std::to_string(enable) + " " + std::to_string(speed));
    return m_script->setRemoteResult;
  }
  void requestStop() override { m_script->stopped = true; }

private:
  int32_t frames(const char* kind, uint32_t speed, uint32_t packets, bool verbose) {
    m_script->record(std::string(kind) + " " + std::to_string(speed) + " " + std::to_string(packets) +
                     (verbose ? " verbose" : ""));
    ++m_script->framesStarted;
    while (m_script->holdFrames && !m_script->stopped) {
      std::this_thread::yield();
    }
    if (m_script->stopped) {
      return LOOPBACK_STOPPED;
    }
    const int call = ++m_script->callsAtSpeed[speed];
    const auto failure = m_script->failOnCall.find(speed);
    return failure != m_script->failOnCall.end() && failure->second == call ? -1 : 0;
  }
  std::shared_ptr<TesterScript> m_script;
};

class ScriptedPage : public CDialogLoopback {
public:
  ScriptedPage(std::shared_ptr<TesterScript> script, bool threadsStart, QWidget* parent = nullptr)
      : CDialogLoopback(parent, 0), m_script(std::move(script)), m_threadsStart(threadsStart) {}
  ~ScriptedPage() override = default;

  std::thread::id workerThread;

protected:
  KoraLoopbackTester* NewLoopbackTester() override { return new ScriptedTester(m_script); }
  bool StartTestWorker(bool cable, LoopbackTestParams params) override {
    return m_threadsStart && CDialogLoopback::StartTestWorker(cable, params);
  }

private:
  std::shared_ptr<TesterScript> m_script;
  bool m_threadsStart;
};

// The page's controls by id, its boxes and its waits, for any page of this class.
class PageDriver {
public:
  Page* page = nullptr;
  RecordingMessageBoxService boxService;

  template <typename T = QWidget> T* control(int id) { return page->DlgItem<T>(id); }
  QAbstractButton* button(int id) { return control<QAbstractButton>(id); }
  QLineEdit* edit(int id) { return control<QLineEdit>(id); }
  bool enabled(int id) { return page->GetDlgItem(id)->isEnabled(); }
  void tick(std::initializer_list<int> ids) {
    for (int id : ids) {
      button(id)->setChecked(true);
    }
  }
  void click(int id) {
    ASSERT_TRUE(button(id)->isEnabled()) << id;
    button(id)->click();
  }
  // Clicks a Start button and waits for the test's report.
  void runTest(int startId) {
    click(startId);
    page->WaitForWorkers();
  }
  std::vector<Box> boxes() {
    std::vector<Box> result;
    const auto all = boxService.boxes();
    for (size_t i = m_seen; i < all.size(); ++i) {
      result.emplace_back(all[i].caption, all[i].text, all[i].type);
    }
    m_seen = all.size();
    return result;
  }
  // Ids of the three groups' controls that are enabled, in id order.
  std::vector<int> enabledControls() {
    std::vector<int> ids;
    for (int id : kGroupControls) {
      if (enabled(id)) {
        ids.push_back(id);
      }
    }
    return ids;
  }
  static std::vector<int> allBut(std::initializer_list<int> excluded) {
    std::vector<int> ids;
    for (int id : kGroupControls) {
      if (std::find(excluded.begin(), excluded.end(), id) == excluded.end()) {
        ids.push_back(id);
      }
    }
    return ids;
  }

  static constexpr int kGroupControls[] = {
      Page::IDC_RADIO_REMOTE_10M,   Page::IDC_RADIO_REMOTE_100M,  Page::IDC_RADIO_REMOTE_1000M,
      Page::IDC_CHECK_CABLE_10M,    Page::IDC_CHECK_CABLE_100M,   Page::IDC_CHECK_CABLE_1000M,
      Page::IDC_EDIT_CABLE_COUNT,   Page::IDC_SPIN_CABLE_COUNT,   Page::IDC_BUTTON_CABLE_START,
      Page::IDC_CHECK_PHY_10M,      Page::IDC_CHECK_PHY_100M,     Page::IDC_CHECK_PHY_1000M,
      Page::IDC_EDIT_PHY_COUNT,     Page::IDC_SPIN_PHY_COUNT,     Page::IDC_BUTTON_PHY_START,
      Page::IDC_BUTTON_REMOTE_ENABLE, Page::IDC_BUTTON_REMOTE_DISABLE};

private:
  size_t m_seen = 0;
};

// A bound virtual controller, so the page has a device and a driver link.
class ScriptedLoopbackPage : public ::testing::Test, public PageDriver, public PageOnController<ScriptedPage> {
protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --force", out, true), 0) << out;
    // For the main window's tests too, whose pages the window builds.
    DeviceCatalog::current().initialize();
  }
  void TearDown() override { closePage(); }
  ScriptedPage& open(bool threadsStart = true) {
    page = &openWith(script, threadsStart);
    return *m_page;
  }

  qztest::TempSimRoot m_root;
  std::shared_ptr<TesterScript> script = std::make_shared<TesterScript>();
};

struct TestKind {
  const char* name;
  int start;
  int c10, c100, c1000, countEdit;
  const char* frames;
};
const TestKind kCable{"cable", Page::IDC_BUTTON_CABLE_START, Page::IDC_CHECK_CABLE_10M, Page::IDC_CHECK_CABLE_100M,
                      Page::IDC_CHECK_CABLE_1000M, Page::IDC_EDIT_CABLE_COUNT, "external"};
const TestKind kPhy{"PHY", Page::IDC_BUTTON_PHY_START, Page::IDC_CHECK_PHY_10M, Page::IDC_CHECK_PHY_100M,
                    Page::IDC_CHECK_PHY_1000M, Page::IDC_EDIT_PHY_COUNT, "internal"};

// ---------------------------------------------------------------------------
// Creation, texts, counts

TEST_F(ScriptedLoopbackPage, CreatesItsTesterWithTheFriendlyNameAndReleasesItWhenItGoes) {
  open();
  EXPECT_TRUE(script->gotDriver);
  EXPECT_EQ(script->adapterName, "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller");
  EXPECT_EQ(edit(Page::IDC_EDIT_CABLE_COUNT)->text(), "1");
  EXPECT_EQ(edit(Page::IDC_EDIT_PHY_COUNT)->text(), "1");
  EXPECT_EQ(button(Page::IDC_BUTTON_CABLE_START)->text(), "Start");
  EXPECT_EQ(button(Page::IDC_BUTTON_REMOTE_ENABLE)->text(), "Enable");
  EXPECT_EQ(button(Page::IDC_BUTTON_REMOTE_DISABLE)->text(), "Disable");
  EXPECT_EQ(script->releases, 0);
  m_page.reset();
  EXPECT_EQ(script->releases, 1);
}

// The page's end names the test lock it releases its tester under from what
// it kept when it made the tester: the controller objects it was given may be
// gone by then (the catalog found the controllers again).
TEST_F(ScriptedLoopbackPage, PageOutlivingItsControllerObjectsReleasesItsTester) {
  open();
  DeviceCatalog::current().initialize();
  m_page.reset();
  EXPECT_EQ(script->releases, 1);
  EXPECT_EQ(script->takeCalls(), std::vector<std::string>{"release"});
}

TEST_F(ScriptedLoopbackPage, ButtonTextsFollowTheLanguageAndOtherTextsStayEnglish) {
  ThreadLanguageGuard guard;
  open();
  SetThreadUILanguage(StringTable::kChineseSimplified);
  page->UpdateLanguage();
  EXPECT_EQ(button(Page::IDC_BUTTON_PHY_START)->text().toStdWString(), StringTable::load(IDS_START));
  EXPECT_EQ(button(Page::IDC_BUTTON_REMOTE_DISABLE)->text().toStdWString(), StringTable::load(IDS_DISABLE));
  EXPECT_EQ(button(Page::IDC_CHECK_CABLE_1000M)->text(), "1000 Mbps");
}

TEST_F(ScriptedLoopbackPage, NoSpeedTickedWarnsAndStartsNothing) {
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    click(kind.start);
    page->WaitForWorkers();
    EXPECT_EQ(boxes(), std::vector<Box>{kSelectBox}) << kind.name;
    EXPECT_TRUE(script->takeCalls().empty()) << kind.name;
    EXPECT_EQ(enabledControls(), allBut({Page::IDC_BUTTON_REMOTE_DISABLE})) << kind.name;
  }
}

// A test's thread is joined once its report has been shown, not when the page
// goes: many tests in a row hold no finished threads (and their stacks).
TEST_F(ScriptedLoopbackPage, EachTestsThreadIsJoinedOnceItsReportIsShown) {
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c10});
    for (int run = 0; run < 3; ++run) {
      QSignalSpy ended(page, &CDialogBaseTab::workersFinished);
      click(kind.start);
      EXPECT_EQ(page->WorkerThreadCount(), 1u) << kind.name << " " << run;
      ASSERT_TRUE(ended.wait(60000)) << kind.name << " " << run;
      EXPECT_EQ(boxes(), std::vector<Box>{kPassBox}) << kind.name << " " << run;
      EXPECT_EQ(page->WorkerThreadCount(), 0u) << kind.name << " " << run;
    }
  }
}

// The count is read on the GUI thread before the worker starts; what the worker
// runs is the number of rounds.
TEST_F(ScriptedLoopbackPage, CountIsReadAsItsLowSixteenBitsAndZeroBecomesOne) {
  open();
  const struct {
    const char* typed;
    int rounds;
    const char* shown;
  } cases[] = {{"0", 1, "1"}, {"", 1, "1"}, {"65536", 1, "1"}, {"70000", 4464, "70000"},
               {"  12abc", 12, "  12abc"}, {"3", 3, "3"}};
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c10});
    for (const auto& c : cases) {
      edit(kind.countEdit)->setText(c.typed);
      click(kind.start);
      // Read and written back before the worker reports.
      EXPECT_EQ(edit(kind.countEdit)->text(), c.shown) << kind.name << " " << c.typed;
      EXPECT_FALSE(enabled(kind.start));
      page->WaitForWorkers();
      const std::vector<std::string> calls = script->takeCalls();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(kind.frames) + " 1 200"), c.rounds)
          << kind.name << " " << c.typed;
      EXPECT_EQ(boxes(), std::vector<Box>{kPassBox});
    }
  }
}

TEST_F(ScriptedLoopbackPage, ArrowsStepTheCountWithinOneTo32767) {
  open();
  auto* spin = control<SpinButtonControl>(Page::IDC_SPIN_CABLE_COUNT);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->lower(), 1);
  EXPECT_EQ(spin->upper(), 32767);
  QLineEdit* count = edit(Page::IDC_EDIT_CABLE_COUNT);
  spin->step(-1);
  EXPECT_EQ(count->text(), "1");
  spin->step(1);
  EXPECT_EQ(count->text(), "2");
  count->setText("32767");
  spin->step(1);
  EXPECT_EQ(count->text(), "32767");
  QTest::keyClick(count, Qt::Key_Down);
  EXPECT_EQ(count->text(), "32766");
}

TEST(SpinButtonCount, ReadsTheLowWordOfTheDigitsAfterBlanks) {
  const struct {
    const char* text;
    uint16_t value;
  } cases[] = {{"12", 12},       {" \t\n\v\f\r12", 12}, {"12 34", 12}, {"70000", 4464},
               {"", 0},          {"  ", 0},            {"x1", 0},      {"-5", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpinButtonControl::lowWordOfText(QString::fromLatin1(c.text)), c.value) << c.text;
  }
}

// ---------------------------------------------------------------------------
// Frame tests

TEST_F(ScriptedLoopbackPage, PassRunsTheTickedSpeedsFastestFirstInsideTheDiagnosticState) {
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c10, kind.c100, kind.c1000});
    edit(kind.countEdit)->setText("2");
    runTest(kind.start);
    const std::string f = kind.frames;
    EXPECT_EQ(script->takeCalls(),
              (std::vector<std::string>{"enter", f + " 3 200", f + " 2 200", f + " 1 200", f + " 3 200",
                                        f + " 2 200", f + " 1 200", "leave", "autoneg"}))
        << kind.name;
    EXPECT_EQ(boxes(), std::vector<Box>{kPassBox}) << kind.name;
    EXPECT_EQ(enabledControls(), allBut({})) << kind.name;
  }
}

TEST_F(ScriptedLoopbackPage, FirstFailureEndsEveryRoundAndNamesItsSpeed) {
  const struct {
    uint32_t speed;
    int failingCall;
    std::vector<std::string> frames;  // after "enter", before "leave", "autoneg"
    const wchar_t* text;
  } cases[] = {
      {SPEED_1000M, 1, {"3"}, L"1000Mbps"},
      {SPEED_100M, 1, {"3", "2"}, L"100Mbps"},
      {SPEED_10M, 2, {"3", "2", "1", "3", "2", "1"}, L"10Mbps"},
  };
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c10, kind.c100, kind.c1000});
    edit(kind.countEdit)->setText("5");
    for (const auto& c : cases) {
      script->callsAtSpeed.clear();
      script->failOnCall = {{c.speed, c.failingCall}};
      runTest(kind.start);
      std::vector<std::string> expected{"enter"};
      for (const std::string& speed : c.frames) {
        expected.push_back(std::string(kind.frames) + " " + speed + " 200");
      }
      expected.insert(expected.end(), {"leave", "autoneg"});
      EXPECT_EQ(script->takeCalls(), expected) << kind.name << " " << c.speed;
      EXPECT_EQ(boxes(), std::vector<Box>{failureBox(c.text)}) << kind.name;
    }
  }
}

TEST_F(ScriptedLoopbackPage, RefusedDiagnosticStateFailsWithoutSpeedAndRestoresNothing) {
  script->enterResult = 7;
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c1000});
    runTest(kind.start);
    EXPECT_EQ(script->takeCalls(), std::vector<std::string>{"enter"}) << kind.name;
    EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"")}) << kind.name;
    EXPECT_EQ(enabledControls(), allBut({})) << kind.name;
  }
}

// What the user does not see goes to the debug log, one line per event.
TEST_F(ScriptedLoopbackPage, FailedLeaveAndRestoreKeepTheResultAndGoToTheDebugLog) {
  const std::filesystem::path log = m_root.path() / "debug.log";
  qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
  script->leaveResult = 1;
  script->autoNegotiationResult = 1;
  open();
  const struct {
    const TestKind& kind;
    const char* name;
  } cases[] = {{kCable, "DoCableLoopbackTest"}, {kPhy, "DoPHYLoopbackTest"}};
  for (const auto& c : cases) {
    std::filesystem::remove(log);
    tick({c.kind.c100});
    edit(c.kind.countEdit)->setText("2");
    runTest(c.kind.start);
    const std::string f = c.kind.frames;
    EXPECT_EQ(script->takeCalls(), (std::vector<std::string>{"enter", f + " 2 200", f + " 2 200", "leave", "autoneg"}));
    EXPECT_EQ(boxes(), std::vector<Box>{kPassBox});
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string prefix = std::string("[Kelvarine] [Netvise] [CDialogLoopback] [") + c.name + "] ";
    EXPECT_EQ(text, prefix + "Test loopback count=1\n" + prefix + "Test loopback count=2\n" + prefix +
                        "NotifyDriverLoopbackStatus false failed\n" + prefix + "setAutoNegotiation failed\n");
  }
  script->enterResult = 1;
  std::filesystem::remove(log);
  runTest(Page::IDC_BUTTON_PHY_START);
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "[Kelvarine] [Netvise] [CDialogLoopback] [DoPHYLoopbackTest] NotifyDriverLoopbackStatus true failed");
}

// The page goes while a test runs: the test ends first, then the tester is
// released, which takes the driver out of its diagnostic state.
TEST_F(ScriptedLoopbackPage, PageFreedDuringATestReleasesTheTesterAfterTheTestEnds) {
  open();
  script->takeCalls();
  script->holdFrames = true;
  tick({Page::IDC_CHECK_CABLE_1000M});
  click(Page::IDC_BUTTON_CABLE_START);
  QTimer::singleShot(0, [this]() { script->holdFrames = false; });
  m_page.reset();
  EXPECT_EQ(script->takeCalls(), (std::vector<std::string>{"enter", "external 3 200", "leave", "autoneg", "release"}));
}

// A main window whose Loopback Test page has a scripted tester.
class Window : public TestMainWindow {
public:
  Window(std::filesystem::path config, std::shared_ptr<TesterScript> script)
      : TestMainWindow(0, TRUE, std::move(config)), m_script(std::move(script)) {}
  CDialogBaseTab* CreatePage(const std::wstring& name) override {
    return name == L"Loopback Test" ? new ScriptedPage(m_script, true, tabControl())
                                    : TestMainWindow::CreatePage(name);
  }

private:
  std::shared_ptr<TesterScript> m_script;
};

// Closing the main window while a test runs waits for the test to stop and
// restore, and shows it: the window goes to the test's page, which says that
// it waits, under the wait cursor.
TEST_F(ScriptedLoopbackPage, ClosingTheWindowDuringATestWaitsAndSaysSo) {
  ThreadLanguageGuard language;
  SetThreadUILanguage(StringTable::kChineseTraditional);
  Window window(writeConfig(m_root.path(), "[TAB]\ntab1=eFUSE\ntab2=Loopback Test\n"), script);
  window.OnInitDialog();
  window.show();
  window.tabBar()->setCurrentIndex(1);
  page = static_cast<Page*>(window.tabPages()[1].second);
  script->holdFrames = true;
  script->holdLeave = true;
  tick({Page::IDC_CHECK_PHY_1000M});
  click(Page::IDC_BUTTON_PHY_START);
  window.tabBar()->setCurrentIndex(0);

  struct Seen {
    bool waitCursor = false;
    int tab = -1;
    bool textShown = false;
    QString text;
  } seen;
  QTimer::singleShot(50, &window, [&]() {
    seen.waitCursor = QApplication::overrideCursor() != nullptr &&
                      QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    seen.tab = window.tabBar()->currentIndex();
    const auto* text = page->DlgItem<QLabel>(Page::IDC_STATIC_WAITING);
    seen.textShown = text != nullptr && text->isVisible();
    seen.text = text != nullptr ? text->text() : QString();
    script->holdLeave = false;
  });
  window.close();
  EXPECT_TRUE(seen.waitCursor);
  EXPECT_EQ(seen.tab, 1);
  EXPECT_TRUE(seen.textShown);
  EXPECT_EQ(seen.text.toStdWString(), StringTable::load(IDS_WAITING_FOR_TEST, StringTable::kChineseTraditional));
  EXPECT_EQ(seen.text.toStdWString(), L"正在等待執行中的測試結束...");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.tabPages().empty());  // the pages went after the test ended
  EXPECT_EQ(script->takeCalls().back(), "release");
}

// Closing the window during a long test stops the test at its next frame:
// the diagnostic state is left and auto-negotiation put back as after a
// failure, no box is shown, and the window goes without waiting out the test.
TEST_F(ScriptedLoopbackPage, ClosingTheWindowDuringALongTestStopsItAndShowsNothing) {
  Window window(writeConfig(m_root.path(), "[TAB]\ntab1=Loopback Test\n"), script);
  window.OnInitDialog();
  window.show();
  page = static_cast<Page*>(window.tabPages()[0].second);
  script->takeCalls();
  script->holdFrames = true;
  tick({Page::IDC_CHECK_PHY_1000M});
  edit(Page::IDC_EDIT_PHY_COUNT)->setText(QStringLiteral("32767"));
  click(Page::IDC_BUTTON_PHY_START);
  ASSERT_TRUE(QTest::qWaitFor([this]() { return script->framesStarted == 1; }));
  // Only a window that never stops the test gets here: the rounds then run
  // out and their report is shown.
  QTimer::singleShot(20000, &window, [this]() { script->holdFrames = false; });

  window.close();
  EXPECT_TRUE(script->stopped);
  EXPECT_EQ(script->takeCalls(), (std::vector<std::string>{"enter", "internal 3 200", "leave", "autoneg", "release"}));
  EXPECT_EQ(boxes(), std::vector<Box>{});
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.tabPages().empty());
}

TEST_F(ScriptedLoopbackPage, ReportComesOnTheGuiThreadOwnedByThePage) {
  open();
  tick({Page::IDC_CHECK_PHY_10M});
  runTest(Page::IDC_BUTTON_PHY_START);
  const auto all = boxService.boxes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].thread, std::this_thread::get_id());
  EXPECT_EQ(all[0].owner.data(), page);
}

TEST_F(ScriptedLoopbackPage, WorkerThatCannotStartIsReported) {
  open(false);
  tick({Page::IDC_CHECK_CABLE_10M, Page::IDC_CHECK_PHY_10M});
  click(Page::IDC_BUTTON_CABLE_START);
  EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"")});
  EXPECT_EQ(enabledControls(), allBut({}));
  click(Page::IDC_BUTTON_PHY_START);
  EXPECT_EQ(boxes(), (std::vector<Box>{{L"Error", L"Failed to create thread!", MB_ICONERROR}}));
  EXPECT_EQ(enabledControls(), allBut({}));
  EXPECT_TRUE(script->takeCalls().empty());
}

TEST(LoopbackPageWithoutDevice, EveryTestAndRemoteActionFails) {
  RecordingMessageBoxService boxService;
  FakeDeviceCatalog catalog(1);
  CDialogLoopback page(nullptr, 0);
  page.Create();
  EXPECT_EQ(page.GetLoopbackTester(), nullptr);
  EXPECT_EQ(page.CreateLoopbackTester(), -1);
  page.DlgItem<QCheckBox>(Page::IDC_CHECK_CABLE_10M)->setChecked(true);
  page.DlgItem<QRadioButton>(Page::IDC_RADIO_REMOTE_100M)->setChecked(true);
  page.DlgItem<QPushButton>(Page::IDC_BUTTON_CABLE_START)->click();
  page.WaitForWorkers();
  page.OnBnClickedButtonRemoteLoopbackEnable();
  page.OnBnClickedButtonRemoteLoopbackDisable();
  const auto all = boxService.boxes();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].text, L" Loopback test failed!");
  EXPECT_EQ(all[1].text, L"Operation failed!");
  EXPECT_EQ(all[2].text, L"Operation failed!");
}

// ---------------------------------------------------------------------------
// Remote loopback

TEST_F(ScriptedLoopbackPage, RemoteLoopbackStateAtStartSetsButtonsAndSpeed) {
  const struct {
    bool on;
    uint32_t speed;
    int32_t result;
    bool enableUsable, disableUsable;
    int ticked;  // 0: none
  } cases[] = {
      {false, SPEED_AUTO, 0, true, false, 0},
      {true, SPEED_100M, 0, false, true, Page::IDC_RADIO_REMOTE_100M},
      {false, SPEED_1000M, 0, true, false, Page::IDC_RADIO_REMOTE_1000M},
      {true, SPEED_10M, 0, false, true, Page::IDC_RADIO_REMOTE_10M},
      {true, SPEED_100M, -1, true, true, 0},  // unreadable: the template's states
  };
  for (const auto& c : cases) {
    script->remoteOn = c.on;
    script->remoteSpeed = c.speed;
    script->getRemoteResult = c.result;
    open();
    EXPECT_EQ(enabled(Page::IDC_BUTTON_REMOTE_ENABLE), c.enableUsable) << c.speed;
    EXPECT_EQ(enabled(Page::IDC_BUTTON_REMOTE_DISABLE), c.disableUsable) << c.speed;
    for (int id : {Page::IDC_RADIO_REMOTE_10M, Page::IDC_RADIO_REMOTE_100M, Page::IDC_RADIO_REMOTE_1000M}) {
      EXPECT_EQ(button(id)->isChecked(), id == c.ticked) << c.speed << " " << id;
    }
    // The frame tests stay usable even while remote loopback is on.
    EXPECT_TRUE(enabled(Page::IDC_BUTTON_CABLE_START));
    EXPECT_TRUE(enabled(Page::IDC_BUTTON_PHY_START));
  }
}

TEST_F(ScriptedLoopbackPage, RemoteEnableAndDisableSwitchTheControls) {
  open();
  click(Page::IDC_BUTTON_REMOTE_ENABLE);
  EXPECT_EQ(boxes(), std::vector<Box>{kSelectBox});
  EXPECT_TRUE(script->takeCalls().empty());

  tick({Page::IDC_RADIO_REMOTE_100M});
  click(Page::IDC_BUTTON_REMOTE_ENABLE);
  EXPECT_EQ(script->takeCalls(), std::vector<std::string>{"remote 1 2"});
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationDone});
  EXPECT_EQ(enabledControls(), std::vector<int>{Page::IDC_BUTTON_REMOTE_DISABLE});

  click(Page::IDC_BUTTON_REMOTE_DISABLE);
  EXPECT_EQ(script->takeCalls(), std::vector<std::string>{"remote 0 0"});
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationDone});
  EXPECT_EQ(enabledControls(), allBut({Page::IDC_BUTTON_REMOTE_DISABLE}));

  // After a test report every control is usable again, both remote buttons included.
  tick({Page::IDC_CHECK_CABLE_10M});
  runTest(Page::IDC_BUTTON_CABLE_START);
  EXPECT_EQ(enabledControls(), allBut({}));
}

TEST_F(ScriptedLoopbackPage, RefusedRemoteActionsLeaveTheControlsAlone) {
  script->setRemoteResult = 5;
  open();
  tick({Page::IDC_RADIO_REMOTE_1000M});
  const std::vector<int> before = enabledControls();
  click(Page::IDC_BUTTON_REMOTE_ENABLE);
  EXPECT_EQ(script->takeCalls(), std::vector<std::string>{"remote 1 3"});
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationFailed});
  EXPECT_EQ(enabledControls(), before);
  page->OnBnClickedButtonRemoteLoopbackDisable();
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationFailed});
  EXPECT_EQ(enabledControls(), before);
}

// ---------------------------------------------------------------------------
// The real tester on the virtual controller

class LoopbackPageOnController : public ::testing::Test, public PageDriver, public PageOnController<Page> {
protected:
  void SetUp() override {
    sim("init --force");
    sim("set 0 link-delay 0");
  }
  void TearDown() override { closePage(); }
  void sim(const std::string& arguments) {
    ASSERT_TRUE(qztest::runQzsim(arguments));
  }
  Page& open() { return *(page = &PageOnController::open()); }
  qzsim::ControllerState controller() {
    qzsim::StateStore store{qzsim::SimRoot(m_root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    EXPECT_TRUE(session.load(0, state)) << session.error();
    return state;
  }
  // The last value written to PHY register 0 since the log was cleared.
  int lastControlWrite() {
    int last = -1;
    for (const qzsim::PhyWrite& write : controller().phy.writeLog().writes()) {
      if (write.reg == 0) {
        last = write.value;
      }
    }
    return last;
  }

  qztest::TempSimRoot m_root;
  qztest::ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
};

TEST_F(LoopbackPageOnController, DriverIsInItsDiagnosticStateWhileThePageLives) {
  EXPECT_FALSE(controller().driver.diagnostic);
  open();
  EXPECT_TRUE(controller().driver.diagnostic);
  m_page.reset();
  EXPECT_FALSE(controller().driver.diagnostic);
}

// A test that the controller's test lock keeps off says why, in the user's
// language, and changes nothing. Another program (Loopwarden, another
// Netvise) testing the controller holds the lock: the test waits a few
// seconds for it first. Or the lock cannot be made at all (the state root's
// objects folder is a link to somewhere else, which the lock refuses): the
// test gives the system's reason, as Loopwarden does. Before, a test ran
// beside the other program's and ended its diagnostic state in the middle of
// its frames; and a lock that could not be made was reported as another
// program's test.
TEST_F(LoopbackPageOnController, TestTheTestLockKeepsOffSaysWhyAndChangesNothing) {
  ThreadLanguageGuard guard;
  const struct {
    const char* name;
    bool otherTests;  // else the lock cannot be made
    UINT textId;
    std::chrono::seconds waitsAtLeast;
  } cases[] = {{"lock refused", false, IDS_TEST_LOCK_FAILED, std::chrono::seconds(0)},
               {"another program tests", true, IDS_DEVICE_BEING_TESTED, std::chrono::seconds(3)}};
  open();
  // The refusal first: a lock this process has made once is not looked up again.
  for (const auto& c : cases) {
    std::optional<OtherTester> other;
    if (c.otherTests) {
      other.emplace();
      ASSERT_TRUE(other->held());
    } else {
      linkObjectsElsewhere(m_root.path());
    }
    for (const LANGID language :
         {StringTable::kEnglish, StringTable::kChineseSimplified, StringTable::kChineseTraditional}) {
      SetThreadUILanguage(language);
      sim("set 0 phy-log clear");
      tick({Page::IDC_CHECK_CABLE_1000M});
      const auto started = std::chrono::steady_clock::now();
      runTest(Page::IDC_BUTTON_CABLE_START);
      EXPECT_GE(std::chrono::steady_clock::now() - started, c.waitsAtLeast) << c.name;
      wchar_t text[512];
      std::swprintf(text, std::size(text), StringTable::load(c.textId, language).c_str(), page->deviceName().c_str(),
                    L"Access is denied.");
      EXPECT_EQ(boxes(), std::vector<Box>{Box(StringTable::load(IDS_ERROR, language), text, MB_ICONERROR)}) << c.name;
      EXPECT_NE(std::wstring(text).find(page->deviceName()), std::wstring::npos);
      EXPECT_TRUE(controller().phy.writeLog().writes().empty()) << c.name;
      EXPECT_TRUE(controller().driver.diagnostic) << c.name;
      EXPECT_TRUE(enabled(Page::IDC_BUTTON_CABLE_START)) << c.name;
    }
    if (!c.otherTests) {
      std::filesystem::remove(m_root.path() / "objects");  // the link: the next locks are made in the root
    }
  }
}

// A page that goes while another program tests leaves the driver's
// diagnostic state to that test, which ends it itself. It looks at the lock
// once: it used to wait for it, 3 s on the GUI thread, with the window frozen.
TEST_F(LoopbackPageOnController, PageGoingWhileAnotherProgramTestsLeavesTheDiagnosticState) {
  open();
  {
    OtherTester other;
    ASSERT_TRUE(other.held());
    const auto going = std::chrono::steady_clock::now();
    m_page.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - going, std::chrono::seconds(1));
    EXPECT_TRUE(controller().driver.diagnostic);
  }
  open();
  m_page.reset();
  EXPECT_FALSE(controller().driver.diagnostic);
}

TEST_F(LoopbackPageOnController, RefusedDiagnosticStateLeavesThePhyAlone) {
  open();
  sim("fault 0 DIAG_START --nth 1");
  sim("set 0 phy-log clear");
  tick({Page::IDC_CHECK_PHY_1000M});
  runTest(Page::IDC_BUTTON_PHY_START);
  EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"")});
  EXPECT_TRUE(controller().phy.writeLog().writes().empty());
}

// Off the wire no adapter answers: the frames fail at the first speed, after
// which the driver leaves its diagnostic state and the PHY auto-negotiates again.
TEST_F(LoopbackPageOnController, FailedFrameTestLeavesDiagnosticStateAndRestoresAutoNegotiation) {
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    sim(std::string("set 0 cable ") + (kind.start == Page::IDC_BUTTON_CABLE_START ? "loopback" : "none"));
    sim("set 0 phy-log clear");
    tick({kind.c1000, kind.c10});
    runTest(kind.start);
    EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"1000Mbps")}) << kind.name;
    EXPECT_FALSE(controller().driver.diagnostic) << kind.name;
    const int control = lastControlWrite();
    EXPECT_EQ(control & 0x9000, 0x9000) << kind.name << " reset with auto-negotiation, got " << control;
  }
}

// Closing the window while the cable test waits for a link that never comes
// (the plug out, the waits on the real clock): the stop ends the 5 s PHY and
// MAC link waits at their next poll and the window goes at once, where it
// used to stay for the rest of both waits.
TEST_F(LoopbackPageOnController, ClosingTheWindowDuringALinkWaitEndsTheWait) {
  const qztest::ScopedEnv realClock{"QZ6295_SIM_SLEEP", nullptr};
  sim("set 0 cable none");
  sim("set 0 phy-log clear");
  DeviceCatalog::current().initialize();
  TestMainWindow window(0, FALSE, writeConfig(m_root.path(), "[TAB]\ntab1=Loopback Test\n"), false);
  window.OnInitDialog();
  window.show();
  page = static_cast<Page*>(window.tabPages()[0].second);
  tick({Page::IDC_CHECK_CABLE_1000M});
  click(Page::IDC_BUTTON_CABLE_START);
  ASSERT_TRUE(QTest::qWaitFor([this]() { return lastControlWrite() == 0x8140; }, 30000)) << "forced to 1000 Mb/s";
  QTest::qWait(300);

  const auto closed = std::chrono::steady_clock::now();
  window.close();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  EXPECT_LT(took, std::chrono::seconds(4)) << "the two link waits take 10 s; closed in " << took.count() << " ms";
  EXPECT_TRUE(window.tabPages().empty());
  EXPECT_EQ(boxes(), std::vector<Box>{});
  DeviceCatalog::current().release();
  EXPECT_FALSE(controller().driver.diagnostic);
  EXPECT_EQ(lastControlWrite() & 0x9000, 0x9000) << "reset with auto-negotiation";
}

TEST_F(LoopbackPageOnController, RemoteLoopbackReachesThePhy) {
  open();
  tick({Page::IDC_RADIO_REMOTE_100M});
  click(Page::IDC_BUTTON_REMOTE_ENABLE);
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationDone});
  // A second page reads the state back from the controller.
  m_page.reset();
  open();
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_REMOTE_ENABLE));
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_REMOTE_DISABLE));
  EXPECT_TRUE(button(Page::IDC_RADIO_REMOTE_100M)->isChecked());
  click(Page::IDC_BUTTON_REMOTE_DISABLE);
  EXPECT_EQ(boxes(), std::vector<Box>{kOperationDone});
  m_page.reset();
  open();
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_REMOTE_ENABLE));
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_REMOTE_DISABLE));
}

// ---------------------------------------------------------------------------
// On the virtual wire (root)

class LoopbackPageOnWire : public qztest::LoopbackPlugFixture, public PageDriver, public PageOnController<Page> {
protected:
  void TearDown() override {
    closePage();
    LoopbackPlugFixture::TearDown();
  }
  Page& open() { return *(page = &PageOnController::open()); }
  // The driver's diagnostic state and the PHY control register, now.
  std::pair<bool, uint16_t> controllerNow() {
    qzsim::StateStore store{qzsim::SimRoot(root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    EXPECT_TRUE(session.load(0, state)) << session.error();
    return std::make_pair(state.driver.diagnostic, state.phy.readMii(0, session.clock().nowMs()));
  }
};

TEST_F(LoopbackPageOnWire, CableAndPhyTestsPassAtEverySpeed) {
  open();
  for (const TestKind& kind : {kCable, kPhy}) {
    tick({kind.c10, kind.c100, kind.c1000});
    runTest(kind.start);
    EXPECT_EQ(boxes(), std::vector<Box>{kPassBox}) << kind.name;
    // Auto-negotiating again, out of internal loopback, not powered down or isolated.
    const uint16_t control = controllerNow().second;
    EXPECT_EQ(control & 0xDC00, 0x1000) << kind.name << std::hex << " control 0x" << control;
  }
  EXPECT_GE(wireStatus().framesReflected, 2u * 3u * 200u);
}

TEST_F(LoopbackPageOnWire, LostFramesFailAt1000AndTheSlowerSpeedsDoNotRun) {
  open();
  sim("wire open");
  tick({Page::IDC_CHECK_CABLE_10M, Page::IDC_CHECK_CABLE_100M, Page::IDC_CHECK_CABLE_1000M});
  runTest(Page::IDC_BUTTON_CABLE_START);
  EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"1000Mbps")});
  // The PHY was never forced below 1000 Mb/s.
  for (const qzsim::PhyWrite& write : [&] {
         qzsim::StateStore store{qzsim::SimRoot(root.path())};
         auto session = store.open();
         qzsim::ControllerState state;
         EXPECT_TRUE(session.load(0, state));
         return state.phy.writeLog().writes();
       }()) {
    if (write.reg == 0 && (write.value & 0x1000) == 0) {
      EXPECT_EQ(write.value & 0x2040, 0x0040) << std::hex << write.value;
    }
  }
}

// Closing the window during a test of 32767 rounds: the window goes long
// before the test could have ended, shows nothing more, and leaves the
// controller as it was before Netvise, as a test that ran to its end leaves
// the PHY: control register as before (auto-negotiating, out of loopback),
// the driver out of its diagnostic state.
TEST_F(LoopbackPageOnWire, ClosingTheWindowDuringALongTestStopsItAndRestoresTheController) {
  const auto before = controllerNow();
  ASSERT_FALSE(before.first);
  DeviceCatalog::current().initialize();
  TestMainWindow window(0, FALSE, writeConfig(root.path(), "[TAB]\ntab1=Loopback Test\n"), false);
  window.OnInitDialog();
  window.show();
  page = static_cast<Page*>(window.tabPages()[0].second);
  tick({Page::IDC_CHECK_PHY_1000M});
  runTest(Page::IDC_BUTTON_PHY_START);
  ASSERT_EQ(boxes(), std::vector<Box>{kPassBox});
  EXPECT_EQ(controllerNow().second, before.second) << std::hex << "PHY control register after a whole test";

  edit(Page::IDC_EDIT_PHY_COUNT)->setText(QStringLiteral("32767"));
  click(Page::IDC_BUTTON_PHY_START);
  const uint64_t reflected = wireStatus().framesReflected;
  ASSERT_TRUE(QTest::qWaitFor([&]() { return wireStatus().framesReflected >= reflected + 400; }, 60000))
      << "two rounds went through";
  // Only a window that never stops the test gets here: with the wire open the
  // test fails and ends, and its report is shown.
  QTimer::singleShot(60000, &window, [this]() {
    std::string out;
    qztest::runCommand(qzsim("wire open"), out, true);
  });

  const auto closed = std::chrono::steady_clock::now();
  window.close();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  std::cout << "closed during the test in " << took.count() << " ms\n";
  EXPECT_LT(took, std::chrono::seconds(30)) << "32767 rounds take hours";
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.tabPages().empty());
  EXPECT_EQ(boxes(), std::vector<Box>{});
  DeviceCatalog::current().release();
  const auto [diagnostic, control] = controllerNow();
  EXPECT_FALSE(diagnostic) << "the driver left its diagnostic state";
  EXPECT_EQ(control, before.second) << std::hex << "PHY control register";
}

// However a cable test ends (passed, stopped, failed), the port leaves it
// out of external loopback and auto-negotiating: a partner plugged in
// afterwards links.
TEST_F(LoopbackPageOnWire, AfterACableTestAPartnerLinks) {
  const auto expectPartnerLinks = [this](const char* ending) {
    EXPECT_EQ(qztest::loadController(0).phy.readExt(0x0A) & 0x0010, 0) << ending << ": external loopback off";
    EXPECT_EQ(controllerNow().second & 0x1000, 0x1000) << ending << ": auto-negotiating";
    sim("set 0 cable partner");
    std::string show;
    qztest::runCommand(qzsim("show 0"), show, true);
    EXPECT_NE(show.find("  Link:            up"), std::string::npos) << ending << "\n" << show;
    sim("set 0 cable loopback");
  };
  open();
  tick({Page::IDC_CHECK_CABLE_1000M});
  runTest(Page::IDC_BUTTON_CABLE_START);
  ASSERT_EQ(boxes(), std::vector<Box>{kPassBox});
  expectPartnerLinks("passed");

  edit(Page::IDC_EDIT_CABLE_COUNT)->setText(QStringLiteral("32767"));
  const uint64_t reflected = wireStatus().framesReflected;
  click(Page::IDC_BUTTON_CABLE_START);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return wireStatus().framesReflected >= reflected + 400; }, 60000));
  page->StopWorkers();
  page->WaitForWorkers();
  EXPECT_EQ(boxes(), std::vector<Box>{});
  expectPartnerLinks("stopped");

  m_page.reset();
  open();
  sim("wire open");
  tick({Page::IDC_CHECK_CABLE_1000M});
  runTest(Page::IDC_BUTTON_CABLE_START);
  ASSERT_EQ(boxes(), std::vector<Box>{failureBox(L"1000Mbps")});
  expectPartnerLinks("failed");
}

// A controller without a friendly name gives no adapter key: the test reports
// the adapter as missing instead of testing whichever adapter comes first.
TEST_F(LoopbackPageOnWire, ControllerWithoutFriendlyNameTestsNoAdapter) {
  sim("set 0 friendly-name --none");
  open();
  sim("wire reset");
  tick({Page::IDC_CHECK_PHY_1000M});
  runTest(Page::IDC_BUTTON_PHY_START);
  EXPECT_EQ(boxes(), std::vector<Box>{failureBox(L"1000Mbps")});
  EXPECT_EQ(wireStatus().framesIn, 0u);
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(ScriptedLoopbackPage, ScreenshotsInEachLanguage) {
  ThreadLanguageGuard guard;
  script->remoteOn = true;
  script->remoteSpeed = SPEED_1000M;
  open();
  tick({Page::IDC_CHECK_CABLE_1000M, Page::IDC_CHECK_CABLE_100M, Page::IDC_CHECK_PHY_10M});
  const std::pair<LANGID, const char*> languages[] = {{StringTable::kEnglish, "en"},
                                                      {StringTable::kChineseSimplified, "zh-CN"},
                                                      {StringTable::kChineseTraditional, "zh-TW"}};
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  for (const auto& [language, tag] : languages) {
    SetThreadUILanguage(language);
    page->ApplyLanguage();
    page->show();
    QTest::qWait(0);
    const QPixmap picture = page->grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(QZ_SCREENSHOT_DIR "/loopback-test-%1.png").arg(tag))) << tag;
  }
}

} // namespace
