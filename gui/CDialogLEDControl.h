// The LED Control page: the 20 values of the controller's LED configuration
// block (registers 0xA00B to 0xA00F in the power states S0, S3, S5 and
// Disable) as hexadecimal edit fields; import and export as a controller
// configuration file; the driver's LED simulation (the values go to the
// simulation file in the drivers folder and the controller restarts, on a
// worker thread) and its cancellation; and the burn of the block into the eFuse.
#pragma once
#include "CDialogBaseTab.h"
#include "KoraLEDManager.h"
#include "KoraTypes.h"
#include "LedConfigFile.h"
#include "LedSimulationFile.h"

#include <map>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One LED value of the page: its key in the configuration file, where the page
// keeps it and the field that edits it.
struct LedRegisterBinding {
  std::wstring key;
  uint32_t* value = nullptr;
  QLineEdit* edit = nullptr;
};

class CDialogLEDControl : public CDialogBaseTab {
  Q_OBJECT
public:
  // Control ids of the page's template.
  enum ControlId : int {
    IDC_GROUP_LED_SETTING = 1240,
    IDC_GROUP_DISABLE = 1264,
    IDC_BUTTON_SIMULATE = 1237,
    IDC_BUTTON_CANCEL_SIMULATE = 1275,
    IDC_BUTTON_IMPORT = 1241,
    IDC_BUTTON_EXPORT = 1238,
    IDC_BUTTON_APPLY = 1239,
    IDC_STATIC_STATUS = 1276,
    // The S0 group: its edit fields and their labels, registers 0xA00B to 0xA00F.
    IDC_GROUP_S0 = 1234,
    IDC_EDIT_S0_A00B = 1236,
    IDC_STATIC_S0_A00B = 1235,
    IDC_EDIT_S0_A00C = 1221,
    IDC_STATIC_S0_A00C = 1220,
    IDC_EDIT_S0_A00D = 1223,
    IDC_STATIC_S0_A00D = 1222,
    IDC_EDIT_S0_A00E = 1225,
    IDC_STATIC_S0_A00E = 1224,
    IDC_EDIT_S0_A00F = 1227,
    IDC_STATIC_S0_A00F = 1226,
    // The S3 group: its edit fields and their labels, registers 0xA00B to 0xA00F.
    IDC_GROUP_S3 = 1242,
    IDC_EDIT_S3_A00B = 1244,
    IDC_STATIC_S3_A00B = 1243,
    IDC_EDIT_S3_A00C = 1246,
    IDC_STATIC_S3_A00C = 1245,
    IDC_EDIT_S3_A00D = 1248,
    IDC_STATIC_S3_A00D = 1247,
    IDC_EDIT_S3_A00E = 1250,
    IDC_STATIC_S3_A00E = 1249,
    IDC_EDIT_S3_A00F = 1252,
    IDC_STATIC_S3_A00F = 1251,
    // The S5 group: its edit fields and their labels, registers 0xA00B to 0xA00F.
    IDC_GROUP_S5 = 1253,
    IDC_EDIT_S5_A00B = 1255,
    IDC_STATIC_S5_A00B = 1254,
    IDC_EDIT_S5_A00C = 1257,
    IDC_STATIC_S5_A00C = 1256,
    IDC_EDIT_S5_A00D = 1259,
    IDC_STATIC_S5_A00D = 1258,
    IDC_EDIT_S5_A00E = 1261,
    IDC_STATIC_S5_A00E = 1260,
    IDC_EDIT_S5_A00F = 1263,
    IDC_STATIC_S5_A00F = 1262,
    // The Disable group: its edit fields and their labels, registers 0xA00B to 0xA00F.
    IDC_EDIT_DISABLE_A00B = 1266,
    IDC_STATIC_DISABLE_A00B = 1265,
    IDC_EDIT_DISABLE_A00C = 1268,
    IDC_STATIC_DISABLE_A00C = 1267,
    IDC_EDIT_DISABLE_A00D = 1270,
    IDC_STATIC_DISABLE_A00D = 1269,
    IDC_EDIT_DISABLE_A00E = 1272,
    IDC_STATIC_DISABLE_A00E = 1271,
    IDC_EDIT_DISABLE_A00F = 1274,
    IDC_STATIC_DISABLE_A00F = 1273,
  };

  // LED states as GetLedState computes them.
  enum LedState : uint32_t {
    LED_STATE_NOT_CUSTOM = 0,
    LED_STATE_SIMULATING = 1,
    LED_STATE_CONFIGURED = 2,
    LED_STATE_RESTARTING = 3,
    LED_STATE_UNKNOWN = 255,
  };

