#include "CDialogPHYTemplateCalibration.h"

#include "qz/crtnumbers.h"
#include "FileDialogService.h"
#include "KoraDeviceInterface.h"
#include "OstrelManager.h"
#include "PhyTemplateSection.h"
#include "StringTable.h"
#include "UiHelpers.h"
#include "SpinButtonControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cwchar>

namespace {

constexpr int kTemplateWidth = 775;
constexpr int kTemplateHeight = 465;
constexpr const wchar_t* kConfigFileFilter = L"Config File(*.cfg)";

constexpr int kStepTop = 118;     // step 8's row
constexpr int kStepPitch = 22;

} // namespace

CDialogPHYTemplateCalibration::CDialogPHYTemplateCalibration(uint8_t deviceIndex)
    : CDialogBaseTab(nullptr, deviceIndex, kTemplateWidth, kTemplateHeight) {
  setWindowTitle(QStringLiteral("PHY Template Calibration"));
  setFixedSize(size());  // a modal frame: not resizable
}

QPushButton* CDialogPHYTemplateCalibration::AddButton(int id, const char* text, int x, int y, int cx) {
  auto* button = place(id, new QPushButton(QString::fromLatin1(text), this), x, y, cx, 14);
  button->setAutoDefault(false);
  return button;
}

void CDialogPHYTemplateCalibration::AddValueRow(int labelId, const char* label, int editId, int spinId, int x, int y,
                                                int labelWidth) {
  auto* text = place(labelId, new QLabel(QString::fromLatin1(label), this), x, y + 3, labelWidth, 8);
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* value = place(editId, new QLineEdit(this), x + labelWidth + 2, y, 28, 14);
  value->setReadOnly(true);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* spin = place(spinId, new SpinButtonControl(this), x + labelWidth + 30, y, 10, 14);
  spin->setBuddy(value);
}

