/*
 * Runs the page's cable and PHY frame loopback tests and switches the PHY's remote loopback on or
 * off. A start button reads the ticked speeds and the round count on the GUI thread, turns every
 * group off and gives a copy of them to a worker, which calls runFrameTest under the controller's
 * test lock and posts its numeric result back to the page. ReportTestResult then shows a message
 * and turns the groups on again. One tester object, made in OnPrepareDevice and deleted in
 * DestroyLoopbackTester, is used by both tests and by the remote-loopback buttons, so the
 * destructor stops and joins the workers before it deletes the tester.
 */
#include "CDialogLoopback.h"

#include "KoraDeviceInterface.h"
#include "KoraDriverInterface_Win.h"
#include "KoraLoopbackTester.h"
#include "KoraTestLock.h"
#include "KoraTypes.h"
#include "KoraUtility.h"
#include "SpinButtonControl.h"
#include "StringTable.h"
#include "TestLockText.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Range given to both count spin controls; 32767 is the largest value a signed 16-bit count can
// hold, and LoopbackTestParams::testCount is 16 bits wide.
constexpr int kCountMin = 1;
constexpr int kCountMax = 32767;
// Frames sent at each ticked speed in each round: three ticked speeds and 5 rounds send 3 × 5 ×
// 200 = 3000 frames.
constexpr uint32_t kFramesPerSpeed = 200;

// The speeds a test runs, in the order it runs them, with the result of a failure there.
struct SpeedStep {
  // Pointer to the LoopbackTestParams flag that says whether this speed was ticked, read as
  // params.*ticked.
  uint8_t LoopbackTestParams::*ticked;
  uint32_t speed;
  uint32_t failure;
};
// Order of this table is the order the speeds run in each round, 1000M first. A failure's result
// is the speed in Mbps (1000, 100, 10), which cannot collide with the kResult codes 0 to 5.
constexpr SpeedStep kSpeedSteps[] = {
    {&LoopbackTestParams::use1000M, SPEED_1000M, 1000},
    {&LoopbackTestParams::use100M, SPEED_100M, 100},
    {&LoopbackTestParams::use10M, SPEED_10M, 10},
};

using enum CDialogLoopback::ControlId;
using enum ControlKind;

// Group boxes first: the controls inside them are their siblings, drawn above.
constexpr DialogControl kTemplate[] = {
    {IDC_GROUP_CABLE, Group, "Cable Loopback", 10, 10, 370, 130},
    {IDC_GROUP_CABLE_SPEED, Group, "Speed Select", 20, 25, 150, 100},
    {IDC_GROUP_PHY, Group, "PHY Loopback", 400, 10, 370, 130},
    {IDC_GROUP_PHY_SPEED, Group, "Speed Select", 410, 25, 150, 100},
    {IDC_GROUP_REMOTE, Group, "Remote Loopback", 10, 150, 370, 130},
    {IDC_GROUP_REMOTE_SPEED, Group, "Speed Select", 20, 165, 150, 100},
    {IDC_CHECK_CABLE_10M, Check, "10 Mbps", 35, 45, 70, 10},
    {IDC_CHECK_CABLE_100M, Check, "100 Mbps", 35, 70, 70, 10},
    {IDC_CHECK_CABLE_1000M, Check, "1000 Mbps", 35, 95, 70, 10},
    {IDC_STATIC_CABLE_COUNT, Static, "Test Count", 190, 47, 50, 10},
    {IDC_EDIT_CABLE_COUNT, Edit, nullptr, 245, 45, 60, 14},
    {IDC_SPIN_CABLE_COUNT, UpDown, nullptr, 305, 45, 11, 14},
    {IDC_BUTTON_CABLE_START, Button, "Start", 245, 95, 70, 16},
    {IDC_CHECK_PHY_10M, Check, "10 Mbps", 425, 45, 70, 10},
    {IDC_CHECK_PHY_100M, Check, "100 Mbps", 425, 70, 70, 10},
    {IDC_CHECK_PHY_1000M, Check, "1000 Mbps", 425, 95, 70, 10},
    {IDC_STATIC_PHY_COUNT, Static, "Test Count", 580, 47, 50, 10},
    {IDC_EDIT_PHY_COUNT, Edit, nullptr, 635, 45, 60, 14},
    {IDC_SPIN_PHY_COUNT, UpDown, nullptr, 695, 45, 11, 14},
    {IDC_BUTTON_PHY_START, Button, "Start", 635, 95, 70, 16},
    {IDC_RADIO_REMOTE_10M, Radio, "10 Mbps", 35, 185, 70, 10},
    {IDC_RADIO_REMOTE_100M, Radio, "100 Mbps", 35, 210, 70, 10},
    {IDC_RADIO_REMOTE_1000M, Radio, "1000 Mbps", 35, 235, 70, 10},
    {IDC_BUTTON_REMOTE_ENABLE, Button, "Enable", 245, 185, 70, 16},
    {IDC_BUTTON_REMOTE_DISABLE, Button, "Disable", 245, 215, 70, 16},
    {IDC_STATIC_WAITING, Static, nullptr, 10, 290, 760, 12, kHidden},
};