  // Results of Simulate and CancelSimulate.
  enum SimulateResult : uint32_t {
    SIMULATE_DONE = 0,
    SIMULATE_NO_DEVICE = 1,
    SIMULATE_FILE_NOT_WRITTEN = 2,
    SIMULATE_NO_LED_MANAGER = 3,
    SIMULATE_MODE_NOT_SET = 4,
    SIMULATE_RESTART_FAILED = 5,
  };
  enum CancelResult : uint32_t {
    CANCEL_DONE = 0,
    CANCEL_RESTART_FAILED = 1,
    CANCEL_FILE_NOT_DELETED = 2,
  };

  CDialogLEDControl(QWidget* parent, uint8_t deviceIndex);
  ~CDialogLEDControl() override;

  BOOL UpdateLanguage() override;
  BOOL CanExit() override;
  BOOL InitData() override;
  void InitToolTip() override;

  // Worker thread: device and file work only; the GUI thread has read the
  // editors and disabled the controls before, and shows the result after.
  virtual uint32_t Simulate(const LedConfig& values);
  virtual uint32_t CancelSimulate();
  virtual BOOL RestartDevice();

  virtual void InitLedValues();
  virtual void UpdateCancelSimulateButton();
  virtual void HideDisableColumn();
  // Reads path (the simulation file when null) and shows the values; a file
  // that is not usable changes nothing (m_fileProblem says why).
  virtual LedConfigFile::ReadResult LoadConfigFile(const std::wstring* path);
  virtual LedConfigFile::ReadResult ReadConfigFile(const std::wstring& path);
  // Every field read as a 16-bit value; FALSE, with the values unchanged, when one is not.
  virtual BOOL UpdateValuesFromEdits();
  // Any thread: writes values to the file; false when the file or any key cannot be written.
  virtual BOOL WriteConfigFile(const std::wstring& path, const LedConfig& values);
  virtual void EnableControls(BOOL enable);
  virtual uint32_t GetLedState();
  virtual void ShowLedState(uint32_t state);
  virtual BOOL ConfirmEFuseWrite();

  void OnBnClickedButtonLedControlSimulate();
  void OnBnClickedButtonLedControlCancelSimulate();
  void OnBnClickedButtonLedControlExport();
  void OnBnClickedButtonLedControlImport();
  void OnBnClickedButtonLedControlApply();
  void OnEnChangeEditLedValue(int controlId);

  // What tests look at.
  QLineEdit* valueEdit(int valueIndex) const { return m_bindings.at(static_cast<size_t>(valueIndex)).edit; }
  QLabel* statusLine() const { return m_staticStatus; }
  const LedConfig& values() const { return m_values; }
  bool dirty() const { return m_bDirty; }
  const std::wstring& simulateCfgPath() const { return m_simulationFile.path(); }

  // The values a page starts with when no simulation file gives others.
  static LedConfig defaultValues();

protected:
  void BuildControls() override;

private:
  void ShowValues();
  // UpdateValuesFromEdits, with the invalid-value box naming the first field
  // refused and why.
  bool TakeValuesFromEdits();
  // GUI thread, around a worker: the restarting state before, the result after.
  void BeginWorker();
  bool StartPageWorker(std::function<uint32_t()> work, void (CDialogLEDControl::*done)(uint32_t));
  // The invalid-format box for a file or field that cannot be used, naming
  // the key and why.
  void ShowFileProblem(const LedConfigSection::Outcome& problem);
  // Apply's failure box for the burn step that failed (Check: refused before
  // the question; Burn: LED mode 31 may stand without a block).
  void ShowBurnFailure(LedBurnStep failedStep, const BurnRefusal& why);
  void OnSimulateDone(uint32_t result);
  void OnCancelSimulateDone(uint32_t result);
  // Deletes the simulation file; true when it is gone (also when it was not there).
  bool DeleteSimulationFile() const;
  // Simulate's steps after the file write; the result as Simulate gives it.
  uint32_t SetModeAndRestart();

  std::vector<QLineEdit*> m_edits;  // in LedConfig order
  QGroupBox* m_groupDisable = nullptr;
  std::vector<QWidget*> m_disableColumn;
  QPushButton* m_btnCancelSimulate = nullptr;
  QLabel* m_staticStatus = nullptr;

  LedSimulationFile m_simulationFile;
  LedConfigSection::Outcome m_fileProblem;  // of the last file read that was refused
  LedConfig m_values;
  // The LED blocks burned when ConfirmEFuseWrite asked: Apply burns only on that count.
  uint8_t m_askedWriteCount = 0;
  std::vector<LedRegisterBinding> m_bindings;
  bool m_bDirty = false;
};
