#include "CDialogLEDControl.h"

#include "BurnRefusalText.h"
#include "ControllerConfigFile.h"
#include "DeviceCatalog.h"
#include "FileDialogService.h"
#include "KoraDeviceInterface.h"
#include "KoraLEDManager.h"
#include "KoraUtility.h"
#include "LedConfigSection.h"
#include "StringTable.h"
#include "UiHelpers.h"
#include "qz/crtnumbers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cwchar>

namespace {

constexpr int kTemplateWidth = 798;
constexpr int kTemplateHeight = 484;
constexpr DWORD kRebindPauseMs = 1000;

// One power state's column of the template: its group box, then per register
// (0xA00B to 0xA00F) the edit's id and top and the label's id.
struct GroupLayout {
  int groupId;
  const char* groupText;
  int x, y, cx, cy;
  int editX;
  int editIds[LED_REGISTERS_PER_GROUP];
  int editTops[LED_REGISTERS_PER_GROUP];
  int labelIds[LED_REGISTERS_PER_GROUP];
};

using enum CDialogLEDControl::ControlId;

// In LedConfig order: S0, S3, S5, Disable.
constexpr GroupLayout kGroups[LED_GROUP_COUNT] = {
    {IDC_GROUP_S0, "S0 / BIOS", 48, 68, 173, 160, 132,
     {IDC_EDIT_S0_A00B, IDC_EDIT_S0_A00C, IDC_EDIT_S0_A00D, IDC_EDIT_S0_A00E, IDC_EDIT_S0_A00F},
     {98, 122, 145, 169, 191},
     {IDC_STATIC_S0_A00B, IDC_STATIC_S0_A00C, IDC_STATIC_S0_A00D, IDC_STATIC_S0_A00E, IDC_STATIC_S0_A00F}},
    {IDC_GROUP_S3, "S3 / S4 / S5 (fastboot on)", 300, 69, 178, 160, 390,
     {IDC_EDIT_S3_A00B, IDC_EDIT_S3_A00C, IDC_EDIT_S3_A00D, IDC_EDIT_S3_A00E, IDC_EDIT_S3_A00F},
     {98, 122, 146, 170, 191},
     {IDC_STATIC_S3_A00B, IDC_STATIC_S3_A00C, IDC_STATIC_S3_A00D, IDC_STATIC_S3_A00E, IDC_STATIC_S3_A00F}},
    {IDC_GROUP_S5, "S5 (fastboot off)", 553, 68, 180, 160, 645,
     {IDC_EDIT_S5_A00B, IDC_EDIT_S5_A00C, IDC_EDIT_S5_A00D, IDC_EDIT_S5_A00E, IDC_EDIT_S5_A00F},
     {97, 121, 145, 169, 191},
     {IDC_STATIC_S5_A00B, IDC_STATIC_S5_A00C, IDC_STATIC_S5_A00D, IDC_STATIC_S5_A00E, IDC_STATIC_S5_A00F}},
    {IDC_GROUP_DISABLE, "Disable", 613, 305, 146, 160, 671,
     {IDC_EDIT_DISABLE_A00B, IDC_EDIT_DISABLE_A00C, IDC_EDIT_DISABLE_A00D, IDC_EDIT_DISABLE_A00E,
      IDC_EDIT_DISABLE_A00F},
     {335, 359, 382, 406, 428},
     {IDC_STATIC_DISABLE_A00B, IDC_STATIC_DISABLE_A00C, IDC_STATIC_DISABLE_A00D, IDC_STATIC_DISABLE_A00E,
      IDC_STATIC_DISABLE_A00F}},
};
constexpr int kEditWidth = 61;
constexpr int kEditHeight = 14;

constexpr const char* kPowerStateLabels[LED_REGISTERS_PER_GROUP] = {"0xA00B:", "(LED0)  0xA00C:", "(LED1)  0xA00D:",
                                                                    "(LED2)  0xA00E:", "0xA00F:"};
constexpr const char* kDisableLabels[LED_REGISTERS_PER_GROUP] = {"0xA00B:", "0xA00C:", "0xA00D:", "0xA00E:",
                                                                 "0xA00F:"};

// The page's template: the setting group and the power states' groups first,
// so that they lie below the fields they frame; then each power state's
// register rows, a right-aligned label left of its edit; then the buttons.
constexpr auto kTemplate = [] {
  using enum ControlKind;
  std::array<DialogControl, 1 + LED_GROUP_COUNT * (1 + 2 * LED_REGISTERS_PER_GROUP) + 6> controls{};
  size_t next = 0;
  const auto add = [&](const DialogControl& control) { controls[next++] = control; };
  add({IDC_GROUP_LED_SETTING, Group, "LED Setting", 19, 46, 746, 210});
  for (const GroupLayout& layout : kGroups) {
    add({layout.groupId, Group, layout.groupText, layout.x, layout.y, layout.cx, layout.cy});
  }
  for (int g = 0; g < LED_GROUP_COUNT; ++g) {
    const GroupLayout& layout = kGroups[g];
    const char* const* labels = g == LED_POWER_DISABLE ? kDisableLabels : kPowerStateLabels;
    const int labelX = layout.x + 6;
    for (int r = 0; r < LED_REGISTERS_PER_GROUP; ++r) {
      add({layout.labelIds[r], Static, labels[r], labelX, layout.editTops[r] + 3, layout.editX - labelX - 4, 8,
           kRightAligned});
      add({layout.editIds[r], Edit, nullptr, layout.editX, layout.editTops[r], kEditWidth, kEditHeight});
    }
  }
  // Import and Export on the setting group's caption line, inside the group.
  add({IDC_BUTTON_IMPORT, Button, "Import", 76, 46, 39, 14, kNoAutoDefault});
  add({IDC_BUTTON_EXPORT, Button, "Export", 121, 46, 39, 15, kNoAutoDefault});
  // Cancel Simulate is wider than its neighbours, for its longer English text
  // with the margin every button keeps; the status line ends before it.
  add({IDC_BUTTON_CANCEL_SIMULATE, Button, "Simulate", 574, 279, 68, 14, kNoAutoDefault});
  add({IDC_BUTTON_SIMULATE, Button, "Simulate", 654, 279, 50, 14, kNoAutoDefault});
  add({IDC_BUTTON_APPLY, Button, "Apply", 715, 279, 50, 14, kNoAutoDefault});
  add({IDC_STATIC_STATUS, Static, nullptr, 24, 283, 544, 8});
  return next == controls.size() ? controls : throw "the template's size is wrong";
}();

// An edit field's text as the 16-bit value the file and the register hold:
// what Import reads back, never a cut, wrapped or empty value.
bool fieldValue(const QLineEdit* edit, uint32_t& value) {
  const std::wstring text = edit->text().toStdWString();
  return LedConfigSection::parseValue(text, value);
}

// The text of string `formatId` with a section or key name in it.
std::wstring withName(UINT formatId, const std::wstring& name) {
  return StringTable::format(formatId, name.c_str());
}

// The name of a section or key that a file gives twice, in its text.
std::wstring nameGivenTwiceText(const std::wstring& name) { return withName(IDS_NAME_GIVEN_TWICE, name); }

// "%s (%s), %s": the eFuse warning, the remaining writes and the question.
std::wstring burnQuestion(unsigned remaining) {
  return StringTable::load(IDS_CONSUMES_EFUSE_SPACE) + L" (" + StringTable::format(IDS_REMAINING_WRITES, remaining) +
         L"), " + StringTable::load(IDS_SURE_TO_CONTINUE);
}

} // namespace

