/*
 * The PHY test page of one controller: three speed groups whose Start and Stop buttons put the PHY
 * into a chosen transmit test mode and take it back out, two extended PHY registers read and
 * written as hex words, a timestamped log, and an Advance button that opens the template
 * calibration dialog. BuildControls makes the controls from the static template and wires them,
 * and InitData then checks the default radios and reads both registers. A start takes a
 * per-controller test lock, moves the driver out of normal mode and then starts the PHY test. A
 * stop restarts the PHY, returns the driver to normal mode and drops the lock. While m_bTesting is
 * set, the speed radios and register controls are disabled and CanExit refuses to leave.
 */
#include "CDialogPHYTemplateTab.h"

#include "CDialogPHYTemplateCalibration.h"
#include "HexWord.h"
#include "KoraDeviceInterface.h"
#include "KoraDriverInterface_Win.h"
#include "KoraRegisters.h"
#include "KoraTestLock.h"
#include "OstrelManager.h"
#include "TestLockText.h"
#include "UiHelpers.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <cwchar>

namespace {

// The template's size, handed to the base tab in the constructor.
constexpr int kTemplateWidth = 791;
constexpr int kTemplateHeight = 487;
// Returned by the mode lookups when no radio of the group matches the checked id.
constexpr uint32_t kNoTestMode = 255;

// Each speed radio is connected to the one handler OnBnClickedRadioSpeed, and all are disabled
// together while a test runs.
constexpr int kSpeedRadios[] = {CDialogPHYTemplateTab::IDC_RADIO_SPEED_10M, CDialogPHYTemplateTab::IDC_RADIO_SPEED_100M,
                                CDialogPHYTemplateTab::IDC_RADIO_SPEED_1000M};
// The order sets the 10M test mode numbers: position plus one is the mode given to
// startTestMode10M, so Harmonic is 1, Voltage 2, Normal Link Pulse Only 3, 5MHz Sine Wave 4 and
// Normal 5.
constexpr int k10MRadios[] = {CDialogPHYTemplateTab::IDC_RADIO_10M_HARMONIC, CDialogPHYTemplateTab::IDC_RADIO_10M_VOLTAGE,
                              CDialogPHYTemplateTab::IDC_RADIO_10M_LINK_PULSE, CDialogPHYTemplateTab::IDC_RADIO_10M_SINE,
                              CDialogPHYTemplateTab::IDC_RADIO_10M_NORMAL};
// Same rule for 1000M: Transmit Waveform 1, Jitter (master) 2, Jitter (slave) 3, Distortion 4.
constexpr int k1000MRadios[] = {
    CDialogPHYTemplateTab::IDC_RADIO_1000M_WAVEFORM, CDialogPHYTemplateTab::IDC_RADIO_1000M_JITTER_MASTER,
    CDialogPHYTemplateTab::IDC_RADIO_1000M_JITTER_SLAVE, CDialogPHYTemplateTab::IDC_RADIO_1000M_DISTORTION};

using enum CDialogPHYTemplateTab::ControlId;
using enum ControlKind;

constexpr unsigned kButton = kNoAutoDefault;
// Stop buttons start disabled; only a successful start in StartClicked enables one.
constexpr unsigned kStopButton = kNoAutoDefault | kDisabled;

// Group boxes first, so that they lie below the controls they frame.
constexpr DialogControl kTemplate[] = {
    {IDC_GROUP_SPEED, Group, "Speed Select", 14, 10, 370, 42},
    {IDC_GROUP_10M, Group, "10 Mbps Test", 14, 60, 370, 104},
    {IDC_GROUP_100M, Group, "100 Mbps Test", 14, 172, 370, 44},
    {IDC_GROUP_1000M, Group, "1000 Mbps Test", 14, 224, 370, 86},
    {IDC_GROUP_CALIBRATION, Group, "PHY Calibration", 398, 10, 380, 88},
    {IDC_RADIO_SPEED_10M, Radio, "10 Mbps", 28, 28, 80, 10, kRadioGroup},
    {IDC_RADIO_SPEED_100M, Radio, "100 Mbps", 140, 28, 80, 10},
    {IDC_RADIO_SPEED_1000M, Radio, "1000 Mbps", 252, 28, 80, 10},
    {IDC_RADIO_10M_HARMONIC, Radio, "Harmonic", 28, 78, 150, 10, kRadioGroup},
    {IDC_RADIO_10M_VOLTAGE, Radio, "Voltage", 28, 96, 150, 10},
    {IDC_RADIO_10M_LINK_PULSE, Radio, "Normal Link Pulse Only", 28, 114, 150, 10},
    {IDC_RADIO_10M_SINE, Radio, "5MHz Sine Wave", 200, 78, 150, 10},
    {IDC_RADIO_10M_NORMAL, Radio, "Normal", 200, 96, 150, 10},
    {IDC_BUTTON_10M_START, Button, "Start", 28, 138, 60, 14, kButton},
    {IDC_BUTTON_10M_STOP, Button, "Stop", 100, 138, 60, 14, kStopButton},
    {IDC_BUTTON_100M_START, Button, "Start", 28, 190, 60, 14, kButton},
    {IDC_BUTTON_100M_STOP, Button, "Stop", 100, 190, 60, 14, kStopButton},
    {IDC_RADIO_1000M_WAVEFORM, Radio, "Transmit Waveform", 28, 242, 150, 10, kRadioGroup},
    {IDC_RADIO_1000M_JITTER_MASTER, Radio, "Transmit Jitter (master)", 28, 260, 150, 10},
    {IDC_RADIO_1000M_JITTER_SLAVE, Radio, "Transmit Jitter (slave)", 200, 242, 150, 10},
    {IDC_RADIO_1000M_DISTORTION, Radio, "Transmit Distortion", 200, 260, 150, 10},
    {IDC_BUTTON_1000M_START, Button, "Start", 28, 284, 60, 14, kButton},
    {IDC_BUTTON_1000M_STOP, Button, "Stop", 100, 284, 60, 14, kStopButton},
    {IDC_STATIC_REG51, Static, "Register 0x51:", 412, 31, 62, 8},
    {IDC_EDIT_REG51, Edit, nullptr, 478, 28, 110, 14},
    {IDC_BUTTON_READ_REG51, Button, "Read", 600, 28, 60, 14, kButton},
    {IDC_BUTTON_WRITE_REG51, Button, "Write", 670, 28, 60, 14, kButton},
    {IDC_STATIC_REG57, Static, "Register 0x57:", 412, 53, 62, 8},
    {IDC_EDIT_REG57, Edit, nullptr, 478, 50, 110, 14},
    {IDC_BUTTON_READ_REG57, Button, "Read", 600, 50, 60, 14, kButton},
    {IDC_BUTTON_WRITE_REG57, Button, "Write", 670, 50, 60, 14, kButton},
    {IDC_BUTTON_ADVANCE, Button, "Advance", 670, 74, 60, 14, kButton},
    {IDC_EDIT_LOG, MultiLineEdit, nullptr, 398, 106, 380, 370},
};

} // namespace

