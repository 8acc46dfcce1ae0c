// The PHY Template page against the virtual controller: the exact PHY writes
// of every test-mode start and of Stop around the driver's normal mode, the
// control states while testing, the time-stamped log, failed starts and stops
// (a start that fails is undone, a failed stop is reported), the register
// editors, and Advance re-reading what the calibration dialog left.
#include "CDialogPHYTemplateCalibration.h"
#include "CDialogPHYTemplateTab.h"
#include "CQZWinDialogApp.h"
#include "FakeDeviceCatalog.h"
#include "KoraTestLock.h"
#include "PhyPageFixture.h"
#include "StringTable.h"
#include "SpinButtonControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cwchar>
#include <future>
#include <memory>
#include <thread>

namespace {

using Page = CDialogPHYTemplateTab;

const std::wregex kLogLine(LR"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] (.*))");

class PhyTemplatePage : public PhyPageTest {
protected:
  std::unique_ptr<Page> openPage() {
    auto page = std::make_unique<Page>(nullptr, 0);
    page->Create();
    page->ApplyLanguage();
    return page;
  }

  static QPushButton* button(const Page& page, int id) { return page.DlgItem<QPushButton>(id); }
  static QRadioButton* radio(const Page& page, int id) { return page.DlgItem<QRadioButton>(id); }
  static QLineEdit* edit(const Page& page, int id) { return page.DlgItem<QLineEdit>(id); }
  static bool enabled(const Page& page, int id) { return page.GetDlgItem(id)->isEnabled(); }

  // The log's lines without their time stamps; a line without one fails.
  static std::vector<std::wstring> logLines(const Page& page) {
    const QString text = page.DlgItem<QPlainTextEdit>(Page::IDC_EDIT_LOG)->toPlainText();
    std::vector<std::wstring> lines;
    if (text.isEmpty()) {
      return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      std::wsmatch m;
      const std::wstring whole = line.toStdWString();
      EXPECT_TRUE(std::regex_match(whole, m, kLogLine)) << line.toStdString();
      lines.push_back(m.size() > 1 ? m[1].str() : whole);
    }
    return lines;
  }
};

struct SpeedControls {
  int speedRadio;
  int start;
  int stop;
  std::vector<int> testRadios;
};

const SpeedControls k10M{Page::IDC_RADIO_SPEED_10M, Page::IDC_BUTTON_10M_START, Page::IDC_BUTTON_10M_STOP,
                         {1070, 1071, 1072, 1073, 1074}};
const SpeedControls k100M{Page::IDC_RADIO_SPEED_100M, Page::IDC_BUTTON_100M_START, Page::IDC_BUTTON_100M_STOP, {}};
const SpeedControls k1000M{Page::IDC_RADIO_SPEED_1000M, Page::IDC_BUTTON_1000M_START, Page::IDC_BUTTON_1000M_STOP,
                           {1076, 1077, 1079, 1080}};
const SpeedControls* const kSpeeds[] = {&k10M, &k100M, &k1000M};

// What another thread (as another program) finds of controller 0's test
// lock when it asks without waiting.
KoraTestLock::State lockStateElsewhere() {
  KoraTestLock::State state = KoraTestLock::State::Failed;
  std::thread([&] { state = KoraTestLock(KoraTestLock::nameFor(3, 0), 0).state(); }).join();
  return state;
}

TEST_F(PhyTemplatePage, OpensIdleWithTheFirstChoicesAndTheRegistersRead) {
  setExt(0x51, 0xFB95);
  setExt(0x57, 0x00A4);
  auto page = openPage();
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG51)->text(), QStringLiteral("0xFB95"));
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG57)->text(), QStringLiteral("0x00A4"));
  EXPECT_TRUE(radio(*page, Page::IDC_RADIO_SPEED_10M)->isChecked());
  EXPECT_TRUE(radio(*page, Page::IDC_RADIO_10M_HARMONIC)->isChecked());
  EXPECT_TRUE(radio(*page, Page::IDC_RADIO_1000M_WAVEFORM)->isChecked());
  EXPECT_FALSE(page->isTesting());
  EXPECT_TRUE(page->CanExit());

  const std::pair<int, bool> states[] = {
      {1064, true}, {1065, true}, {1066, true}, {1070, true},  {1074, true},  {1083, true}, {1075, false},
      {1002, false}, {1003, false}, {1076, false}, {1080, false}, {1078, false}, {1081, false},
      {1088, true}, {1090, true}, {1084, true}, {1085, true}, {1091, true}, {1092, true}, {1093, true}, {1082, true},
  };
  for (const auto& [id, on] : states) {
    EXPECT_EQ(enabled(*page, id), on) << id;
  }
  EXPECT_TRUE(logLines(*page).empty());
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(PhyTemplatePage, SpeedChoiceEnablesOnlyItsGroupAndKeepsTheTestChoices) {
  auto page = openPage();
  radio(*page, 1073)->click();
  for (const SpeedControls* speed : kSpeeds) {
    radio(*page, speed->speedRadio)->click();
    for (const SpeedControls* other : kSpeeds) {
      const bool selected = other == speed;
      EXPECT_EQ(enabled(*page, other->start), selected) << speed->speedRadio << " " << other->start;
      EXPECT_FALSE(enabled(*page, other->stop));
      for (int id : other->testRadios) {
        EXPECT_EQ(enabled(*page, id), selected) << id;
      }
    }
  }
  EXPECT_TRUE(radio(*page, 1073)->isChecked());
  EXPECT_TRUE(radio(*page, 1076)->isChecked());
}