// Tags each log line with this page's source names and the test's name, so cable and PHY lines can
// be told apart.
void debugLine(const wchar_t* test, const wchar_t* text) { debugLog({L"Netvise", L"CDialogLoopback", test}, text); }

// One frame test: the driver's diagnostic state around the rounds, and the PHY
// back to auto-negotiation afterwards, all under the controller's test lock, so
// that no other program's test changes the controller in the middle of it.
uint32_t runFrameTest(KoraLoopbackTester* tester, const LoopbackTestParams& params, bool external,
                      const wchar_t* test, const std::wstring& lockName, const std::atomic<bool>& stop,
                      uint32_t* lockError) {
  // Checked before the lock is taken, so a page without a tester never waits for the lock.
  if (tester == nullptr) {
    return CDialogLoopback::kResultNoTester;
  }
  // Waits up to WAIT_MS for the lock, but the page's stop flag can end the wait early. The lock
  // object lives until this function returns, so the leave-diagnostic and auto-negotiation calls
  // below run while it still exists.
  const KoraTestLock lock(lockName, KoraTestLock::WAIT_MS, &stop);
  // GetLastError is read at once, before any other call can overwrite it; ReportTestResult later
  // shows the stored code.
  if (lock.state() == KoraTestLock::State::Failed) {
    *lockError = GetLastError();
    debugLine(test, L"The controller's test lock cannot be made");
    return CDialogLoopback::kResultTestLockFailed;
  }
  // A lock that exists but was not obtained (still busy at the end of the wait, or the wait was
  // stopped) changes nothing on the controller.
  if (!lock.held()) {
    debugLine(test, L"Another program is testing the controller");
    return CDialogLoopback::kResultControllerBusy;
  }
  // This early return comes before any frame is sent, so there is nothing to undo.
  if (tester->NotifyDriverLoopbackStatus(true) != 0) {
    debugLine(test, L"NotifyDriverLoopbackStatus true failed");
    return CDialogLoopback::kResultDiagnosticRefused;
  }
  // Stays kResultPassed while every round passes; the first failing speed replaces it and ends
  // both loops.
  uint32_t result = CDialogLoopback::kResultPassed;
  // Example: testCount 3, with 100M and 10M ticked. Round 1 passes 100M and fails 10M, so result
  // becomes 10, the inner loop breaks, the round condition fails, and rounds 2 and 3 never run.
  for (uint32_t round = 1; round <= params.testCount && result == CDialogLoopback::kResultPassed; ++round) {
    wchar_t line[64];
    std::swprintf(line, std::size(line), L"Test loopback count=%u", round);
    debugLine(test, line);
    for (const SpeedStep& step : kSpeedSteps) {
      // An unticked speed is skipped; the click handlers refuse to start a test with none ticked.
      if (params.*step.ticked == 0) {
        continue;
      }
      // External (cable) and internal (PHY) loopback take the same speed and frame count.
      const int32_t code = external ? tester->externalLoopbackAtSpeed(step.speed, kFramesPerSpeed, false)
                                    : tester->internalLoopbackAtSpeed(step.speed, kFramesPerSpeed, false);
      // Any non-zero code is a failure; the code itself is dropped and only the speed is kept in
      // the result.
      if (code != 0) {
        result = step.failure;
        break;
      }
    }
  }
  // Both restore calls run after every round outcome, passed or failed. Their own failures are
  // only logged, so the test's result is what gets returned.
  if (tester->NotifyDriverLoopbackStatus(false) != 0) {
    debugLine(test, L"NotifyDriverLoopbackStatus false failed");
  }
  if (tester->setAutoNegotiation(false) != 0) {
    debugLine(test, L"setAutoNegotiation failed");
  }
  return result;
}