CDialogLEDControl::CDialogLEDControl(QWidget* parent, uint8_t deviceIndex)
    : CDialogBaseTab(parent, deviceIndex, kTemplateWidth, kTemplateHeight) {}

CDialogLEDControl::~CDialogLEDControl() { WaitForWorkers(); }

LedConfig CDialogLEDControl::defaultValues() { return LED_DRIVER_DEFAULTS; }

void CDialogLEDControl::BuildControls() {
  BuildFromTemplate(kTemplate);
  m_groupDisable = DlgItem<QGroupBox>(IDC_GROUP_DISABLE);
  m_disableColumn.push_back(m_groupDisable);
  for (int g = 0; g < LED_GROUP_COUNT; ++g) {
    for (int r = 0; r < LED_REGISTERS_PER_GROUP; ++r) {
      const int id = kGroups[g].editIds[r];
      auto* edit = DlgItem<QLineEdit>(id);
      m_edits.push_back(edit);
      connect(edit, &QLineEdit::textChanged, this, [this, id]() { OnEnChangeEditLedValue(id); });
      if (g == LED_POWER_DISABLE) {
        m_disableColumn.push_back(GetDlgItem(kGroups[g].labelIds[r]));
        m_disableColumn.push_back(edit);
      }
    }
  }
  m_btnCancelSimulate = DlgItem<QPushButton>(IDC_BUTTON_CANCEL_SIMULATE);
  m_staticStatus = DlgItem<QLabel>(IDC_STATIC_STATUS);
  ConnectClicks<CDialogLEDControl>({
      {IDC_BUTTON_SIMULATE, &CDialogLEDControl::OnBnClickedButtonLedControlSimulate},
      {IDC_BUTTON_CANCEL_SIMULATE, &CDialogLEDControl::OnBnClickedButtonLedControlCancelSimulate},
      {IDC_BUTTON_EXPORT, &CDialogLEDControl::OnBnClickedButtonLedControlExport},
      {IDC_BUTTON_IMPORT, &CDialogLEDControl::OnBnClickedButtonLedControlImport},
      {IDC_BUTTON_APPLY, &CDialogLEDControl::OnBnClickedButtonLedControlApply},
  });
}