// Every test signal at every speed: the driver leaves normal mode, the PHY
// receives exactly the start's writes, and Stop ends the test mode with one
// control write before the driver returns to normal mode.
TEST_F(PhyTemplatePage, EachStartWritesItsSequenceAndStopRestartsThePhy) {
  struct Case {
    const SpeedControls* speed;
    int testRadio;  // 0: none to choose
    const char* startWrites;
    const char* testMode;
    const wchar_t* caption;
    const char* stopWrites;
  } cases[] = {
      {&k10M, 1070, "00=8100 1E=000A 1F=0209", "10M", L"10 Mbps Harmonic", "00=0100"},
      {&k10M, 1071, "00=8100 1E=000A 1F=020A", "10M", L"10 Mbps Voltage", "00=0100"},
      {&k10M, 1072, "00=8100 1E=000A 1F=020B", "10M", L"10 Mbps Normal Link Pulse Only", "00=0100"},
      {&k10M, 1073, "00=8100 1E=000A 1F=020C", "10M", L"10 Mbps 5MHz Sine Wave", "00=0100"},
      {&k10M, 1074, "00=8100 1E=000A 1F=020D", "10M", L"10 Mbps Normal", "00=0100"},
      {&k100M, 0, "10=0002 00=A100", "100M", L"100 Mbps ", "00=2100"},
      {&k1000M, 1076, "10=0002 00=8140 09=2200 1E=0000 1F=8140", "1000M", L"1000 Mbps Transmit Waveform", "00=0140"},
      {&k1000M, 1077, "10=0002 00=8140 09=5A00 1E=0000 1F=8140", "1000M", L"1000 Mbps Transmit Jitter (master)",
       "00=0140"},
      {&k1000M, 1079, "10=0002 00=8140 09=7200 1E=0000 1F=8140", "1000M", L"1000 Mbps Transmit Jitter (slave)",
       "00=0140"},
      {&k1000M, 1080, "10=0002 00=8140 09=8200 1E=0000 1F=8140", "1000M", L"1000 Mbps Transmit Distortion",
       "00=0140"},
  };
  auto page = openPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.caption));
    radio(*page, c.speed->speedRadio)->click();
    if (c.testRadio != 0) {
      radio(*page, c.testRadio)->click();
    }
    clearPhyWrites();
    button(*page, c.speed->start)->click();
    EXPECT_EQ(phyWrites(), c.startWrites);
    EXPECT_EQ(normalMode(), 0);
    EXPECT_EQ(testMode(), c.testMode);
    EXPECT_TRUE(page->isTesting());
    EXPECT_EQ(logLines(*page).back(), std::wstring(L"Start test ") + c.caption);

    // Testing: only Stop of this speed, Advance and the log take input.
    EXPECT_TRUE(enabled(*page, c.speed->stop));
    EXPECT_TRUE(enabled(*page, Page::IDC_BUTTON_ADVANCE));
    EXPECT_TRUE(enabled(*page, Page::IDC_EDIT_LOG));
    for (int id : {1064, 1065, 1066, 1083, 1002, 1078, 1088, 1090, 1084, 1085, 1091, 1092}) {
      EXPECT_FALSE(enabled(*page, id)) << id;
    }
    for (int id : c.speed->testRadios) {
      EXPECT_FALSE(enabled(*page, id)) << id;
    }

    qzsim("clock advance 1000");  // the PHY's reset bit has cleared
    clearPhyWrites();
    button(*page, c.speed->stop)->click();
    EXPECT_EQ(phyWrites(), c.stopWrites);
    EXPECT_EQ(normalMode(), 1);
    EXPECT_EQ(testMode(), "none");
    EXPECT_FALSE(page->isTesting());
    EXPECT_EQ(logLines(*page).back(), std::wstring(L"Stop test ") + c.caption);
    EXPECT_TRUE(enabled(*page, c.speed->start));
    EXPECT_FALSE(enabled(*page, c.speed->stop));
    EXPECT_TRUE(enabled(*page, Page::IDC_BUTTON_WRITE_REG51));
  }
  EXPECT_TRUE(m_boxes.boxes().empty()) << m_boxes.boxTexts().size();
}