// Only the parent, device and template size are set here; controls appear in BuildControls and get
// their state in InitData.
CDialogPHYTemplateTab::CDialogPHYTemplateTab(QWidget* parent, uint8_t deviceIndex)
    : CDialogBaseTab(parent, deviceIndex, kTemplateWidth, kTemplateHeight) {}

CDialogPHYTemplateTab::~CDialogPHYTemplateTab() = default;

void CDialogPHYTemplateTab::BuildControls() {
  BuildFromTemplate(kTemplate);
  for (const int id : kSpeedRadios) {
    // The lambda carries the radio's id because all three speed radios share one handler that
    // switches on it.
    connect(DlgItem<QRadioButton>(id), &QRadioButton::clicked, this, [this, id]() { OnBnClickedRadioSpeed(id); });
  }
  ConnectClicks<CDialogPHYTemplateTab>({
      {IDC_BUTTON_10M_START, &CDialogPHYTemplateTab::OnBnClickedButton10MStart},
      {IDC_BUTTON_100M_START, &CDialogPHYTemplateTab::OnBnClickedButton100MStart},
      {IDC_BUTTON_1000M_START, &CDialogPHYTemplateTab::OnBnClickedButton1000MStart},
      {IDC_BUTTON_10M_STOP, &CDialogPHYTemplateTab::OnBnClickedButton10MStop},
      {IDC_BUTTON_100M_STOP, &CDialogPHYTemplateTab::OnBnClickedButton100MStop},
      {IDC_BUTTON_1000M_STOP, &CDialogPHYTemplateTab::OnBnClickedButton1000MStop},
      {IDC_BUTTON_READ_REG51, &CDialogPHYTemplateTab::OnBnClickedButtonReadReg51},
      {IDC_BUTTON_READ_REG57, &CDialogPHYTemplateTab::OnBnClickedButtonReadReg57},
      {IDC_BUTTON_WRITE_REG51, &CDialogPHYTemplateTab::OnBnClickedButtonWriteReg51},
      {IDC_BUTTON_WRITE_REG57, &CDialogPHYTemplateTab::OnBnClickedButtonWriteReg57},
      {IDC_BUTTON_ADVANCE, &CDialogPHYTemplateTab::OnBnClickedButtonAdvance},
  });
}


