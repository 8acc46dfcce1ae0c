// "PHY Template Calibration": the PHY's transmit template of one controller
// as decimal values that change only through their up-down controls, within
// the ranges the PHY manager reports. Refresh reads the template, Apply
// writes it, Export and Import move its registers to and from the
// "PHY Template" section of a controller configuration file.
#pragma once
#include "CDialogBaseTab.h"
#include "PhyTemplate.h"

#include <map>
#include <QRect>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class OstrelManager;
class SpinButtonControl;

// The controls of one rise/fall time step row.
struct RiseFallStepControls {
  QLabel* label = nullptr;
  QLineEdit* edit = nullptr;
  SpinButtonControl* upDown = nullptr;
};

class CDialogPHYTemplateCalibration : public CDialogBaseTab {
  Q_OBJECT
public:
  // Control ids of the dialog's template.
  enum ControlId : int {
    IDC_GROUP_CONFIGURATION = 1279,
    IDC_BUTTON_IMPORT = 1280,
    IDC_BUTTON_EXPORT = 1281,
    IDC_GROUP_OUTPUT_AMPLITUDE = 1301,
    IDC_GROUP_RISE_FALL = 1291,
    IDC_CHECK_RISE_FALL = 1293,
    IDC_PICTURE_DRIVER_CURRENT = 1278,
    IDC_PICTURE_OUTPUT_AMPLITUDE = 1287,
    IDC_PICTURE_RISE_FALL_NOTE = 1295,
    IDC_PICTURE_RISE_FALL_ARROW = 1300,
    IDC_PICTURE_ARROW = 1289,
    IDC_PICTURE_LOW_PASS = 1288,
    IDC_STATIC_AMPLITUDE_HINT = 1296,
    IDC_STATIC_RISE_FALL_HINT = 1299,
    IDC_STATIC_LOW_PASS_HINT = 1297,
    IDC_BUTTON_APPLY = 1298,
    IDC_BUTTON_REFRESH = 1294,
    IDC_EDIT_DRIVER_CURRENT = 1307,
    IDC_SPIN_DRIVER_CURRENT = 1308,
    IDC_EDIT_COARSE_1000M = 1286,
    IDC_SPIN_COARSE_1000M = 1290,
    IDC_EDIT_FINE_1000M = 1310,
    IDC_SPIN_FINE_1000M = 1311,
    IDC_EDIT_COARSE_100M = 1313,
    IDC_SPIN_COARSE_100M = 1314,
    IDC_EDIT_FINE_100M = 1316,
    IDC_SPIN_FINE_100M = 1317,
    IDC_EDIT_COARSE_10M = 1319,
    IDC_SPIN_COARSE_10M = 1320,
    IDC_EDIT_FINE_10M = 1322,
    IDC_SPIN_FINE_10M = 1323,
    IDC_EDIT_OUTPUT_IMPEDANCE = 1332,
    IDC_SPIN_OUTPUT_IMPEDANCE = 1326,
    IDC_EDIT_LOW_PASS = 1359,
    IDC_SPIN_LOW_PASS = 1360,
    // The value rows' labels.
    IDC_STATIC_DRIVER_CURRENT = 1306,
    IDC_STATIC_COARSE_1000M = 1285,
    IDC_STATIC_FINE_1000M = 1309,
    IDC_STATIC_COARSE_100M = 1312,
    IDC_STATIC_FINE_100M = 1315,
    IDC_STATIC_COARSE_10M = 1318,
    IDC_STATIC_FINE_10M = 1321,
    IDC_STATIC_OUTPUT_IMPEDANCE = 1331,
    IDC_STATIC_LOW_PASS = 1358,
    // The rise/fall time step rows: label, edit and up-down control.
    IDC_STATIC_STEP_1 = 1292,
    IDC_EDIT_STEP_1 = 1344,
    IDC_SPIN_STEP_1 = 1345,
    IDC_STATIC_STEP_2 = 1340,
    IDC_EDIT_STEP_2 = 1341,
    IDC_SPIN_STEP_2 = 1342,
    IDC_STATIC_STEP_3 = 1337,
    IDC_EDIT_STEP_3 = 1338,
    IDC_SPIN_STEP_3 = 1339,
    IDC_STATIC_STEP_4 = 1334,
    IDC_EDIT_STEP_4 = 1335,
    IDC_SPIN_STEP_4 = 1336,
    IDC_STATIC_STEP_5 = 1355,
    IDC_EDIT_STEP_5 = 1356,
    IDC_SPIN_STEP_5 = 1357,
    IDC_STATIC_STEP_6 = 1352,
    IDC_EDIT_STEP_6 = 1353,
    IDC_SPIN_STEP_6 = 1354,
    IDC_STATIC_STEP_7 = 1349,
    IDC_EDIT_STEP_7 = 1350,
    IDC_SPIN_STEP_7 = 1351,
    IDC_STATIC_STEP_8 = 1346,
    IDC_EDIT_STEP_8 = 1347,
    IDC_SPIN_STEP_8 = 1348,
  };