void CDialogPHYTemplateCalibration::BuildControls() {
  // Frames first, so that they lie below the controls they hold.
  place(IDC_GROUP_CONFIGURATION, new QGroupBox(QStringLiteral("Configuration"), this), 7, 7, 761, 451);
  place(IDC_GROUP_OUTPUT_AMPLITUDE, new QGroupBox(QStringLiteral("Output Amplitude"), this), 120, 36, 310, 270);
  place(IDC_GROUP_RISE_FALL, new QGroupBox(QStringLiteral("        Rise/Fall Time Step"), this), 434, 100, 146, 206);
  place(IDC_STATIC, new QGroupBox(this), 620, 100, 144, 206);  // the low-pass filter's frame

  // Below the frame's top line, which this platform draws under the caption.
  AddButton(IDC_BUTTON_IMPORT, "Import", 14, 20, 50);
  AddButton(IDC_BUTTON_EXPORT, "Export", 70, 20, 50);

  place(IDC_PICTURE_DRIVER_CURRENT, new QLabel(this), 14, 44, 100, 160)->setAlignment(Qt::AlignCenter);
  AddValueRow(IDC_STATIC_DRIVER_CURRENT, "Driver current:", IDC_EDIT_DRIVER_CURRENT, IDC_SPIN_DRIVER_CURRENT, 10, 212, 62);

  // A unit below the template's place: at 125 % its top would lie on the
  // group's frame line, which this platform draws below the title.
  place(IDC_PICTURE_OUTPUT_AMPLITUDE, new QLabel(this), 128, 49, 290, 149)->setAlignment(Qt::AlignCenter);
  auto* amplitudeHint = place(IDC_STATIC_AMPLITUDE_HINT, new QLabel(this), 128, 200, 290, 20);
  amplitudeHint->setAlignment(Qt::AlignCenter);
  const struct {
    int coarseLabel, coarseEdit, coarseSpin, fineLabel, fineEdit, fineSpin, y;
  } amplitudeRows[] = {
      {IDC_STATIC_COARSE_1000M, IDC_EDIT_COARSE_1000M, IDC_SPIN_COARSE_1000M, IDC_STATIC_FINE_1000M,
       IDC_EDIT_FINE_1000M, IDC_SPIN_FINE_1000M, 228},
      {IDC_STATIC_COARSE_100M, IDC_EDIT_COARSE_100M, IDC_SPIN_COARSE_100M, IDC_STATIC_FINE_100M, IDC_EDIT_FINE_100M,
       IDC_SPIN_FINE_100M, 250},
      {IDC_STATIC_COARSE_10M, IDC_EDIT_COARSE_10M, IDC_SPIN_COARSE_10M, IDC_STATIC_FINE_10M, IDC_EDIT_FINE_10M,
       IDC_SPIN_FINE_10M, 272},
  };
  for (const auto& row : amplitudeRows) {
    AddValueRow(row.coarseLabel, "Coarse Tuning:", row.coarseEdit, row.coarseSpin, 124, row.y, 58);
    AddValueRow(row.fineLabel, "Fine Tuning:", row.fineEdit, row.fineSpin, 224, row.y, 48);
  }
  // Far enough right that its caption keeps clear of the fine value's arrows.
  AddValueRow(IDC_STATIC_OUTPUT_IMPEDANCE, "Output Impedance:", IDC_EDIT_OUTPUT_IMPEDANCE, IDC_SPIN_OUTPUT_IMPEDANCE, 326, 272, 62);

  // The check box sits on the group's caption line, in front of its text.
  auto* check = place(IDC_CHECK_RISE_FALL, new QCheckBox(this), 440, 100, 10, 10);
  connect(check, &QCheckBox::clicked, this, &CDialogPHYTemplateCalibration::OnBnClickedCheckRiseFallStep);
  for (int step = 0; step < 8; ++step) {
    const std::string label = "Step " + std::to_string(step + 1) + ":";
    AddValueRow(kStepLabelIds[step], label.c_str(), kStepEditIds[step], kStepSpinIds[step], 440,
                kStepTop + (7 - step) * kStepPitch, 32);
  }
  place(IDC_PICTURE_RISE_FALL_NOTE, new QLabel(this), 434, 22, 150, 70);
  place(IDC_PICTURE_RISE_FALL_ARROW, new QLabel(this), 540, kStepTop, 20, 168);
  auto* riseFallHint = place(IDC_STATIC_RISE_FALL_HINT, new QLabel(this), 596, 22, 166, 60);
  riseFallHint->setWordWrap(true);

  place(IDC_PICTURE_ARROW, new QLabel(this), 582, 190, 38, 20)->setAlignment(Qt::AlignCenter);
  place(IDC_PICTURE_LOW_PASS, new QLabel(this), 624, 114, 136, 120)->setAlignment(Qt::AlignCenter);
  AddValueRow(IDC_STATIC_LOW_PASS, "Low Pass Filter", IDC_EDIT_LOW_PASS, IDC_SPIN_LOW_PASS, 622, 244, 66);
  auto* lowPassHint = place(IDC_STATIC_LOW_PASS_HINT, new QLabel(this), 626, 264, 134, 36);
  lowPassHint->setWordWrap(true);

  for (QLabel* hint : {amplitudeHint, riseFallHint, lowPassHint}) {
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    hint->setPalette(palette);
  }

  QPushButton* apply = AddButton(IDC_BUTTON_APPLY, "Apply", 656, 436, 50);
  apply->setDefault(true);
  AddButton(IDC_BUTTON_REFRESH, "Refresh", 712, 436, 50);

  const std::pair<int, void (CDialogPHYTemplateCalibration::*)()> clicks[] = {
      {IDC_BUTTON_APPLY, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationApply},
      {IDC_BUTTON_REFRESH, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationRefresh},
      {IDC_BUTTON_EXPORT, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationExport},
      {IDC_BUTTON_IMPORT, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationImport},
  };
  for (const auto& [id, handler] : clicks) {
    connect(qobject_cast<QPushButton*>(control(id)), &QPushButton::clicked, this, handler);
  }
  // Escape and the close box reject the dialog.
  connect(this, &QDialog::rejected, this, &CDialogPHYTemplateCalibration::OnBnClickedCancel);
}

QLineEdit* CDialogPHYTemplateCalibration::edit(int id) const { return qobject_cast<QLineEdit*>(control(id)); }

SpinButtonControl* CDialogPHYTemplateCalibration::upDown(int id) const { return qobject_cast<SpinButtonControl*>(control(id)); }

OstrelManager* CDialogPHYTemplateCalibration::phyManager() const {
  return m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
}

void CDialogPHYTemplateCalibration::SetEditValue(int editId, uint32_t value) {
  if (QLineEdit* field = edit(editId)) {
    field->setText(QString::number(value));
  }
}