// Gives the text that prefixes the failure message. Codes that are not a speed, such as
// kResultThreadFailed, give an empty prefix.
const wchar_t* speedText(uint32_t result) {
  switch (result) {
  case 1000:
    return L"1000Mbps";
  case 100:
    return L"100Mbps";
  case 10:
    return L"10Mbps";
  default:
    return L"";
  }
}

} // namespace

// Page size is passed in pixels to the base tab; the controls come later, from BuildControls.
CDialogLoopback::CDialogLoopback(QWidget* parent, uint8_t deviceIndex)
    : CDialogBaseTab(parent, deviceIndex, 784, 485) {}

void CDialogLoopback::BuildControls() {
  CreateControls();
  ConnectHandlers();
}

CDialogLoopback::~CDialogLoopback() {
  // A test still running uses the tester: it stops and restores first.
  StopWorkers();
  // Blocks until the worker has returned, so the tester is not deleted under a running test.
  WaitForWorkers();
  DestroyLoopbackTester();
}

void CDialogLoopback::CreateControls() {
  BuildFromTemplate(kTemplate);
  m_checkCable10M = DlgItem<QCheckBox>(IDC_CHECK_CABLE_10M);
  m_checkCable100M = DlgItem<QCheckBox>(IDC_CHECK_CABLE_100M);
  m_checkCable1000M = DlgItem<QCheckBox>(IDC_CHECK_CABLE_1000M);
  m_editCableCount = DlgItem<QLineEdit>(IDC_EDIT_CABLE_COUNT);
  m_spinCableCount = DlgItem<SpinButtonControl>(IDC_SPIN_CABLE_COUNT);
  m_buttonCableStart = DlgItem<QPushButton>(IDC_BUTTON_CABLE_START);
  m_checkPhy10M = DlgItem<QCheckBox>(IDC_CHECK_PHY_10M);
  m_checkPhy100M = DlgItem<QCheckBox>(IDC_CHECK_PHY_100M);
  m_checkPhy1000M = DlgItem<QCheckBox>(IDC_CHECK_PHY_1000M);
  m_editPhyCount = DlgItem<QLineEdit>(IDC_EDIT_PHY_COUNT);
  m_spinPhyCount = DlgItem<SpinButtonControl>(IDC_SPIN_PHY_COUNT);
  m_buttonPhyStart = DlgItem<QPushButton>(IDC_BUTTON_PHY_START);
  m_radioRemote10M = DlgItem<QRadioButton>(IDC_RADIO_REMOTE_10M);
  m_radioRemote100M = DlgItem<QRadioButton>(IDC_RADIO_REMOTE_100M);
  m_radioRemote1000M = DlgItem<QRadioButton>(IDC_RADIO_REMOTE_1000M);
  m_buttonRemoteEnable = DlgItem<QPushButton>(IDC_BUTTON_REMOTE_ENABLE);
  m_buttonRemoteDisable = DlgItem<QPushButton>(IDC_BUTTON_REMOTE_DISABLE);
  m_staticWaiting = DlgItem<QLabel>(IDC_STATIC_WAITING);
}

void CDialogLoopback::ShowWaitingForWorkers() {
  m_staticWaiting->setText(loadText(IDS_WAITING_FOR_TEST));
  m_staticWaiting->show();
}