TEST_F(PhyTemplatePage, WhileTestingTheWindowMayNotCloseAndAdvanceStillOpensTheDialog) {
  auto page = openPage();
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  ASSERT_TRUE(page->isTesting());
  EXPECT_FALSE(page->CanExit());
  ASSERT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Warning / The tool is in test mode, please stop testing first!"});
  EXPECT_EQ(m_boxes.boxes()[0].type, static_cast<UINT>(MB_ICONWARNING));

  bool opened = false;
  QTimer::singleShot(0, [&opened]() {
    auto* dialog = qobject_cast<CDialogPHYTemplateCalibration*>(QApplication::activeModalWidget());
    opened = dialog != nullptr && dialog->deviceIndex() == 0;
    if (QWidget* modal = QApplication::activeModalWidget()) {
      qobject_cast<QDialog*>(modal)->reject();
    }
  });
  button(*page, Page::IDC_BUTTON_ADVANCE)->click();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(page->isTesting());

  button(*page, Page::IDC_BUTTON_10M_STOP)->click();
  EXPECT_TRUE(page->CanExit());
}

// The session ends (logout, shutdown, a terminate) while a test mode runs:
// the test mode stops as by its Stop button and the window closes, where the
// close button is refused; the driver is back in normal mode, the PHY out of
// its test mode and the controller's test lock free.
TEST_F(PhyTemplatePage, SessionEndStopsTheTestModeAndClosesTheWindow) {
  TestMainWindow window(0, FALSE, writeConfig(m_root.path(), "[TAB]\ntab1=PHY Template\n"), false);
  window.OnInitDialog();
  window.show();
  Page* page = window.findChild<Page*>();
  ASSERT_NE(page, nullptr);
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  ASSERT_TRUE(page->isTesting());
  const SessionEndGuard sessionEnd;
  CQZWinDialogApp::EndSession();
  EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }));
  EXPECT_TRUE(m_boxes.boxes().empty()) << m_boxes.boxTexts().size();
  EXPECT_EQ(normalMode(), 1);
  EXPECT_EQ(testMode(), "none");
  EXPECT_EQ(lockStateElsewhere(), KoraTestLock::State::Held);
}

// In the main window: while a test started on the page runs, closing the
// window is refused with the warning; after Stop it closes.
TEST_F(PhyTemplatePage, TheMainWindowStaysOpenWhileATestRuns) {
  TestMainWindow window(0, FALSE, writeConfig(m_root.path(), "[TAB]\ntab1=PHY Template\n"), false);
  window.OnInitDialog();
  window.show();
  Page* page = window.findChild<Page*>();
  ASSERT_NE(page, nullptr);
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Warning / The tool is in test mode, please stop testing first!"});
  button(*page, Page::IDC_BUTTON_10M_STOP)->click();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(normalMode(), 1);
}