void CDialogLEDControl::InitToolTip() { CDialogBaseTab::InitToolTip(); }

BOOL CDialogLEDControl::InitData() {
  m_simulationFile = LedSimulationFile();
  UpdateCancelSimulateButton();
  InitLedValues();
  if (const LedConfigFile::ReadResult read = LoadConfigFile(nullptr);
      read == LedConfigFile::ReadResult::Invalid || read == LedConfigFile::ReadResult::Repeated) {
    ShowValues();  // an unusable simulation file leaves the defaults
  }
  HideDisableColumn();
  ShowLedState(GetLedState());
  return TRUE;
}

BOOL CDialogLEDControl::UpdateLanguage() {
  const std::pair<int, UINT> texts[] = {
      {IDC_GROUP_LED_SETTING, IDS_LED_SETTING},
      {IDC_BUTTON_SIMULATE, IDS_SIMULATE},
      {IDC_BUTTON_CANCEL_SIMULATE, IDS_CANCEL_SIMULATE},
      {IDC_BUTTON_EXPORT, IDS_EXPORT},
      {IDC_BUTTON_IMPORT, IDS_IMPORT},
      {IDC_BUTTON_APPLY, IDS_APPLY},
  };
  for (const auto& [id, stringId] : texts) {
    setControlTextById(GetDlgItem(id), stringId);
  }
  return TRUE;
}

BOOL CDialogLEDControl::CanExit() {
  if (!m_bDirty) {
    return TRUE;
  }
  return showMessageById(this, IDS_WARNING, IDS_UNSAVED_EXIT, MB_ICONWARNING | MB_YESNO) == IDYES ? TRUE : FALSE;
}

void CDialogLEDControl::InitLedValues() {
  m_bindings.clear();
  m_values = defaultValues();
  for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
    m_bindings.push_back({LedConfigSection::keyName(i), &m_values.values[i], m_edits[static_cast<size_t>(i)]});
  }
}

void CDialogLEDControl::UpdateCancelSimulateButton() {
  m_btnCancelSimulate->setVisible(GetLedState() == LED_STATE_SIMULATING);
}

void CDialogLEDControl::HideDisableColumn() {
  // The Disable values stay in the block: read, written and burned like the others.
  for (QWidget* widget : m_disableColumn) {
    widget->hide();
  }
}

LedConfigFile::ReadResult CDialogLEDControl::LoadConfigFile(const std::wstring* path) {
  const LedConfigFile::ReadResult result = ReadConfigFile(path != nullptr ? *path : m_simulationFile.path());
  if (result == LedConfigFile::ReadResult::Invalid || result == LedConfigFile::ReadResult::Repeated) {
    return result;
  }
  // A missing file leaves the values as they were and still refreshes the fields.
  ShowValues();
  m_bDirty = false;
  return result;
}