void CDialogPHYTemplateCalibration::LoadPicture(int pictureId, const char* path, bool takeImageSize) {
  auto* picture = qobject_cast<QLabel*>(control(pictureId));
  QPixmap image;
  if (picture == nullptr || !image.load(QString::fromLatin1(path))) {
    return;
  }
  picture->setPixmap(image);
  if (takeImageSize) {
    picture->resize(image.size());
  }
}

// ---- framework operations ----

BOOL CDialogPHYTemplateCalibration::UpdateLanguage() {
  const std::pair<int, UINT> texts[] = {
      {IDC_BUTTON_IMPORT, IDS_IMPORT},
      {IDC_BUTTON_EXPORT, IDS_EXPORT},
      {IDC_BUTTON_APPLY, IDS_APPLY},
      {IDC_BUTTON_REFRESH, IDS_REFRESH},
      {IDC_STATIC_DRIVER_CURRENT, IDS_DRIVER_CURRENT},
      {IDC_GROUP_OUTPUT_AMPLITUDE, IDS_OUTPUT_AMPLITUDE},
      {IDC_STATIC_COARSE_1000M, IDS_COARSE_TUNING},
      {IDC_STATIC_COARSE_100M, IDS_COARSE_TUNING},
      {IDC_STATIC_COARSE_10M, IDS_COARSE_TUNING},
      {IDC_STATIC_FINE_1000M, IDS_FINE_TUNING},
      {IDC_STATIC_FINE_100M, IDS_FINE_TUNING},
      {IDC_STATIC_FINE_10M, IDS_FINE_TUNING},
      {IDC_STATIC_OUTPUT_IMPEDANCE, IDS_OUTPUT_IMPEDANCE},
      {IDC_STATIC_LOW_PASS, IDS_LOW_PASS_FILTER},
      {IDC_STATIC_AMPLITUDE_HINT, IDS_AMPLITUDE_HINT},
      {IDC_STATIC_RISE_FALL_HINT, IDS_RISE_FALL_HINT},
      {IDC_STATIC_LOW_PASS_HINT, IDS_LOW_PASS_HINT},
  };
  for (const auto& [id, stringId] : texts) {
    // A Windows static breaks lines at carriage return and line feed; a Qt
    // label at the line feed alone.
    setControlText(control(id), loadText(stringId).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitData() {
  BOOL result = InitDriverCurrent();
  result = InitOutputAmplitude() && result;
  result = InitRiseFallSteps() && result;
  result = InitLowPassFilter() && result;
  result = ReadTemplateFromPhy() && result;
  ApplyLanguage();
  return result;
}

// ---- initialisation ----

BOOL CDialogPHYTemplateCalibration::InitDriverCurrent() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_DRIVER_CURRENT, "res/PHY_Template/driver_current.png", false);
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  phy->getDriverCurrentRange(&minimum, &maximum);
  upDown(IDC_SPIN_DRIVER_CURRENT)->setRange(minimum, maximum);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitOutputAmplitude() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_OUTPUT_AMPLITUDE, "res/PHY_Template/output_amplitude.png", false);
  uint32_t coarseMin = 0, coarseMax = 0, fineMin = 0, fineMax = 0, impedanceMin = 0, impedanceMax = 0;
  phy->getCoarseTuningRange(&coarseMin, &coarseMax);
  phy->getFineTuningRange(&fineMin, &fineMax);
  for (const int id : {IDC_SPIN_COARSE_1000M, IDC_SPIN_COARSE_100M, IDC_SPIN_COARSE_10M}) {
    upDown(id)->setRange(coarseMin, coarseMax);
  }
  for (const int id : {IDC_SPIN_FINE_1000M, IDC_SPIN_FINE_100M, IDC_SPIN_FINE_10M}) {
    upDown(id)->setRange(fineMin, fineMax);
  }
  phy->getOutputImpedanceRange(&impedanceMin, &impedanceMax);
  upDown(IDC_SPIN_OUTPUT_IMPEDANCE)->setRange(impedanceMin, impedanceMax);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitRiseFallSteps() {
  m_riseFallSteps.clear();
  for (int step = 0; step < 8; ++step) {
    m_riseFallSteps.push_back({qobject_cast<QLabel*>(control(kStepLabelIds[step])), edit(kStepEditIds[step]),
                               upDown(kStepSpinIds[step])});
  }
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  for (uint8_t step = 0; step < 8; ++step) {
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    phy->getRiseFallStepRange(step, &minimum, &maximum);
    m_riseFallSteps[step].upDown->setRange(minimum, maximum);
  }
  LoadPicture(IDC_PICTURE_RISE_FALL_NOTE, "res/PHY_Template/rise_fall_time_step_note.png", true);
  LoadPicture(IDC_PICTURE_RISE_FALL_ARROW, "res/PHY_Template/rise_fall_time_step_arrow.png", true);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitLowPassFilter() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_ARROW, "res/PHY_Template/arrow.png", false);
  LoadPicture(IDC_PICTURE_LOW_PASS, "res/PHY_Template/low_pass_filter.png", false);
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  phy->getLowPassFilterRange(&minimum, &maximum);
  upDown(IDC_SPIN_LOW_PASS)->setRange(minimum, maximum);
  return TRUE;
}