TEST_F(PhyTemplatePage, LogLinesAreTimeStampedOnePerLineInEnglishInEveryLanguage) {
  ThreadLanguageGuard language;
  SetThreadUILanguage(StringTable::kChineseSimplified);
  auto page = openPage();
  EXPECT_EQ(button(*page, Page::IDC_BUTTON_10M_START)->text().toStdWString(), StringTable::load(IDS_START));
  EXPECT_EQ(button(*page, Page::IDC_BUTTON_ADVANCE)->text().toStdWString(), StringTable::load(IDS_ADVANCE));
  EXPECT_EQ(radio(*page, 1072)->text(), QStringLiteral("Normal Link Pulse Only"));

  button(*page, Page::IDC_BUTTON_10M_START)->click();
  button(*page, Page::IDC_BUTTON_10M_STOP)->click();
  radio(*page, Page::IDC_RADIO_SPEED_100M)->click();
  button(*page, Page::IDC_BUTTON_100M_START)->click();
  button(*page, Page::IDC_BUTTON_100M_STOP)->click();
  const std::vector<std::wstring> expected = {L"Start test 10 Mbps Harmonic", L"Stop test 10 Mbps Harmonic",
                                              L"Start test 100 Mbps ", L"Stop test 100 Mbps "};
  EXPECT_EQ(logLines(*page), expected);
  const QString text = page->DlgItem<QPlainTextEdit>(Page::IDC_EDIT_LOG)->toPlainText();
  EXPECT_FALSE(text.startsWith(QLatin1Char('\n')));
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));

  // Other codes give no text; no speed chosen gives empty captions.
  EXPECT_EQ(page->FormatTestLog(3), L"");
  auto* speeds = page->DlgItem<QRadioButton>(Page::IDC_RADIO_SPEED_100M)->group();
  ASSERT_NE(speeds, nullptr);
  speeds->setExclusive(false);
  radio(*page, Page::IDC_RADIO_SPEED_100M)->setChecked(false);
  EXPECT_EQ(page->FormatTestLog(255), L"Failed to test  ");
}

