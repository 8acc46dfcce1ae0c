// The PHY Template page of the main window: the PHY's transmitter test modes
// at 10, 100 and 1000 Mb/s, started and stopped around the driver's normal
// mode, with a time-stamped log; the extended registers 0x51 and 0x57 in
// hexadecimal; and the calibration dialog of the transmit template (Advance).
#pragma once
#include "CDialogBaseTab.h"
#include "DialogLayoutResizer.h"

#include <map>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class OstrelManager;
class KoraDriverInterface_Win;
class KoraTestLock;

class CDialogPHYTemplateTab : public CDialogBaseTab {
  Q_OBJECT
public:
  // Control ids of the page's template.
  enum ControlId : int {
    IDC_GROUP_SPEED = 1063,
    IDC_RADIO_SPEED_10M = 1064,
    IDC_RADIO_SPEED_100M = 1065,
    IDC_RADIO_SPEED_1000M = 1066,
    IDC_GROUP_10M = 1067,
    IDC_RADIO_10M_HARMONIC = 1070,
    IDC_RADIO_10M_VOLTAGE = 1071,
    IDC_RADIO_10M_LINK_PULSE = 1072,
    IDC_RADIO_10M_SINE = 1073,
    IDC_RADIO_10M_NORMAL = 1074,
    IDC_BUTTON_10M_START = 1083,
    IDC_BUTTON_10M_STOP = 1075,
    IDC_GROUP_100M = 1068,
    IDC_BUTTON_100M_START = 1002,
    IDC_BUTTON_100M_STOP = 1003,
    IDC_GROUP_1000M = 1069,
    IDC_RADIO_1000M_WAVEFORM = 1076,
    IDC_RADIO_1000M_JITTER_MASTER = 1077,
    IDC_RADIO_1000M_JITTER_SLAVE = 1079,
    IDC_RADIO_1000M_DISTORTION = 1080,
    IDC_BUTTON_1000M_START = 1078,
    IDC_BUTTON_1000M_STOP = 1081,
    IDC_GROUP_CALIBRATION = 1086,
    IDC_STATIC_REG51 = 1087,
    IDC_EDIT_REG51 = 1088,
    IDC_BUTTON_READ_REG51 = 1084,
    IDC_BUTTON_WRITE_REG51 = 1085,
    IDC_STATIC_REG57 = 1089,
    IDC_EDIT_REG57 = 1090,
    IDC_BUTTON_READ_REG57 = 1091,
    IDC_BUTTON_WRITE_REG57 = 1092,
    IDC_BUTTON_ADVANCE = 1093,
    IDC_EDIT_LOG = 1082,
  };

  // Event codes of FormatTestLog.
  enum TestEvent : int { TEST_EVENT_START = 1, TEST_EVENT_STOP = 2, TEST_EVENT_FAILED = 255 };

  CDialogPHYTemplateTab(QWidget* parent, uint8_t deviceIndex);
  ~CDialogPHYTemplateTab() override;
  // A start's result when another program tested the controller throughout
  // the wait for its test lock: nothing was changed.
  static constexpr int32_t kControllerBusy = -4;
  // A start's result when the controller's test lock cannot be made at all.
  static constexpr int32_t kTestLockFailed = -5;

  BOOL UpdateLanguage() override;
  BOOL CanExit() override;
  // A running test mode stops, as by its Stop button: the window is going.
  void StopWorkers() override;
  BOOL InitData() override;

  virtual BOOL InitLayout();
  virtual BOOL InitSpeedSelection();
  virtual BOOL InitTest10M();
  virtual BOOL InitTest100M();
  virtual BOOL InitTest1000M();
  virtual BOOL InitRegisterEdits();
  virtual BOOL ReadRegister51();
  virtual BOOL ReadRegister57();
  virtual int GetSelectedSpeedId();
  virtual int GetSelected10MTestId();
  virtual int GetSelected1000MTestId();
  virtual uint32_t Get10MTestMode();
  virtual uint32_t Get1000MTestMode();
  virtual void OnTestStarted();
  virtual void OnTestStopped();
  virtual BOOL Select10MGroup();
  virtual BOOL Select100MGroup();
  virtual BOOL Select1000MGroup();
  virtual void EnableSpeedRadios(BOOL enable);
  virtual void Enable10MGroup(BOOL enable);
  virtual void Enable100MGroup(BOOL enable);
  virtual void Enable1000MGroup(BOOL enable);
  virtual void EnableRegisterGroup(BOOL enable);
  virtual void ShowCalibrationGroup(BOOL show);
  virtual int32_t Start10MTest();
  virtual int32_t Start100MTest();
  virtual int32_t Start1000MTest();
  virtual int32_t Before100MTestStart();
  virtual int32_t Before100MTestStop();
  virtual int32_t StopTest();
  virtual void AppendLog(const std::wstring& text);
  virtual std::wstring FormatTestLog(int code);
  virtual void LogTestEvent(int code);

  // Runs the calibration dialog modally for this page's controller.
  virtual void RunCalibrationDialog();

  bool isTesting() const { return m_bTesting; }

  // Message handlers (public so that tests can drive them like clicks).
  void OnBnClickedRadioSpeed(int id);
  void OnBnClickedButton10MStart();
  void OnBnClickedButton100MStart();
  void OnBnClickedButton1000MStart();
  void OnBnClickedButton10MStop();
  void OnBnClickedButton100MStop();
  void OnBnClickedButton1000MStop();
  void OnBnClickedButtonReadReg51();
  void OnBnClickedButtonReadReg57();
  void OnBnClickedButtonWriteReg51();
  void OnBnClickedButtonWriteReg57();
  void OnBnClickedButtonAdvance();

protected:
  void BuildControls() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetEnabled(int id, bool enable);
  int FirstChecked(std::initializer_list<int> ids) const;

  // The three checks that open every start and the stop: 0, or -1 (no device
  // object), -2 (no driver link), -3 (no PHY manager).
  int32_t GetTestParts(KoraDriverInterface_Win** driver, OstrelManager** phy);
  // Leaves the driver's normal mode, runs the PHY's start and, when that
  // fails after the driver left normal mode, leaves the test mode again.
  template <typename StartPhy>
  int32_t StartTest(StartPhy startPhy);
  static int32_t LeaveTestMode(KoraDriverInterface_Win* driver, OstrelManager* phy);

  void StartClicked(int32_t status, void (CDialogPHYTemplateTab::*enableGroup)(BOOL), int stopId);
  void StopClicked(int32_t status, void (CDialogPHYTemplateTab::*enableGroup)(BOOL));
  BOOL ReadRegister(uint32_t reg, int editId);
  void ReadRegisterClicked(BOOL (CDialogPHYTemplateTab::*read)());
  void WriteRegisterClicked(uint32_t reg, int editId);

  DialogLayoutResizer m_resizer;
  bool m_bTesting = false;
  // The controller's test lock, held from a test mode's start to its stop:
  // no other program's loopback test forces the PHY meanwhile.
  std::unique_ptr<KoraTestLock> m_testLock;
  // Why the last start could not make the test lock.
  uint32_t m_testLockError = 0;
};