// An id with no widget is skipped silently, so enabling loops never fail on a missing control.
void CDialogPHYTemplateTab::SetEnabled(int id, bool enable) {
  if (QWidget* widget = GetDlgItem(id)) {
    widget->setEnabled(enable);
  }
}

// Returns the first checked radio in the list's order, or 0 when none is checked or none exists; 0
// matches no radio id, which the mode lookups and FormatTestLog rely on.
int CDialogPHYTemplateTab::FirstChecked(std::initializer_list<int> ids) const {
  for (const int id : ids) {
    if (QRadioButton* button = DlgItem<QRadioButton>(id); button != nullptr && button->isChecked()) {
      return id;
    }
  }
  return 0;
}

void CDialogPHYTemplateTab::resizeEvent(QResizeEvent* event) {
  CDialogBaseTab::resizeEvent(event);
  // The resizer gets the new client size; it was given this page as owner in InitLayout.
  m_resizer.setClientSize(event->size().width(), event->size().height());
}

// ---- framework operations ----

BOOL CDialogPHYTemplateTab::UpdateLanguage() {
  // Only the buttons are translated; the radios keep their template captions, which FormatTestLog
  // puts into the log.
  const std::pair<int, UINT> texts[] = {
      {IDC_BUTTON_10M_START, IDS_START},   {IDC_BUTTON_100M_START, IDS_START},  {IDC_BUTTON_1000M_START, IDS_START},
      {IDC_BUTTON_10M_STOP, IDS_STOP},    {IDC_BUTTON_100M_STOP, IDS_STOP},   {IDC_BUTTON_1000M_STOP, IDS_STOP},
      {IDC_BUTTON_READ_REG51, IDS_READ},  {IDC_BUTTON_READ_REG57, IDS_READ},  {IDC_BUTTON_WRITE_REG51, IDS_WRITE},
      {IDC_BUTTON_WRITE_REG57, IDS_WRITE}, {IDC_BUTTON_ADVANCE, IDS_ADVANCE},
  };
  for (const auto& [id, stringId] : texts) {
    setControlTextById(GetDlgItem(id), stringId);
  }
  return TRUE;
}

BOOL CDialogPHYTemplateTab::CanExit() {
  // Leaving is refused with a warning for as long as a test has been started and not stopped.
  if (!m_bTesting) {
    return TRUE;
  }
  showMessageById(this, IDS_WARNING, IDS_STOP_TESTING_FIRST, MB_ICONWARNING);
  return FALSE;
}

BOOL CDialogPHYTemplateTab::InitData() {
  // InitLayout comes first so the resizer has its owner before any later resize; the register
  // reads come last and their failures are ignored, leaving an unreadable register's edit empty.
  InitLayout();
  InitSpeedSelection();
  InitTest10M();
  InitTest100M();
  InitTest1000M();
  InitRegisterEdits();
  return TRUE;
}

BOOL CDialogPHYTemplateTab::InitLayout() {
  m_resizer.setOwner(this);
  return TRUE;
}

BOOL CDialogPHYTemplateTab::InitSpeedSelection() {
  DlgItem<QRadioButton>(IDC_RADIO_SPEED_10M)->setChecked(true);
  // Enables only the 10M group's radios and Start; the other groups' Start buttons and every Stop
  // stay disabled.
  Select10MGroup();
  return TRUE;
}