// A start that fails logs the failure and shows it; when the driver had left
// normal mode already, the page hands the PHY back as Stop would.
TEST_F(PhyTemplatePage, AFailedStartIsReportedAndUndone) {
  struct Case {
    const char* name;
    const char* fault;
    bool uncheckTests;
    int expectedNormalMode;
    bool phyTouched;
  } cases[] = {
      {"normal-mode notice refused", "SET_NORMAL_MODE", false, 1, false},
      {"test signal write refused", "WRITE_PHY_REG --address 0x1F --nth 1", false, 1, true},
      {"no test chosen (mode 255)", nullptr, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = m_boxes.boxes().size();
    auto page = openPage();
    if (c.fault != nullptr) {
      qzsim(std::string("fault 0 ") + c.fault);
    }
    if (c.uncheckTests) {
      radio(*page, 1070)->group()->setExclusive(false);
      radio(*page, 1070)->setChecked(false);
    }
    clearPhyWrites();
    button(*page, Page::IDC_BUTTON_10M_START)->click();
    qzsim("fault clear");

    const std::wstring failure = c.uncheckTests ? L"Failed to test 10 Mbps " : L"Failed to test 10 Mbps Harmonic";
    EXPECT_EQ(m_boxes.boxTexts(before), std::vector<std::wstring>{L"Error / " + failure});
    EXPECT_EQ(m_boxes.boxes().back().type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(logLines(*page), std::vector<std::wstring>{failure});
    EXPECT_FALSE(page->isTesting());
    EXPECT_TRUE(enabled(*page, Page::IDC_BUTTON_10M_START));
    EXPECT_FALSE(enabled(*page, Page::IDC_BUTTON_10M_STOP));
    EXPECT_EQ(normalMode(), c.expectedNormalMode);
    EXPECT_EQ(testMode(), "none");
    const std::string writes = phyWrites();
    if (c.phyTouched) {
      // The start's speed write, then the restart's control write.
      EXPECT_EQ(writes.substr(0, 8), "00=8100 ") << writes;
      EXPECT_EQ(writes.substr(writes.size() - 7, 3), "00=") << writes;
    } else {
      EXPECT_EQ(writes, "");
    }
  }
}

// A test mode forces the PHY from its start to its stop, so it holds the
// controller's test lock meanwhile: a start while another program tests
// waits a few seconds, is refused with a box that says so and changes
// nothing; a running test mode keeps other testers off until its stop.
TEST_F(PhyTemplatePage, TestModeHoldsTheTestLockFromStartToStop) {
  auto page = openPage();
  {
    std::promise<void> taken;
    std::promise<void> release;
    std::thread other([&] {
      const KoraTestLock lock(KoraTestLock::nameFor(3, 0));
      taken.set_value();
      release.get_future().wait();
    });
    taken.get_future().wait();
    const size_t before = m_boxes.boxes().size();
    button(*page, Page::IDC_BUTTON_10M_START)->click();
    release.set_value();
    other.join();
    wchar_t busy[512];
    std::swprintf(busy, std::size(busy), StringTable::load(IDS_DEVICE_BEING_TESTED).c_str(),
                  page->deviceName().c_str());
    EXPECT_EQ(m_boxes.boxTexts(before), std::vector<std::wstring>{L"Error / " + std::wstring(busy)});
    EXPECT_FALSE(page->isTesting());
    EXPECT_EQ(normalMode(), 1);
    EXPECT_EQ(testMode(), "none");
  }
  EXPECT_EQ(lockStateElsewhere(), KoraTestLock::State::Held);
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  ASSERT_TRUE(page->isTesting());
  EXPECT_EQ(lockStateElsewhere(), KoraTestLock::State::Busy);
  button(*page, Page::IDC_BUTTON_10M_STOP)->click();
  EXPECT_FALSE(page->isTesting());
  EXPECT_EQ(lockStateElsewhere(), KoraTestLock::State::Held);
}

// The test lock cannot be made at all (the state root's objects folder is a
// link to somewhere else): the start is refused with the lock's own reason
// and changes nothing. It used to show only the log's failure line.
TEST_F(PhyTemplatePage, StartWhoseTestLockCannotBeMadeGivesItsReason) {
  auto page = openPage();
  linkObjectsElsewhere(m_root.path());
  clearPhyWrites();
  const size_t before = m_boxes.boxes().size();
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  wchar_t text[512];
  std::swprintf(text, std::size(text), StringTable::load(IDS_TEST_LOCK_FAILED).c_str(), page->deviceName().c_str(),
                L"Access is denied.");
  EXPECT_EQ(m_boxes.boxTexts(before), std::vector<std::wstring>{L"Error / " + std::wstring(text)});
  EXPECT_FALSE(page->isTesting());
  EXPECT_EQ(normalMode(), 1);
  EXPECT_EQ(testMode(), "none");
  EXPECT_EQ(phyWrites(), "");
}

TEST_F(PhyTemplatePage, WithoutADeviceEveryActionFailsPlainly) {
  DeviceCatalog::current().release();
  FakeDeviceCatalog catalog(1);
  auto page = openPage();
  EXPECT_TRUE(edit(*page, Page::IDC_EDIT_REG51)->text().isEmpty());
  EXPECT_TRUE(edit(*page, Page::IDC_EDIT_REG57)->text().isEmpty());
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  radio(*page, Page::IDC_RADIO_SPEED_1000M)->click();
  button(*page, Page::IDC_BUTTON_1000M_START)->click();
  button(*page, Page::IDC_BUTTON_READ_REG51)->click();
  edit(*page, Page::IDC_EDIT_REG57)->setText(QStringLiteral("1f"));
  button(*page, Page::IDC_BUTTON_WRITE_REG57)->click();
  const std::vector<std::wstring> expected = {
      L"Error / Failed to test 10 Mbps Harmonic", L"Error / Failed to test 1000 Mbps Transmit Waveform",
      L"Error / Read PHY register failed!", L"Error / Operation failed!"};
  EXPECT_EQ(m_boxes.boxTexts(), expected);
  EXPECT_FALSE(page->isTesting());
}

// Stop always returns the page to idle; a PHY that did not restart is now
// reported, and the driver stays out of normal mode.
TEST_F(PhyTemplatePage, AFailedStopIsReportedAndThePageReturnsToIdle) {
  auto page = openPage();
  button(*page, Page::IDC_BUTTON_10M_START)->click();
  ASSERT_TRUE(page->isTesting());
  qzsim("fault 0 READ_PHY_REG --address 0");
  clearPhyWrites();
  button(*page, Page::IDC_BUTTON_10M_STOP)->click();
  qzsim("fault clear");
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Error / Operation failed!"});
  EXPECT_EQ(m_boxes.boxes()[0].type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(page->isTesting());
  EXPECT_TRUE(enabled(*page, Page::IDC_BUTTON_10M_START));
  EXPECT_TRUE(enabled(*page, Page::IDC_RADIO_SPEED_1000M));
  EXPECT_EQ(logLines(*page).back(), L"Stop test 10 Mbps Harmonic");
  EXPECT_EQ(phyWrites(), "");
  EXPECT_EQ(normalMode(), 0);
}

TEST_F(PhyTemplatePage, WriteTakesOnlyAWholeHexadecimalWordAndReportsTheResult) {
  struct Case {
    const char* text;
    const char* writes;  // after selecting the register
    const wchar_t* box;
  } cases[] = {
      {"1f", "1F=001F", L"Success / Write PHY register successfully!"},
      {"0x1F", "1F=001F", L"Success / Write PHY register successfully!"},
      {"0XfB95", "1F=FB95", L"Success / Write PHY register successfully!"},
      {"0x0000FFFF", "1F=FFFF", L"Success / Write PHY register successfully!"},
      {"", "", L"Warning / Invalid data format!"},
      // A typo writes nothing: the transmit template stays as it was.
      {"zz", "", L"Error / Invalid data format!"},
      {" 1f", "1F=001F", L"Success / Write PHY register successfully!"},
      {"\t0x1f \r\n", "1F=001F", L"Success / Write PHY register successfully!"},
      {"  ", "", L"Error / Invalid data format!"},
      {"1 f", "", L"Error / Invalid data format!"},
      {"0x", "", L"Error / Invalid data format!"},
      {"-1", "", L"Error / Invalid data format!"},
      {"+1", "", L"Error / Invalid data format!"},
      {"12345", "", L"Error / Invalid data format!"},
      {"1g2", "", L"Error / Invalid data format!"},
  };
  auto page = openPage();
  const struct {
    int editId;
    int writeId;
    const char* select;
  } registers[] = {{Page::IDC_EDIT_REG51, Page::IDC_BUTTON_WRITE_REG51, "1E=0051 "},
                   {Page::IDC_EDIT_REG57, Page::IDC_BUTTON_WRITE_REG57, "1E=0057 "}};
  for (const auto& reg : registers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(reg.select) + "\"" + c.text + "\"");
      const size_t before = m_boxes.boxes().size();
      clearPhyWrites();
      edit(*page, reg.editId)->setText(QString::fromLatin1(c.text));
      button(*page, reg.writeId)->click();
      EXPECT_EQ(phyWrites(), *c.writes == 0 ? std::string() : reg.select + std::string(c.writes));
      EXPECT_EQ(m_boxes.boxTexts(before), std::vector<std::wstring>{c.box});
      EXPECT_EQ(edit(*page, reg.editId)->text(), QString::fromLatin1(c.text));  // not read back
    }
  }

  clearPhyWrites();
  edit(*page, Page::IDC_EDIT_REG57)->setText(QStringLiteral("0x1F"));
  button(*page, Page::IDC_BUTTON_WRITE_REG57)->click();
  EXPECT_EQ(phyWrites(), "1E=0057 1F=001F");
  EXPECT_EQ(extRegister(0x57), 0x1Fu);

  const size_t before = m_boxes.boxes().size();
  qzsim("fault 0 WRITE_PHY_REG --address 0x1F");
  button(*page, Page::IDC_BUTTON_WRITE_REG57)->click();
  qzsim("fault clear");
  EXPECT_EQ(m_boxes.boxTexts(before), std::vector<std::wstring>{L"Error / Write PHY register failed!"});
}

TEST_F(PhyTemplatePage, ReadShowsTheRegisterOrKeepsTheTextWhenItFails) {
  auto page = openPage();
  setExt(0x57, 0x1234);
  button(*page, Page::IDC_BUTTON_READ_REG57)->click();
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG57)->text(), QStringLiteral("0x1234"));
  EXPECT_TRUE(m_boxes.boxes().empty());

  edit(*page, Page::IDC_EDIT_REG51)->setText(QStringLiteral("typed"));
  qzsim("fault 0 READ_PHY_REG --address 0x1F");
  button(*page, Page::IDC_BUTTON_READ_REG51)->click();
  qzsim("fault clear");
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG51)->text(), QStringLiteral("typed"));
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Error / Read PHY register failed!"});
}