void CDialogLoopback::StopWorkers() {
  // Set before the stop request: a result posted after this point is dropped by the lambda in
  // StartTestWorker.
  m_bStopping = true;
  m_stopWaitingForLock = true;
  // requestStop is asked only while a worker runs and a tester exists, so the stop ends the frames
  // of the test in progress.
  if (HasRunningWorkers() && m_pKoraLoopbackTester != nullptr) {
    m_pKoraLoopbackTester->requestStop();
  }
}

void CDialogLoopback::ConnectHandlers() {
  ConnectClicks<CDialogLoopback>({
      {IDC_BUTTON_CABLE_START, &CDialogLoopback::OnBnClickedButtonCableLoopbackStart},
      {IDC_BUTTON_PHY_START, &CDialogLoopback::OnBnClickedButtonPhyLoopbackStart},
      {IDC_BUTTON_REMOTE_ENABLE, &CDialogLoopback::OnBnClickedButtonRemoteLoopbackEnable},
      {IDC_BUTTON_REMOTE_DISABLE, &CDialogLoopback::OnBnClickedButtonRemoteLoopbackDisable},
  });
}

BOOL CDialogLoopback::OnInitDialog() {
  // The page has no tool tips of its own.
  InitData();
  return TRUE;
}

void CDialogLoopback::OnPrepareDevice() {
  // The tester puts the driver into its diagnostic state: at the main
  // window's start, as it always was, even while the page is not shown.
  m_bTesterCreated = CreateLoopbackTester() == TRUE;
}

BOOL CDialogLoopback::InitData() {
  // Each step is computed into its own local before they are combined, so the counts and the
  // remote status are still set up when the tester failed.
  const bool created = m_bTesterCreated;
  const bool cable = InitCableTestCount() == TRUE;
  const bool phy = InitPhyTestCount() == TRUE;
  const bool remote = ShowRemoteLoopbackStatus() == TRUE;
  return created && cable && phy && remote ? TRUE : FALSE;
}

BOOL CDialogLoopback::UpdateLanguage() {
  setControlTextById(m_buttonCableStart, IDS_START);
  setControlTextById(m_buttonPhyStart, IDS_START);
  setControlTextById(m_buttonRemoteEnable, IDS_ENABLE);
  setControlTextById(m_buttonRemoteDisable, IDS_DISABLE);
  return TRUE;
}

// ---------------------------------------------------------------------------
// The tester

KoraLoopbackTester* CDialogLoopback::NewLoopbackTester() { return new KoraLoopbackTester(); }

int32_t CDialogLoopback::CreateLoopbackTester() {
  // A second call first removes the earlier tester, so the page holds at most one.
  DestroyLoopbackTester();
  // Returns -1 and -2 rather than FALSE; OnPrepareDevice compares the result with TRUE, so both
  // count as failure there.
  if (m_pKoraDeviceInterface == nullptr) {
    return -1;
  }
  KoraDriverInterface_Win* driver = m_pKoraDeviceInterface->getDriverInterface();
  if (driver == nullptr) {
    return -2;
  }
  // Kept for the tester's release, which may come after the controller
  // object the page was given is gone.
  m_testLockName = m_pKoraDeviceInterface->testLockName();
  // The adapter key is the friendly name in 8 bits. A name that cannot be
  // narrowed leaves the key empty, which the tester reports as an adapter it
  // cannot find rather than testing whichever adapter comes first.
  char adapterName[256] = {};
  // snprintf gives a negative result when a character cannot be converted; a name of 256
  // characters or more is cut to 255 instead.
  if (std::snprintf(adapterName, sizeof(adapterName), "%ls", m_strDeviceName.c_str()) < 0) {
    adapterName[0] = '\0';
  }
  // The tester is stored even when initialize fails, so DestroyLoopbackTester still releases and
  // deletes it.
  m_pKoraLoopbackTester = NewLoopbackTester();
  return m_pKoraLoopbackTester->initialize(driver, adapterName) == 0 ? TRUE : FALSE;
}