LedConfigFile::ReadResult CDialogLEDControl::ReadConfigFile(const std::wstring& path) {
  LedConfig read = m_values;
  const LedConfigFile::ReadResult result = LedConfigFile::read(path, read, &m_fileProblem);
  if (result == LedConfigFile::ReadResult::Read) {
    for (size_t i = 0; i < m_bindings.size(); ++i) {
      *m_bindings[i].value = read.values[i];
    }
  }
  return result;
}

void CDialogLEDControl::ShowValues() {
  for (const LedRegisterBinding& binding : m_bindings) {
    binding.edit->setText(QString::fromStdWString(LedConfigSection::valueText(*binding.value)));
  }
}

BOOL CDialogLEDControl::UpdateValuesFromEdits() {
  LedConfig read;
  for (size_t i = 0; i < m_bindings.size(); ++i) {
    if (!fieldValue(m_bindings[i].edit, read.values[i])) {
      return FALSE;
    }
  }
  for (size_t i = 0; i < m_bindings.size(); ++i) {
    *m_bindings[i].value = read.values[i];
  }
  return TRUE;
}

bool CDialogLEDControl::TakeValuesFromEdits() {
  if (UpdateValuesFromEdits()) {
    return true;
  }
  // The first field that holds no value is named, as an imported file's key
  // is: before a burn question, the user learns what to mend, not only that
  // something is wrong.
  for (const LedRegisterBinding& binding : m_bindings) {
    const LedConfigSection::Status fault = LedConfigSection::valueFault(binding.edit->text().toStdWString());
    if (fault != LedConfigSection::Status::Read) {
      ShowFileProblem({fault, binding.key});
      break;
    }
  }
  return false;
}

BOOL CDialogLEDControl::WriteConfigFile(const std::wstring& path, const LedConfig& values) {
  return LedConfigFile::write(path, values) ? TRUE : FALSE;
}

void CDialogLEDControl::OnEnChangeEditLedValue(int controlId) {
  for (const LedRegisterBinding& binding : m_bindings) {
    if (binding.edit == GetDlgItem(controlId)) {
      if (qz::crtWcstoul(binding.edit->text().toStdWString(), 16) != *binding.value) {
        m_bDirty = true;
      }
      return;
    }
  }
}

void CDialogLEDControl::EnableControls(BOOL enable) {
  for (QLineEdit* edit : m_edits) {
    edit->setEnabled(enable != FALSE);
  }
  for (int id : {IDC_BUTTON_SIMULATE, IDC_BUTTON_CANCEL_SIMULATE, IDC_BUTTON_IMPORT, IDC_BUTTON_EXPORT,
                 IDC_BUTTON_APPLY}) {
    DlgItem<QPushButton>(id)->setEnabled(enable != FALSE);
  }
}

uint32_t CDialogLEDControl::GetLedState() {
  KoraLEDManager* led = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getLEDManager() : nullptr;
  uint8_t mode = 0;
  if (led == nullptr || led->getLedMode(&mode) != RESULT_OK) {
    return LED_STATE_UNKNOWN;
  }
  if (mode != LED_MODE_CUSTOM) {
    return LED_STATE_NOT_CUSTOM;
  }
  return m_simulationFile.exists() ? LED_STATE_SIMULATING : LED_STATE_CONFIGURED;
}

void CDialogLEDControl::ShowLedState(uint32_t state) {
  UINT textId = 0;
  switch (state) {
  case LED_STATE_SIMULATING:
    textId = IDS_LED_SIMULATING;
    break;
  case LED_STATE_CONFIGURED:
    textId = IDS_LED_CONFIGURING;
    break;
  case LED_STATE_RESTARTING:
    textId = IDS_RESTARTING_DEVICE;
    break;
  default:
    break;
  }
  m_staticStatus->setText(textId != 0 ? loadText(textId) : QString());
}