BOOL CDialogPHYTemplateTab::InitTest10M() {
  DlgItem<QRadioButton>(IDC_RADIO_10M_HARMONIC)->setChecked(true);
  return TRUE;
}

BOOL CDialogPHYTemplateTab::InitTest100M() { return TRUE; }

BOOL CDialogPHYTemplateTab::InitTest1000M() {
  DlgItem<QRadioButton>(IDC_RADIO_1000M_WAVEFORM)->setChecked(true);
  return TRUE;
}

BOOL CDialogPHYTemplateTab::InitRegisterEdits() {
  centerEditTextVertically(DlgItem<QLineEdit>(IDC_EDIT_REG51));
  centerEditTextVertically(DlgItem<QLineEdit>(IDC_EDIT_REG57));
  // Results are ignored here: a missing PHY manager or failed read just leaves the edit as it was,
  // with no message box at start-up.
  ReadRegister51();
  ReadRegister57();
  return TRUE;
}

// ---- registers 0x51 and 0x57 ----

BOOL CDialogPHYTemplateTab::ReadRegister(uint32_t reg, int editId) {
  // Without a device interface or PHY manager the read fails and the edit keeps its old text.
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  if (phy == nullptr) {
    return FALSE;
  }
  uint32_t value = 0;
  if (phy->readExtReg(reg, &value) != RESULT_OK) {
    return FALSE;
  }
  wchar_t text[16];
  // At least four hex digits with a 0x prefix, e.g. 418 shows as 0x01A2; larger values take more
  // digits, and the widest fits the 16-character buffer.
  std::swprintf(text, 16, L"0x%04X", value);
  DlgItem<QLineEdit>(editId)->setText(QString::fromWCharArray(text));
  return TRUE;
}

BOOL CDialogPHYTemplateTab::ReadRegister51() { return ReadRegister(PHY_EXT_TEMPLATE_MAIN, IDC_EDIT_REG51); }

BOOL CDialogPHYTemplateTab::ReadRegister57() { return ReadRegister(PHY_EXT_TEMPLATE_SPEED, IDC_EDIT_REG57); }