// ---- showing and reading the template ----

BOOL CDialogPHYTemplateCalibration::ReadTemplateFromPhy() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr || phy->getPhyTemplate(&m_phyTemplate) != RESULT_OK) {
    return FALSE;
  }
  ShowTemplate(m_phyTemplate);
  return TRUE;
}

void CDialogPHYTemplateCalibration::ShowTemplate(const PhyTemplate& tpl) {
  ShowDriverCurrent(tpl);
  ShowOutputAmplitude(tpl);
  ShowRiseFallSteps(tpl);
  ShowLowPassFilter(tpl);
}

void CDialogPHYTemplateCalibration::ShowDriverCurrent(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_DRIVER_CURRENT, tpl.driverCurrent);
}

void CDialogPHYTemplateCalibration::ShowOutputAmplitude(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_COARSE_1000M, tpl.coarseTuning1000M);
  SetEditValue(IDC_EDIT_FINE_1000M, tpl.fineTuning1000M);
  SetEditValue(IDC_EDIT_COARSE_100M, tpl.coarseTuning100M);
  SetEditValue(IDC_EDIT_FINE_100M, tpl.fineTuning100M);
  SetEditValue(IDC_EDIT_COARSE_10M, tpl.coarseTuning10M);
  SetEditValue(IDC_EDIT_FINE_10M, tpl.fineTuning10M);
  SetEditValue(IDC_EDIT_OUTPUT_IMPEDANCE, tpl.outputImpedance);
}

void CDialogPHYTemplateCalibration::ShowRiseFallSteps(const PhyTemplate& tpl) {
  for (int step = 0; step < 8; ++step) {
    SetEditValue(kStepEditIds[step], tpl.riseFallStep[step]);
  }
  qobject_cast<QCheckBox*>(control(IDC_CHECK_RISE_FALL))->setChecked(tpl.riseFallStepEnable);
  EnableRiseFallSteps(tpl.riseFallStepEnable ? TRUE : FALSE);
}

void CDialogPHYTemplateCalibration::ShowLowPassFilter(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_LOW_PASS, tpl.lowPassFilter);
}