// Simulate and Cancel Simulate: the GUI thread disables the page and shows the
// restarting state, the worker does the file and device work, and its result
// comes back to the GUI thread, which shows it and enables the page again.
void CDialogLEDControl::BeginWorker() {
  EnableControls(FALSE);
  ShowLedState(LED_STATE_RESTARTING);
}

bool CDialogLEDControl::StartPageWorker(std::function<uint32_t()> work, void (CDialogLEDControl::*done)(uint32_t)) {
  BeginWorker();
  const bool started = StartWorker([this, work = std::move(work), done]() {
    const uint32_t result = work();
    PostToPage([this, done, result]() { (this->*done)(result); });
  });
  if (!started) {
    EnableControls(TRUE);
    ShowLedState(GetLedState());
    showMessageById(this, IDS_ERROR, IDS_CREATE_THREAD_FAILED, MB_ICONERROR);
  }
  return started;
}

void CDialogLEDControl::OnBnClickedButtonLedControlSimulate() {
  if (!TakeValuesFromEdits() || m_pKoraDeviceInterface == nullptr) {
    return;
  }
  const LedConfig values = m_values;
  StartPageWorker([this, values]() { return Simulate(values); }, &CDialogLEDControl::OnSimulateDone);
}

void CDialogLEDControl::OnBnClickedButtonLedControlCancelSimulate() {
  StartPageWorker([this]() { return CancelSimulate(); }, &CDialogLEDControl::OnCancelSimulateDone);
}

// The new file takes effect at the controller's next start, whoever restarts
// it: a Simulate that fails before its own restart puts back the file it
// found (or none), so that nothing of it takes effect. A failed restart leaves
// the file and the LED mode as they are: the controller may have started with it.
uint32_t CDialogLEDControl::Simulate(const LedConfig& values) {
  if (m_pKoraDeviceInterface == nullptr) {
    return SIMULATE_NO_DEVICE;
  }
  uint32_t result = SIMULATE_DONE;
  const LedSimulationFile::StageResult staged = m_simulationFile.stage(
      [&](const std::wstring& path) { return WriteConfigFile(path, values) != FALSE; },
      [&]() {
        result = SetModeAndRestart();
        return result == SIMULATE_DONE || result == SIMULATE_RESTART_FAILED;
      });
  return staged == LedSimulationFile::StageResult::NotWritten ? SIMULATE_FILE_NOT_WRITTEN : result;
}

uint32_t CDialogLEDControl::SetModeAndRestart() {
  KoraLEDManager* led = m_pKoraDeviceInterface->getLEDManager();
  if (led == nullptr) {
    return SIMULATE_NO_LED_MANAGER;
  }
  if (led->setLedModeCustom() != RESULT_OK) {
    return SIMULATE_MODE_NOT_SET;
  }
  return RestartDevice() ? SIMULATE_DONE : SIMULATE_RESTART_FAILED;
}

void CDialogLEDControl::OnSimulateDone(uint32_t result) {
  // The values are saved when the simulation file kept them: a Simulate that
  // failed before its restart took the file back.
  if (result == SIMULATE_DONE || result == SIMULATE_RESTART_FAILED) {
    m_bDirty = false;
  }
  EnableControls(TRUE);
  if (result == SIMULATE_DONE) {
    ShowLedState(LED_STATE_SIMULATING);
    m_btnCancelSimulate->show();
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
    return;
  }
  ShowLedState(LED_STATE_UNKNOWN);
  switch (result) {
  case SIMULATE_FILE_NOT_WRITTEN:
    showMessageById(this, IDS_ERROR, IDS_WRITE_CONFIG_FILE_FAILED, MB_ICONERROR);
    break;
  case SIMULATE_MODE_NOT_SET:
    showMessageById(this, IDS_ERROR, IDS_WRITE_LED_MODE_FAILED, MB_ICONERROR);
    break;
  case SIMULATE_RESTART_FAILED:
    showMessageById(this, IDS_ERROR, IDS_RESTART_DEVICE_FAILED, MB_ICONERROR);
    break;
  default:
    break;
  }
}

uint32_t CDialogLEDControl::CancelSimulate() {
  // Restarting while the file is still there would only simulate it again.
  if (!DeleteSimulationFile()) {
    return CANCEL_FILE_NOT_DELETED;
  }
  return RestartDevice() ? CANCEL_DONE : CANCEL_RESTART_FAILED;
}