  // The label, edit and up-down ids of steps 1 to 8.
  static constexpr int kStepLabelIds[8] = {IDC_STATIC_STEP_1, IDC_STATIC_STEP_2, IDC_STATIC_STEP_3,
                                           IDC_STATIC_STEP_4, IDC_STATIC_STEP_5, IDC_STATIC_STEP_6,
                                           IDC_STATIC_STEP_7, IDC_STATIC_STEP_8};
  static constexpr int kStepEditIds[8] = {IDC_EDIT_STEP_1, IDC_EDIT_STEP_2, IDC_EDIT_STEP_3, IDC_EDIT_STEP_4,
                                          IDC_EDIT_STEP_5, IDC_EDIT_STEP_6, IDC_EDIT_STEP_7, IDC_EDIT_STEP_8};
  static constexpr int kStepSpinIds[8] = {IDC_SPIN_STEP_1, IDC_SPIN_STEP_2, IDC_SPIN_STEP_3, IDC_SPIN_STEP_4,
                                          IDC_SPIN_STEP_5, IDC_SPIN_STEP_6, IDC_SPIN_STEP_7, IDC_SPIN_STEP_8};

  explicit CDialogPHYTemplateCalibration(uint8_t deviceIndex);
  ~CDialogPHYTemplateCalibration() override;

  BOOL UpdateLanguage() override;
  BOOL InitData() override;

  virtual BOOL ReadTemplateFromPhy();
  virtual void ShowTemplate(const PhyTemplate& tpl);
  virtual BOOL InitDriverCurrent();
  virtual void ShowDriverCurrent(const PhyTemplate& tpl);
  virtual BOOL ReadDriverCurrent();
  virtual BOOL InitOutputAmplitude();
  virtual void ShowOutputAmplitude(const PhyTemplate& tpl);
  virtual BOOL ReadOutputAmplitude();
  virtual BOOL InitRiseFallSteps();
  virtual void ShowRiseFallSteps(const PhyTemplate& tpl);
  virtual BOOL ReadRiseFallSteps();
  virtual void EnableRiseFallSteps(BOOL enable);
  virtual BOOL InitLowPassFilter();
  virtual void ShowLowPassFilter(const PhyTemplate& tpl);
  virtual BOOL ReadLowPassFilter();
  virtual void UpdateTemplateFromEdits();
  virtual BOOL ApplyTemplate();
  virtual BOOL ExportTemplate(const std::wstring& path);
  virtual BOOL ImportTemplate(const std::wstring& path);

  // The template's controls at their places, and the area that scrolls them
  // where the screen is smaller than the template.
  QWidget* content() const { return m_content; }
  QScrollArea* scrollArea() const { return m_scrollArea; }
  // Below the scrolled area, the dialog's buttons while it scrolls (hidden
  // while the dialog is as large as its template).
  QWidget* buttonRow() const { return m_buttonRow; }

  void setVisible(bool visible) override;
  const PhyTemplate& phyTemplate() const { return m_phyTemplate; }
  const std::vector<RiseFallStepControls>& riseFallSteps() const { return m_riseFallSteps; }

  // Message handlers (public so that tests can drive them like clicks).
  void OnBnClickedCancel();
  void OnBnClickedButtonCalibrationApply();
  void OnBnClickedCheckRiseFallStep();
  void OnBnClickedButtonCalibrationRefresh();
  void OnBnClickedButtonCalibrationExport();
  void OnBnClickedButtonCalibrationImport();

protected:
  void BuildControls() override;
  void showEvent(QShowEvent* event) override;

private:
  OstrelManager* phyManager() const;
  void SetEditValue(int editId, uint32_t value);
  // Loads a picture file relative to the working directory; a file that is
  // missing or cannot be decoded leaves the picture empty.
  void LoadPicture(int pictureId, const char* path, bool takeImageSize);

  // As large as the template, or as the screen's free area allows.
  void FitToScreen();
  // The buttons in their template places, or in the row below the scrolled
  // area of a dialog clientSize large.
  void PlaceButtons(bool inRow, const QSize& clientSize);
  QSize ScrollingClientSize(const QSize& room) const;
  int ButtonRowHeight() const;

  PhyTemplate m_phyTemplate;
  std::vector<RiseFallStepControls> m_riseFallSteps;
  QScrollArea* m_scrollArea = nullptr;
  QWidget* m_content = nullptr;
  QWidget* m_buttonRow = nullptr;
  // The buttons and their places in the template's area.
  std::vector<std::pair<QPushButton*, QRect>> m_buttonPlaces;
  QMetaObject::Connection m_focusFollower;
};