// Advance runs the calibration dialog; the two editors then show the
// registers as the dialog left them.
TEST_F(PhyTemplatePage, AdvanceReReadsTheRegistersTheDialogChanged) {
  setExt(0x51, 0x0000);
  auto page = openPage();
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG51)->text(), QStringLiteral("0x0000"));
  QTimer::singleShot(0, []() {
    auto* dialog = qobject_cast<CDialogPHYTemplateCalibration*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      return;
    }
    // Driver current 0 -> 2, low-pass filter 0 -> 1, then Apply.
    auto* current = dialog->DlgItem<SpinButtonControl>(CDialogPHYTemplateCalibration::IDC_SPIN_DRIVER_CURRENT);
    current->step(2);
    dialog->DlgItem<SpinButtonControl>(CDialogPHYTemplateCalibration::IDC_SPIN_LOW_PASS)->step(1);
    dialog->DlgItem<QPushButton>(CDialogPHYTemplateCalibration::IDC_BUTTON_APPLY)->click();
    dialog->reject();
  });
  button(*page, Page::IDC_BUTTON_ADVANCE)->click();
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Success / Operation successfully!"});
  EXPECT_EQ(edit(*page, Page::IDC_EDIT_REG51)->text(), QStringLiteral("0x1020"));
  EXPECT_EQ(extRegister(0x51), 0x1020u);
}