void CDialogLEDControl::OnCancelSimulateDone(uint32_t result) {
  EnableControls(TRUE);
  ShowLedState(LED_STATE_UNKNOWN);
  switch (result) {
  case CANCEL_DONE:
    m_btnCancelSimulate->hide();
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
    break;
  case CANCEL_FILE_NOT_DELETED:
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    break;
  default:
    showMessageById(this, IDS_ERROR, IDS_RESTART_DEVICE_FAILED, MB_ICONERROR);
    break;
  }
}

bool CDialogLEDControl::DeleteSimulationFile() const {
  // A file that was not there counts as deleted; without the system folder
  // there is nothing the page may delete.
  bool deleteFailed = true;
  const bool gone = m_simulationFile.remove(&deleteFailed);
  if (deleteFailed) {
    debugLog({L"CDialogLEDControl", L"OnBnClickedButtonLedControlApply"}, L"DeleteFile failed!");
  }
  return gone;
}

BOOL CDialogLEDControl::RestartDevice() {
  if (m_pKoraDeviceInterface == nullptr) {
    return FALSE;
  }
  // The page's link is closed so that the controller can be disabled.
  m_pKoraDeviceInterface->closeDriver();
  BOOL result = TRUE;
  if (DeviceCatalog::current().restartDevice(m_nDeviceIndex) != 0) {
    debugLog({L"CDialogLEDControl", L"RestartDevice"}, L"Restart device failed!");
    result = FALSE;
  } else {
    debugLog({L"CDialogLEDControl", L"RestartDevice"}, L"Restart device succeed!");
  }
  Sleep(kRebindPauseMs);
  if (m_pKoraDeviceInterface->openDriver() != RESULT_OK) {
    debugLog({L"CDialogLEDControl", L"RestartDevice"}, L"Initialize device failed!");
    return FALSE;
  }
  debugLog({L"CDialogLEDControl", L"RestartDevice"}, L"Initialize device succeed!");
  return result;
}

void CDialogLEDControl::OnBnClickedButtonLedControlExport() {
  if (!TakeValuesFromEdits()) {
    return;
  }
  const std::optional<std::wstring> path =
      FileDialogService::current().askSaveFileName(this, ControllerConfigFile::EXTENSION, ControllerConfigFile::BASE_NAME,
                                                 FileDialogService::configFileFilter(), true);
  if (!path) {
    return;
  }
  if (WriteConfigFile(*path, m_values)) {
    m_bDirty = false;
    showMessageById(this, IDS_SUCCESS, IDS_WRITE_CONFIG_FILE_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_WRITE_CONFIG_FILE_FAILED, MB_ICONERROR);
  }
}

void CDialogLEDControl::OnBnClickedButtonLedControlImport() {
  const std::optional<std::wstring> path =
      FileDialogService::current().askOpenFileName(this, FileDialogService::configFileFilter());
  if (!path) {
    return;
  }
  const LedConfigFile::ReadResult read = LoadConfigFile(&*path);
  if (read == LedConfigFile::ReadResult::Invalid || read == LedConfigFile::ReadResult::Repeated) {
    ShowFileProblem(m_fileProblem);
  }
}

void CDialogLEDControl::ShowFileProblem(const LedConfigSection::Outcome& problem) {
  using Status = LedConfigSection::Status;
  const std::wstring& name = problem.name;
  std::wstring why;
  switch (problem.status) {
  case Status::NameRepeated:
    showMessageWithCaptionId(this, IDS_ERROR, nameGivenTwiceText(name), MB_ICONERROR);
    return;
  case Status::NoSection:
    why = StringTable::load(IDS_REASON_NO_LED_SECTION);
    break;
  case Status::HoldsNul:
    why = StringTable::load(IDS_REASON_FILE_HOLDS_NUL);
    break;
  case Status::Utf16NoMark:
    why = StringTable::load(IDS_REASON_FILE_UTF16_NO_MARK);
    break;
  case Status::ValueInvalid:
    why = withName(IDS_REASON_KEY_NOT_A_NUMBER, name);
    break;
  case Status::ValueTooWide:
    why = withName(IDS_REASON_KEY_TOO_WIDE, name);
    break;
  default:
    break;
  }
  showMessageWithCaptionId(this, IDS_ERROR,
                           StringTable::load(IDS_INVALID_DATA_FORMAT) + (why.empty() ? L"" : L"\n" + why),
                           MB_ICONERROR);
}