void CDialogLoopback::DestroyLoopbackTester() {
  if (m_pKoraLoopbackTester != nullptr) {
    // Leaving the diagnostic state in the middle of another program's test
    // would spoil its frames; that test leaves it itself when it ends. The
    // page is going and waits for nobody: one look at the lock decides.
    const KoraTestLock lock(TestLockName(), 0);
    // Busy means another holder has the lock at this moment, so the driver's diagnostic state is
    // left for that holder to end.
    if (lock.state() == KoraTestLock::State::Busy) {
      m_pKoraLoopbackTester->leaveDriverStateAlone();
    }
    // release runs before delete, and the pointer is cleared so that GetLoopbackTester returns
    // null afterwards.
    m_pKoraLoopbackTester->release();
    delete m_pKoraLoopbackTester;
    m_pKoraLoopbackTester = nullptr;
  }
}

KoraLoopbackTester* CDialogLoopback::GetLoopbackTester() { return m_pKoraLoopbackTester; }

const std::wstring& CDialogLoopback::TestLockName() const { return m_testLockName; }

// ---------------------------------------------------------------------------
// Controls and their states

BOOL CDialogLoopback::InitTestCount(SpinButtonControl* spin, QLineEdit* edit) {
  // Both the cable and the PHY count get the range 1 to 32767 and start at 1.
  spin->setRange(kCountMin, kCountMax);
  edit->setText(QStringLiteral("1"));
  return TRUE;
}

BOOL CDialogLoopback::InitCableTestCount() { return InitTestCount(m_spinCableCount, m_editCableCount); }

BOOL CDialogLoopback::InitPhyTestCount() { return InitTestCount(m_spinPhyCount, m_editPhyCount); }

int32_t CDialogLoopback::ReadTestParams(QCheckBox* c10, QCheckBox* c100, QCheckBox* c1000, QLineEdit* edit,
                                        LoopbackTestParams* params) {
  params->use10M = c10->isChecked() ? 1 : 0;
  params->use100M = c100->isChecked() ? 1 : 0;
  params->use1000M = c1000->isChecked() ? 1 : 0;
  // A count that reads as zero (empty or non-numeric text) becomes 1, and the edit is reset to
  // show the count the test will use.
  params->testCount = SpinButtonControl::lowWordOfText(edit->text());
  if (params->testCount == 0) {
    params->testCount = 1;
    edit->setText(QStringLiteral("1"));
  }
  return 0;
}

int32_t CDialogLoopback::ReadCableTestParams(LoopbackTestParams* params) {
  return ReadTestParams(m_checkCable10M, m_checkCable100M, m_checkCable1000M, m_editCableCount, params);
}

int32_t CDialogLoopback::ReadPhyTestParams(LoopbackTestParams* params) {
  return ReadTestParams(m_checkPhy10M, m_checkPhy100M, m_checkPhy1000M, m_editPhyCount, params);
}

// Fails without touching the controls when there is no tester or the query fails.
BOOL CDialogLoopback::ShowRemoteLoopbackStatus() {
  KoraLoopbackTester* tester = GetLoopbackTester();
  if (tester == nullptr) {
    return FALSE;
  }
  bool on = false;
  uint32_t speed = 0;
  if (tester->getRemoteLoopback(&on, &speed) != 0) {
    return FALSE;
  }
  // Enable and Disable are opposite: with remote loopback on, only Disable can be clicked.
  m_buttonRemoteEnable->setEnabled(!on);
  m_buttonRemoteDisable->setEnabled(on);
  // A speed that is none of the three leaves the radio buttons as they were.
  if (speed == SPEED_1000M) {
    m_radioRemote1000M->setChecked(true);
  } else if (speed == SPEED_100M) {
    m_radioRemote100M->setChecked(true);
  } else if (speed == SPEED_10M) {
    m_radioRemote10M->setChecked(true);
  }
  return TRUE;
}

void CDialogLoopback::EnableControls(std::initializer_list<QWidget*> controls, BOOL enable) {
  for (QWidget* control : controls) {
    control->setEnabled(enable != FALSE);
  }
}