BOOL CDialogPHYTemplateCalibration::ReadDriverCurrent() {
  OstrelManager* phy = phyManager();
  uint32_t value = 0;
  if (phy == nullptr || phy->getDriverCurrent(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_DRIVER_CURRENT, value);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::ReadOutputAmplitude() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  const struct {
    LinkSpeed speed;
    int coarseEdit, fineEdit;
  } speeds[] = {{SPEED_1000M, IDC_EDIT_COARSE_1000M, IDC_EDIT_FINE_1000M},
                {SPEED_100M, IDC_EDIT_COARSE_100M, IDC_EDIT_FINE_100M},
                {SPEED_10M, IDC_EDIT_COARSE_10M, IDC_EDIT_FINE_10M}};
  uint32_t value = 0;
  for (const auto& s : speeds) {
    if (phy->getCoarseTuning(s.speed, &value) != RESULT_OK) {
      return FALSE;
    }
    SetEditValue(s.coarseEdit, value);
    if (phy->getFineTuning(s.speed, &value) != RESULT_OK) {
      return FALSE;
    }
    SetEditValue(s.fineEdit, value);
  }
  if (phy->getOutputImpedance(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_OUTPUT_IMPEDANCE, value);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::ReadRiseFallSteps() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  bool allRead = true;
  for (uint8_t step = 0; step < 8; ++step) {
    uint32_t value = 0;
    if (phy->getRiseFallStep(step, &value) != RESULT_OK) {
      allRead = false;
      break;
    }
    SetEditValue(kStepEditIds[step], value);
  }
  bool enabled = false;
  if (phy->getRiseFallStepEnable(&enabled) != RESULT_OK) {
    return FALSE;
  }
  qobject_cast<QCheckBox*>(control(IDC_CHECK_RISE_FALL))->setChecked(enabled);
  EnableRiseFallSteps(enabled ? TRUE : FALSE);
  return allRead ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ReadLowPassFilter() {
  OstrelManager* phy = phyManager();
  uint32_t value = 0;
  if (phy == nullptr || phy->getLowPassFilter(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_LOW_PASS, value);
  return TRUE;
}

void CDialogPHYTemplateCalibration::EnableRiseFallSteps(BOOL enable) {
  for (const RiseFallStepControls& row : m_riseFallSteps) {
    for (QWidget* widget : {static_cast<QWidget*>(row.label), static_cast<QWidget*>(row.edit),
                            static_cast<QWidget*>(row.upDown)}) {
      if (widget != nullptr) {
        widget->setEnabled(enable != FALSE);
      }
    }
  }
}

void CDialogPHYTemplateCalibration::UpdateTemplateFromEdits() {
  auto value = [this](int id) { return static_cast<uint16_t>(qz::crtWcstoul(edit(id)->text().toStdWString(), 10)); };
  m_phyTemplate.driverCurrent = value(IDC_EDIT_DRIVER_CURRENT);
  m_phyTemplate.coarseTuning1000M = value(IDC_EDIT_COARSE_1000M);
  m_phyTemplate.fineTuning1000M = value(IDC_EDIT_FINE_1000M);
  m_phyTemplate.coarseTuning100M = value(IDC_EDIT_COARSE_100M);
  m_phyTemplate.fineTuning100M = value(IDC_EDIT_FINE_100M);
  m_phyTemplate.coarseTuning10M = value(IDC_EDIT_COARSE_10M);
  m_phyTemplate.fineTuning10M = value(IDC_EDIT_FINE_10M);
  m_phyTemplate.outputImpedance = value(IDC_EDIT_OUTPUT_IMPEDANCE);
  for (int step = 0; step < 8; ++step) {
    m_phyTemplate.riseFallStep[step] = value(kStepEditIds[step]);
  }
  m_phyTemplate.lowPassFilter = value(IDC_EDIT_LOW_PASS);
  m_phyTemplate.riseFallStepEnable = qobject_cast<QCheckBox*>(control(IDC_CHECK_RISE_FALL))->isChecked();
}

// ---- writing, files ----

BOOL CDialogPHYTemplateCalibration::ApplyTemplate() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  UpdateTemplateFromEdits();
  return phy->setPhyTemplate(&m_phyTemplate) == RESULT_OK ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ExportTemplate(const std::wstring& path) {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  PhyRegisterMap map;
  if (phy->templateToRegisterMap(&m_phyTemplate, map) != RESULT_OK) {
    return FALSE;
  }
  // A key that did not reach the file makes the export a failure: the file
  // would otherwise hold a template other than the one shown.
  return PhyTemplateSection::exportTo(path, map, PhyTemplateSection::KeyWriteFailure::Fails) == 0 ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ImportTemplate(const std::wstring& path) {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  PhyRegisterMap map;
  if (!PhyTemplateSection::importFrom(path, map) || phy->registerMapToTemplate(map, &m_phyTemplate) != RESULT_OK) {
    return FALSE;
  }
  ShowTemplate(m_phyTemplate);
  return TRUE;
}

// ---- handlers ----

void CDialogPHYTemplateCalibration::OnBnClickedCancel() {
  // Nothing is written: unapplied values are dropped with the dialog.
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationApply() {
  if (ApplyTemplate()) {
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedCheckRiseFallStep() {
  EnableRiseFallSteps(qobject_cast<QCheckBox*>(control(IDC_CHECK_RISE_FALL))->isChecked() ? TRUE : FALSE);
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationRefresh() {
  if (ReadTemplateFromPhy()) {
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationExport() {
  // Export merges into the file: no question before replacing it.
  const std::optional<std::wstring> path =
      FileDialogService::current().askSaveFileName(this, L"cfg", L"qz6295", kConfigFileFilter, false);
  if (!path) {
    return;
  }
  UpdateTemplateFromEdits();
  if (ExportTemplate(*path)) {
    showMessageById(this, IDS_SUCCESS, IDS_WRITE_CONFIG_FILE_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_WRITE_CONFIG_FILE_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationImport() {
  const std::optional<std::wstring> path = FileDialogService::current().askOpenFileName(this, kConfigFileFilter);
  if (path) {
    ImportTemplate(*path);
  }
}