void CDialogPHYTemplateTab::ReadRegisterClicked(BOOL (CDialogPHYTemplateTab::*read)()) {
  // Both Read buttons share this so a failed read gives the same error box; the edit keeps its
  // previous text on failure.
  if (!(this->*read)()) {
    showMessageById(this, IDS_ERROR, IDS_READ_PHY_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateTab::OnBnClickedButtonReadReg51() { ReadRegisterClicked(&CDialogPHYTemplateTab::ReadRegister51); }

void CDialogPHYTemplateTab::OnBnClickedButtonReadReg57() { ReadRegisterClicked(&CDialogPHYTemplateTab::ReadRegister57); }

void CDialogPHYTemplateTab::WriteRegisterClicked(uint32_t reg, int editId) {
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  if (phy == nullptr) {
    // Unlike the read path, a missing PHY manager on write is reported to the user.
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  const std::wstring text = DlgItem<QLineEdit>(editId)->text().toStdWString();
  if (text.empty()) {
    // An empty edit is only a warning, while text that does not parse is an error; neither reaches
    // the PHY.
    showMessageById(this, IDS_WARNING, IDS_INVALID_DATA_FORMAT, MB_ICONWARNING);
    return;
  }
  // Read whole: a typo must not reach the transmit template as some other value.
  uint32_t value = 0;
  if (!parseHexWord(text, value)) {
    showMessageById(this, IDS_ERROR, IDS_INVALID_DATA_FORMAT, MB_ICONERROR);
    return;
  }
  // The register is written only after the whole text parsed, and the outcome is always reported
  // in a message box.
  if (phy->writeExtReg(reg, value) == RESULT_OK) {
    showMessageById(this, IDS_SUCCESS, IDS_WRITE_PHY_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_WRITE_PHY_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateTab::OnBnClickedButtonWriteReg51() { WriteRegisterClicked(PHY_EXT_TEMPLATE_MAIN, IDC_EDIT_REG51); }

void CDialogPHYTemplateTab::OnBnClickedButtonWriteReg57() { WriteRegisterClicked(PHY_EXT_TEMPLATE_SPEED, IDC_EDIT_REG57); }

// ---- selections ----

int CDialogPHYTemplateTab::GetSelectedSpeedId() {
  return FirstChecked({IDC_RADIO_SPEED_10M, IDC_RADIO_SPEED_100M, IDC_RADIO_SPEED_1000M});
}

int CDialogPHYTemplateTab::GetSelected10MTestId() {
  return FirstChecked({IDC_RADIO_10M_HARMONIC, IDC_RADIO_10M_VOLTAGE, IDC_RADIO_10M_LINK_PULSE, IDC_RADIO_10M_SINE,
                       IDC_RADIO_10M_NORMAL});
}

int CDialogPHYTemplateTab::GetSelected1000MTestId() {
  return FirstChecked({IDC_RADIO_1000M_WAVEFORM, IDC_RADIO_1000M_JITTER_MASTER, IDC_RADIO_1000M_JITTER_SLAVE,
                       IDC_RADIO_1000M_DISTORTION});
}

uint32_t CDialogPHYTemplateTab::Get10MTestMode() {
  const int id = GetSelected10MTestId();
  // The mode is the 1-based position of the checked radio, e.g. Voltage matches k10MRadios[1] at
  // mode 2; no checked radio gives 0 from FirstChecked, matches nothing and falls through to
  // kNoTestMode.
  for (uint32_t mode = 1; mode <= std::size(k10MRadios); ++mode) {
    if (k10MRadios[mode - 1] == id) {
      return mode;
    }
  }
  return kNoTestMode;
}

uint32_t CDialogPHYTemplateTab::Get1000MTestMode() {
  const int id = GetSelected1000MTestId();
  // Same lookup over the 1000M radios, e.g. Transmit Distortion gives 4.
  for (uint32_t mode = 1; mode <= std::size(k1000MRadios); ++mode) {
    if (k1000MRadios[mode - 1] == id) {
      return mode;
    }
  }
  return kNoTestMode;
}

// ---- control states ----

void CDialogPHYTemplateTab::OnTestStarted() {
  // The flag is set first so CanExit refuses from now on; the start log line uses the current
  // radio selections.
  m_bTesting = true;
  LogTestEvent(TEST_EVENT_START);
  EnableSpeedRadios(FALSE);
  EnableRegisterGroup(FALSE);
}

void CDialogPHYTemplateTab::StopWorkers() {
  // Does nothing when no test is running; otherwise it stops the PHY test and restores the page's
  // controls as a Stop click would, but shows no message.
  if (m_bTesting) {
    StopTest();
    OnTestStopped();
  }
}

void CDialogPHYTemplateTab::OnTestStopped() {
  LogTestEvent(TEST_EVENT_STOP);
  EnableSpeedRadios(TRUE);
  EnableRegisterGroup(TRUE);
  // The flag is cleared last, after the log line and the controls are back.
  m_bTesting = false;
}

// Exactly one speed group is enabled at a time; the Enable helpers also disable every Stop button.
BOOL CDialogPHYTemplateTab::Select10MGroup() {
  Enable10MGroup(TRUE);
  Enable100MGroup(FALSE);
  Enable1000MGroup(FALSE);
  return TRUE;
}

BOOL CDialogPHYTemplateTab::Select100MGroup() {
  Enable10MGroup(FALSE);
  Enable100MGroup(TRUE);
  Enable1000MGroup(FALSE);
  return TRUE;
}

BOOL CDialogPHYTemplateTab::Select1000MGroup() {
  Enable10MGroup(FALSE);
  Enable100MGroup(FALSE);
  Enable1000MGroup(TRUE);
  return TRUE;
}

void CDialogPHYTemplateTab::EnableSpeedRadios(BOOL enable) {
  for (const int id : kSpeedRadios) {
    SetEnabled(id, enable);
  }
}

void CDialogPHYTemplateTab::Enable10MGroup(BOOL enable) {
  for (const int id : k10MRadios) {
    SetEnabled(id, enable);
  }
  SetEnabled(IDC_BUTTON_10M_START, enable);
  // Stop is disabled whatever enable is, so each group change or restore leaves Stop off until the
  // next successful start.
  SetEnabled(IDC_BUTTON_10M_STOP, false);
}

void CDialogPHYTemplateTab::Enable100MGroup(BOOL enable) {
  SetEnabled(IDC_BUTTON_100M_START, enable);
  SetEnabled(IDC_BUTTON_100M_STOP, false);
}

void CDialogPHYTemplateTab::Enable1000MGroup(BOOL enable) {
  for (const int id : k1000MRadios) {
    SetEnabled(id, enable);
  }
  SetEnabled(IDC_BUTTON_1000M_START, enable);
  SetEnabled(IDC_BUTTON_1000M_STOP, false);
}

void CDialogPHYTemplateTab::EnableRegisterGroup(BOOL enable) {
  // Advance is not in this list, so it stays usable during a test.
  for (const int id : {IDC_EDIT_REG51, IDC_EDIT_REG57, IDC_BUTTON_READ_REG51, IDC_BUTTON_WRITE_REG51,
                       IDC_BUTTON_READ_REG57, IDC_BUTTON_WRITE_REG57}) {
    SetEnabled(id, enable);
  }
}

void CDialogPHYTemplateTab::ShowCalibrationGroup(BOOL show) {
  // Hides or shows the calibration frame with its labels, edits and Read/Write buttons; Advance
  // and the log are left as they are.
  for (const int id : {IDC_GROUP_CALIBRATION, IDC_STATIC_REG51, IDC_STATIC_REG57, IDC_EDIT_REG51, IDC_EDIT_REG57,
                       IDC_BUTTON_READ_REG51, IDC_BUTTON_WRITE_REG51, IDC_BUTTON_READ_REG57, IDC_BUTTON_WRITE_REG57}) {
    if (QWidget* widget = GetDlgItem(id)) {
      widget->setVisible(show != FALSE);
    }
  }
}

void CDialogPHYTemplateTab::OnBnClickedRadioSpeed(int id) {
  // Unknown ids change nothing; the radios are disabled during a test, so a group cannot be
  // switched mid-test.
  switch (id) {
    case IDC_RADIO_SPEED_10M:
      Select10MGroup();
      break;
    case IDC_RADIO_SPEED_100M:
      Select100MGroup();
      break;
    case IDC_RADIO_SPEED_1000M:
      Select1000MGroup();
      break;
    default:
      break;
  }
}

// ---- test modes ----

int32_t CDialogPHYTemplateTab::GetTestParts(KoraDriverInterface_Win** driver, OstrelManager** phy) {
  // The codes -1, -2 and -3 name which part is missing; the outputs are set as it goes, so on -3
  // the driver is already filled in. Callers show these as a plain failure.
  if (m_pKoraDeviceInterface == nullptr) {
    return -1;
  }
  if ((*driver = m_pKoraDeviceInterface->getDriverInterface()) == nullptr) {
    return -2;
  }
  if ((*phy = m_pKoraDeviceInterface->getOstrelManager()) == nullptr) {
    return -3;
  }
  return 0;
}

int32_t CDialogPHYTemplateTab::LeaveTestMode(KoraDriverInterface_Win* driver, OstrelManager* phy) {
  // The driver is returned to normal mode only after the PHY restarted; a failed restart is
  // returned as is and the driver is left untouched.
  const ResultCode status = phy->restartPhy();
  if (status != RESULT_OK) {
    return status;
  }
  return driver->setDriverNormalMode(1);
}

template <typename StartPhy>
int32_t CDialogPHYTemplateTab::StartTest(StartPhy startPhy) {
  KoraDriverInterface_Win* driver = nullptr;
  OstrelManager* phy = nullptr;
  int32_t status = GetTestParts(&driver, &phy);
  if (status != 0) {
    return status;
  }
  // The lock object stays in m_testLock for the whole test, holding the controller for this page
  // until StopTest or a failed start resets it.
  m_testLock = std::make_unique<KoraTestLock>(m_pKoraDeviceInterface->testLockName());
  if (!m_testLock->held()) {
    const KoraTestLock::State state = m_testLock->state();
    // The error code is captured before the lock object is destroyed so the message reports the
    // failed acquisition.
    m_testLockError = GetLastError();
    m_testLock.reset();
    // A busy lock and a failed lock get their own codes, which StartClicked turns into dedicated
    // messages; any other state is a generic error.
    return state == KoraTestLock::State::Busy     ? kControllerBusy
           : state == KoraTestLock::State::Failed ? kTestLockFailed
                                                  : RESULT_ERROR;
  }
  // The driver must leave normal mode before the PHY is put into a test mode; if that fails, the
  // lock is released and nothing else was changed.
  if ((status = driver->setDriverNormalMode(0)) != RESULT_OK) {
    m_testLock.reset();
    return status;
  }
  if ((status = startPhy(phy)) != RESULT_OK) {
    // The driver left normal mode for a test that did not start: hand the PHY
    // back to it the way Stop does, or it would stay out of normal mode with
    // no Stop to press. The start's own failure is what the user sees.
    LeaveTestMode(driver, phy);
    m_testLock.reset();
  }
  return status;
}

int32_t CDialogPHYTemplateTab::Start10MTest() {
  // The mode is read from the radios inside the lambda, after the lock and driver switch
  // succeeded; with no radio checked it would pass kNoTestMode.
  return StartTest([this](OstrelManager* phy) { return phy->startTestMode10M(Get10MTestMode()); });
}

int32_t CDialogPHYTemplateTab::Start100MTest() {
  return StartTest([](OstrelManager* phy) { return phy->startTestMode100M(); });
}

int32_t CDialogPHYTemplateTab::Start1000MTest() {
  return StartTest([this](OstrelManager* phy) { return phy->startTestMode1000M(Get1000MTestMode()); });
}

// Returns 0, so the 100M start goes ahead unchanged.
int32_t CDialogPHYTemplateTab::Before100MTestStart() { return 0; }

// Returns 0; its result is not checked by the 100M stop anyway.
int32_t CDialogPHYTemplateTab::Before100MTestStop() { return 0; }

int32_t CDialogPHYTemplateTab::StopTest() {
  KoraDriverInterface_Win* driver = nullptr;
  OstrelManager* phy = nullptr;
  int32_t status = GetTestParts(&driver, &phy);
  // With a missing part the PHY is not touched and the negative code is returned, yet the lock is
  // still released below.
  if (status == 0) {
    status = LeaveTestMode(driver, phy);
  }
  // Whatever the stop gave, the page is idle: another test may try now.
  m_testLock.reset();
  return status;
}

void CDialogPHYTemplateTab::StartClicked(int32_t status, void (CDialogPHYTemplateTab::*enableGroup)(BOOL), int stopId) {
  // Any non-zero status means the test did not start; controls and m_bTesting stay as they were.
  if (status != 0) {
    const std::wstring text = FormatTestLog(TEST_EVENT_FAILED);
    AppendLog(text);
    if (status == kControllerBusy) {
      showMessageWithCaptionId(this, IDS_ERROR, TestLockText::busy(m_strDeviceName), MB_ICONERROR);
    } else if (status == kTestLockFailed) {
      showMessageWithCaptionId(this, IDS_ERROR, TestLockText::failed(m_strDeviceName, m_testLockError), MB_ICONERROR);
    } else {
      // Other failures show the same line just written to the log, e.g. "Failed to test 10 Mbps
      // Harmonic".
      showMessageWithCaptionId(this, IDS_ERROR, text, MB_ICONERROR);
    }
    return;
  }
  (this->*enableGroup)(FALSE);
  SetEnabled(stopId, true);
  OnTestStarted();
}

void CDialogPHYTemplateTab::StopClicked(int32_t status, void (CDialogPHYTemplateTab::*enableGroup)(BOOL)) {
  (this->*enableGroup)(TRUE);
  OnTestStopped();
  // The page is idle again either way; a PHY that may still be in a test mode
  // is worth telling the user about.
  if (status != 0) {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateTab::OnBnClickedButton10MStart() {
  StartClicked(Start10MTest(), &CDialogPHYTemplateTab::Enable10MGroup, IDC_BUTTON_10M_STOP);
}

void CDialogPHYTemplateTab::OnBnClickedButton100MStart() {
  int32_t status = Before100MTestStart();
  if (status == 0) {
    // A non-zero pre-start status skips the start and is shown as a failed start.
    status = Start100MTest();
  }
  StartClicked(status, &CDialogPHYTemplateTab::Enable100MGroup, IDC_BUTTON_100M_STOP);
}

void CDialogPHYTemplateTab::OnBnClickedButton1000MStart() {
  StartClicked(Start1000MTest(), &CDialogPHYTemplateTab::Enable1000MGroup, IDC_BUTTON_1000M_STOP);
}

void CDialogPHYTemplateTab::OnBnClickedButton10MStop() { StopClicked(StopTest(), &CDialogPHYTemplateTab::Enable10MGroup); }

void CDialogPHYTemplateTab::OnBnClickedButton100MStop() {
  // Its result is ignored: the stop always goes ahead.
  Before100MTestStop();
  StopClicked(StopTest(), &CDialogPHYTemplateTab::Enable100MGroup);
}

void CDialogPHYTemplateTab::OnBnClickedButton1000MStop() {
  StopClicked(StopTest(), &CDialogPHYTemplateTab::Enable1000MGroup);
}

// ---- log ----

std::wstring CDialogPHYTemplateTab::FormatTestLog(int code) {
  // An unknown code returns an empty line without reading any radio.
  const wchar_t* format = nullptr;
  switch (code) {
    case TEST_EVENT_START:
      format = L"Start test ";
      break;
    case TEST_EVENT_STOP:
      format = L"Stop test ";
      break;
    case TEST_EVENT_FAILED:
      format = L"Failed to test ";
      break;
    default:
      return {};
  }
  // The captions are the radios' template texts, never translated, so a log
  // reads the same in every language.
  auto caption = [this](int id) { return id != 0 ? DlgItem<QRadioButton>(id)->text().toStdWString() : std::wstring(); };
  std::wstring speed;
  std::wstring test;
  switch (GetSelectedSpeedId()) {
    case IDC_RADIO_SPEED_10M:
      speed = caption(IDC_RADIO_SPEED_10M);
      test = caption(GetSelected10MTestId());
      break;
    case IDC_RADIO_SPEED_100M:
      speed = caption(IDC_RADIO_SPEED_100M);
      break;
    case IDC_RADIO_SPEED_1000M:
      speed = caption(IDC_RADIO_SPEED_1000M);
      test = caption(GetSelected1000MTestId());
      break;
    default:
      break;
  }
  // E.g. a 1000 Mbps start with Transmit Jitter (master) gives "Start test 1000 Mbps Transmit
  // Jitter (master)"; a 100 Mbps start has no test caption and ends with a space.
  return format + speed + L" " + test;
}

void CDialogPHYTemplateTab::LogTestEvent(int code) { AppendLog(FormatTestLog(code)); }

void CDialogPHYTemplateTab::AppendLog(const std::wstring& text) {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  wchar_t stamp[64];
  // The stamp reads "[year-month-day hour:minute:second] " with zero-padded fields and a trailing
  // space before the text.
  std::swprintf(stamp, 64, L"[%4d-%02d-%02d %02d:%02d:%02d] ", date.year(), date.month(), date.day(), time.hour(),
                time.minute(), time.second());
  auto* log = DlgItem<QPlainTextEdit>(IDC_EDIT_LOG);
  // Without the log control the line is dropped.
  if (log == nullptr) {
    return;
  }
  // The whole text is set anew, one line break between lines and none after
  // the last, as the user may also have typed into the log.
  QString whole = log->toPlainText();
  if (!whole.isEmpty()) {
    whole += QLatin1Char('\n');
  }
  whole += QString::fromWCharArray(stamp) + QString::fromStdWString(text);
  log->setPlainText(whole);
}

// ---- calibration ----

void CDialogPHYTemplateTab::RunCalibrationDialog() {
  // The dialog is modal on the same device index, and exec blocks until it closes.
  CDialogPHYTemplateCalibration dialog(m_nDeviceIndex);
  dialog.Create();
  dialog.exec();
}

void CDialogPHYTemplateTab::OnBnClickedButtonAdvance() {
  RunCalibrationDialog();
  // Both registers are read again after the dialog closes so the edits show what the PHY holds
  // after anything the dialog wrote; failures are silent as at start-up.
  ReadRegister51();
  ReadRegister57();
}