void CDialogLoopback::EnableCableGroup(BOOL enable) {
  EnableControls({m_checkCable10M, m_checkCable100M, m_checkCable1000M, m_spinCableCount, m_editCableCount,
                  m_buttonCableStart},
                 enable);
}

void CDialogLoopback::EnablePhyGroup(BOOL enable) {
  EnableControls(
      {m_checkPhy10M, m_checkPhy100M, m_checkPhy1000M, m_spinPhyCount, m_editPhyCount, m_buttonPhyStart}, enable);
}

void CDialogLoopback::EnableRemoteGroup(BOOL enable) {
  EnableControls({m_radioRemote10M, m_radioRemote100M, m_radioRemote1000M, m_buttonRemoteEnable,
                  m_buttonRemoteDisable},
                 enable);
}

void CDialogLoopback::BeginCableTest() {
  EnableCableGroup(FALSE);
  EnablePhyGroup(FALSE);
  EnableRemoteGroup(FALSE);
}

void CDialogLoopback::BeginPhyTest() { BeginCableTest(); }

void CDialogLoopback::OnRemoteLoopbackEnabled() {
  EnablePhyGroup(FALSE);
  EnableCableGroup(FALSE);
  EnableRemoteGroup(FALSE);
  // Everything else stays off while remote loopback is on; Disable is the only way back.
  m_buttonRemoteDisable->setEnabled(true);
}