void CDialogLEDControl::ShowBurnFailure(LedBurnStep failedStep, const BurnRefusal& why) {
  switch (failedStep) {
  case LedBurnStep::Mode:
    showMessageById(this, IDS_ERROR, IDS_WRITE_LED_MODE_FAILED, MB_ICONERROR);
    break;
  case LedBurnStep::Burn:
    // Mode 31 now stands where no block was: the defaults are in force until
    // the block is burned, and a second Apply burns it to the same place.
    showMessageById(this, IDS_ERROR,
                    m_askedWriteCount == 0 ? IDS_LED_MODE_WITHOUT_BLOCK : IDS_APPLY_LED_CONFIG_FAILED, MB_ICONERROR);
    break;
  case LedBurnStep::ReadBack:
    // Burned after all: a second try could spend the last block write.
    showMessageById(this, IDS_ERROR, IDS_LED_BURNED_NOT_READ_BACK, MB_ICONERROR);
    break;
  default:
    showMessageWithCaptionId(this, IDS_ERROR, BurnRefusalText::failureText(IDS_APPLY_LED_CONFIG_FAILED, why),
                             MB_ICONERROR);
    break;
  }
}

BOOL CDialogLEDControl::ConfirmEFuseWrite() {
  KoraLEDManager* led = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getLEDManager() : nullptr;
  if (led == nullptr) {
    return FALSE;
  }
  // A burn that would be refused is refused before the user is asked for it.
  // The check reads the eFuse afresh, so the count asked about is the count now.
  BurnRefusal why;
  const ResultCode check = led->checkLedConfigBurn(&m_values, &why);
  if (why.reason == BurnRefusal::Reason::ReadFailed) {
    ShowBurnFailure(LedBurnStep::Check, why);
    return FALSE;
  }
  uint8_t used = 0;
  if (led->getLedConfigWriteCount(&used) != RESULT_OK) {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return FALSE;
  }
  const uint8_t max = led->getMaxLedConfigWrites();
  if (used >= max) {
    showMessageById(this, IDS_ERROR, IDS_EFUSE_SPACE_INSUFFICIENT, MB_ICONERROR);
    return FALSE;
  }
  if (check != RESULT_OK) {
    ShowBurnFailure(LedBurnStep::Check, why);
    return FALSE;
  }
  m_askedWriteCount = used;
  return showMessageWithCaptionId(this, IDS_WARNING, burnQuestion(static_cast<unsigned>(max - used)),
                                  MB_ICONWARNING | MB_OKCANCEL) != IDCANCEL
             ? TRUE
             : FALSE;
}

void CDialogLEDControl::OnBnClickedButtonLedControlApply() {
  if (!TakeValuesFromEdits() || !ConfirmEFuseWrite()) {
    return;
  }
  KoraLEDManager* led = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getLEDManager() : nullptr;
  if (led == nullptr) {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  // The burn checks everything that could refuse the block again before the
  // LED mode is burned: another program may have burned while the question
  // was open, and the writes left may no longer be those the user agreed to.
  LedBurnStep failedStep = LedBurnStep::None;
  BurnRefusal why;
  if (led->writeLedConfig(&m_values, m_askedWriteCount, &failedStep, &why) != RESULT_OK) {
    ShowBurnFailure(failedStep, why);
    return;
  }
  showMessageById(this, IDS_SUCCESS, IDS_APPLY_LED_CONFIG_SUCCEEDED, MB_ICONINFORMATION);
  // A simulation file left behind would still override the burned block at
  // the next start: Cancel Simulate stays at hand to remove it.
  if (DeleteSimulationFile()) {
    m_btnCancelSimulate->hide();
  } else {
    m_btnCancelSimulate->show();
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}