// Pictures of the page (with a test running and a log) and of the calibration
// dialog in each language, written to the build folder for people to look at.
TEST_F(PhyTemplatePage, ScreenshotsInEachLanguage) {
  ThreadLanguageGuard language;
  setExt(0x51, 0xFB95);
  setExt(0x57, 0xD5AC);
  setExt(0x4A, 0x0080);
  for (uint32_t reg = 0x40; reg <= 0x47; ++reg) {
    setExt(reg, reg - 0x3C);
  }
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QStringLiteral(QZ_BIN_DIR));  // where res/ lies, as when Netvise is started
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const std::pair<LANGID, const char*> languages[] = {
      {StringTable::kEnglish, "en"}, {StringTable::kChineseSimplified, "zh-CN"}, {StringTable::kChineseTraditional, "zh-TW"}};
  for (const auto& [id, tag] : languages) {
    SetThreadUILanguage(id);
    auto page = openPage();
    radio(*page, Page::IDC_RADIO_SPEED_1000M)->click();
    radio(*page, Page::IDC_RADIO_1000M_JITTER_MASTER)->click();
    button(*page, Page::IDC_BUTTON_1000M_START)->click();
    page->show();
    QTest::qWait(0);
    const QString pagePath = QStringLiteral(QZ_SCREENSHOT_DIR "/phy-template-%1.png").arg(tag);
    EXPECT_TRUE(page->grab().save(pagePath)) << tag;
    button(*page, Page::IDC_BUTTON_1000M_STOP)->click();

    CDialogPHYTemplateCalibration dialog(0);
    dialog.Create();
    dialog.show();
    QTest::qWait(0);
    const QString dialogPath = QStringLiteral(QZ_SCREENSHOT_DIR "/phy-template-calibration-%1.png").arg(tag);
    EXPECT_TRUE(dialog.grab().save(dialogPath)) << tag;
  }
  QDir::setCurrent(previous);
}

} // namespace