// A non-zero result leaves every control as it is, so the page stays in its remote-loopback state.
void CDialogLoopback::OnRemoteLoopbackDisabled(int32_t result) {
  if (result != 0) {
    return;
  }
  EnablePhyGroup(TRUE);
  EnableCableGroup(TRUE);
  EnableRemoteGroup(TRUE);
  m_buttonRemoteDisable->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Frame tests

void CDialogLoopback::ReportTestResult(uint32_t result) {
  // The two lock results have their own texts; every other code, the speed codes among them, goes
  // to the generic failure branch.
  if (result == kResultPassed) {
    showMessageById(this, IDS_SUCCESS, IDS_LOOPBACK_SUCCEEDED, MB_ICONINFORMATION);
  } else if (result == kResultControllerBusy) {
    showMessageWithCaptionId(this, IDS_ERROR, TestLockText::busy(m_strDeviceName), MB_ICONERROR);
  } else if (result == kResultTestLockFailed) {
    showMessageWithCaptionId(this, IDS_ERROR, TestLockText::failed(m_strDeviceName, m_testLockError), MB_ICONERROR);
  } else {
    // Example: a result of 100 shows "100Mbps " followed by the failed text; kResultThreadFailed
    // shows the failed text after an empty prefix and a space.
    const std::wstring text = std::wstring(speedText(result)) + L" " + StringTable::load(IDS_LOOPBACK_FAILED);
    showMessageWithCaptionId(this, IDS_ERROR, text, MB_ICONERROR);
  }
  // Every group is turned back on whatever the result, including groups a remote loopback had
  // turned off.
  EnableCableGroup(TRUE);
  EnablePhyGroup(TRUE);
  EnableRemoteGroup(TRUE);
}

void CDialogLoopback::ReportCableTestResult(uint32_t result) { ReportTestResult(result); }

void CDialogLoopback::ReportPhyTestResult(uint32_t result) { ReportTestResult(result); }

// Runs on the worker: only the tester, the lock name and the page's atomic stop flag are used, and
// the lock error is written through a pointer.
uint32_t CDialogLoopback::DoCableLoopbackTest(CDialogLoopback* page, LoopbackTestParams params) {
  return runFrameTest(page->GetLoopbackTester(), params, true, L"DoCableLoopbackTest", page->TestLockName(),
                      page->m_stopWaitingForLock, &page->m_testLockError);
}

uint32_t CDialogLoopback::DoPHYLoopbackTest(CDialogLoopback* page, LoopbackTestParams params) {
  return runFrameTest(page->GetLoopbackTester(), params, false, L"DoPHYLoopbackTest", page->TestLockName(),
                      page->m_stopWaitingForLock, &page->m_testLockError);
}

bool CDialogLoopback::StartTestWorker(bool cable, LoopbackTestParams params) {
  // params is captured by value, so the controls can change while the test runs without affecting
  // it.
  return StartWorker([this, cable, params]() {
    const uint32_t result = cable ? DoCableLoopbackTest(this, params) : DoPHYLoopbackTest(this, params);
    // The result is handed to the GUI thread, which is where the message box and the control
    // changes must happen.
    PostToPage([this, cable, result]() {
      // Checked on the GUI thread when the posted call runs, so a page that is closing shows no
      // late report.
      if (m_bStopping) {
        return;
      }
      if (cable) {
        ReportCableTestResult(result);
      } else {
        ReportPhyTestResult(result);
      }
    });
  });
}

void CDialogLoopback::OnBnClickedButtonCableLoopbackStart() {
  // Warns and returns before any control is turned off.
  if (!m_checkCable10M->isChecked() && !m_checkCable100M->isChecked() && !m_checkCable1000M->isChecked()) {
    showMessageById(this, IDS_WARNING, IDS_SELECT_AN_ITEM, MB_ICONWARNING);
    return;
  }
  // The worker never reads a control: what it needs is read here, first.
  LoopbackTestParams params{0, 0, 0, 1};
  // Read after the check and before BeginCableTest turns the controls off, so the worker gets the
  // values as they were at the click.
  ReadCableTestParams(&params);
  BeginCableTest();
  // A worker that cannot start is reported like a finished test with kResultThreadFailed, which
  // also turns the groups back on.
  if (!StartTestWorker(true, params)) {
    ReportCableTestResult(kResultThreadFailed);
  }
}

void CDialogLoopback::OnBnClickedButtonPhyLoopbackStart() {
  if (!m_checkPhy10M->isChecked() && !m_checkPhy100M->isChecked() && !m_checkPhy1000M->isChecked()) {
    showMessageById(this, IDS_WARNING, IDS_SELECT_AN_ITEM, MB_ICONWARNING);
    return;
  }
  LoopbackTestParams params{0, 0, 0, 1};
  ReadPhyTestParams(&params);
  BeginPhyTest();
  // This path shows the thread-creation text and turns the groups back on directly, without going
  // through ReportPhyTestResult.
  if (!StartTestWorker(false, params)) {
    showMessageById(this, IDS_ERROR, IDS_CREATE_THREAD_FAILED, MB_ICONERROR);
    EnableCableGroup(TRUE);
    EnablePhyGroup(TRUE);
    EnableRemoteGroup(TRUE);
  }
}

// ---------------------------------------------------------------------------
// Remote loopback

void CDialogLoopback::OnBnClickedButtonRemoteLoopbackEnable() {
  uint32_t speed = 0;
  // The first checked radio, from 1000M down, gives the speed; with none checked the user is
  // warned and nothing is sent.
  if (m_radioRemote1000M->isChecked()) {
    speed = SPEED_1000M;
  } else if (m_radioRemote100M->isChecked()) {
    speed = SPEED_100M;
  } else if (m_radioRemote10M->isChecked()) {
    speed = SPEED_10M;
  } else {
    showMessageById(this, IDS_WARNING, IDS_SELECT_AN_ITEM, MB_ICONWARNING);
    return;
  }
  KoraLoopbackTester* tester = GetLoopbackTester();
  // A missing tester and a refused request both end in the failure message, and the controls stay
  // as they were.
  if (tester != nullptr && tester->setRemoteLoopback(true, speed) == 0) {
    OnRemoteLoopbackEnabled();
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogLoopback::OnBnClickedButtonRemoteLoopbackDisable() {
  KoraLoopbackTester* tester = GetLoopbackTester();
  // SPEED_AUTO goes with the off request; on success, OnRemoteLoopbackDisabled(0) turns every
  // group back on and Disable off.
  if (tester != nullptr && tester->setRemoteLoopback(false, SPEED_AUTO) == 0) {
    OnRemoteLoopbackDisabled(0);
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}
