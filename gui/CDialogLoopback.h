// The Loopback Test page of the main window: the cable (external) and PHY
// (internal) loopback tests at the chosen speeds and number of rounds, and the
// PHY's remote loopback switched on or off.
//
// The page owns one loopback tester, created when the page is initialised:
// that puts the controller's driver into its diagnostic state, and the page's
// destruction (after its workers have ended) releases the tester, which takes
// the driver out of it again. The frame tests run on workers: the GUI thread
// reads the speeds and the count first, the worker only runs the tester and
// hands its result back to the page, which reports it and enables the
// controls. The remote-loopback buttons run on the GUI thread; while a test or
// a remote loopback is active, the controls that could start another are off.
// When the window closes (or the page goes) during a test, the test stops at
// its next frame, leaves the diagnostic state and puts auto-negotiation back
// as after a failure, and reports nothing; then the page and its tester go.
#pragma once
#include <atomic>
#include "CDialogBaseTab.h"

#include <cstdint>
#include <map>

class KoraLoopbackTester;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpinButtonControl;

// What a frame test reads from its group of controls.
struct LoopbackTestParams {
  uint8_t use10M = 0;
  uint8_t use100M = 0;
  uint8_t use1000M = 0;
  uint16_t testCount = 1;
};

class CDialogLoopback : public CDialogBaseTab {
  Q_OBJECT
public:
  enum ControlId : int {
    IDC_GROUP_PHY_SPEED = 1064,
    IDC_RADIO_REMOTE_10M = 1066,
    IDC_RADIO_REMOTE_100M = 1067,
    IDC_RADIO_REMOTE_1000M = 1068,
    IDC_GROUP_CABLE = 1217,
    IDC_CHECK_CABLE_10M = 1218,
    IDC_CHECK_CABLE_100M = 1219,
    IDC_CHECK_CABLE_1000M = 1220,
    IDC_STATIC_CABLE_COUNT = 1221,
    IDC_EDIT_CABLE_COUNT = 1222,
    IDC_SPIN_CABLE_COUNT = 1223,
    IDC_BUTTON_CABLE_START = 1224,
    IDC_GROUP_PHY = 1225,
    IDC_CHECK_PHY_10M = 1226,
    IDC_CHECK_PHY_100M = 1227,
    IDC_CHECK_PHY_1000M = 1228,
    IDC_EDIT_PHY_COUNT = 1229,
    IDC_SPIN_PHY_COUNT = 1230,
    IDC_STATIC_PHY_COUNT = 1231,
    IDC_BUTTON_PHY_START = 1232,
    IDC_GROUP_CABLE_SPEED = 1233,
    IDC_GROUP_REMOTE = 1234,
    IDC_BUTTON_REMOTE_ENABLE = 1241,
    IDC_BUTTON_REMOTE_DISABLE = 1242,
    IDC_GROUP_REMOTE_SPEED = 1302,
    // Not in the dialog template: the text shown while closing waits for a test.
    IDC_STATIC_WAITING = 2001,
  };

  // Results of the frame tests, as the reports show them.
  static constexpr uint32_t kResultPassed = 0;
  static constexpr uint32_t kResultThreadFailed = 1;
  static constexpr uint32_t kResultNoTester = 2;
  static constexpr uint32_t kResultDiagnosticRefused = 3;
  // Another program tested the controller throughout the wait: nothing was changed.
  static constexpr uint32_t kResultControllerBusy = 4;
  // The controller's test lock cannot be made at all: nothing was changed.
  static constexpr uint32_t kResultTestLockFailed = 5;

  CDialogLoopback(QWidget* parent, uint8_t deviceIndex);
  ~CDialogLoopback() override;

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
  // The window closes only after a running test ended: the page says so.
  void ShowWaitingForWorkers() override;
  // A running test stops at its next frame and shows no report.
  void StopWorkers() override;


  virtual int32_t ReadCableTestParams(LoopbackTestParams* params);
  virtual int32_t ReadPhyTestParams(LoopbackTestParams* params);
  virtual void ReportCableTestResult(uint32_t result);
  virtual void ReportPhyTestResult(uint32_t result);
  virtual void OnRemoteLoopbackDisabled(int32_t result);
  virtual KoraLoopbackTester* GetLoopbackTester();
  virtual int32_t CreateLoopbackTester();
  virtual void DestroyLoopbackTester();
  virtual BOOL InitCableTestCount();
  virtual BOOL InitPhyTestCount();
  virtual BOOL ShowRemoteLoopbackStatus();
  virtual void BeginCableTest();
  virtual void BeginPhyTest();
  virtual void OnRemoteLoopbackEnabled();
  virtual void EnableCableGroup(BOOL enable);
  virtual void EnablePhyGroup(BOOL enable);
  virtual void EnableRemoteGroup(BOOL enable);

  // The frame tests as the workers run them: the tester only, no widget.
  static uint32_t DoCableLoopbackTest(CDialogLoopback* page, LoopbackTestParams params);
  static uint32_t DoPHYLoopbackTest(CDialogLoopback* page, LoopbackTestParams params);

  void OnBnClickedButtonCableLoopbackStart();
  void OnBnClickedButtonPhyLoopbackStart();
  void OnBnClickedButtonRemoteLoopbackEnable();
  void OnBnClickedButtonRemoteLoopbackDisable();

protected:
  BOOL OnInitDialog() override;
  void OnPrepareDevice() override;
  void BuildControls() override;
  // The tester the page creates; tests hand in their own.
  virtual KoraLoopbackTester* NewLoopbackTester();
  // Starts a frame-test worker; false when no thread can be started.
  virtual bool StartTestWorker(bool cable, LoopbackTestParams params);

  KoraLoopbackTester* m_pKoraLoopbackTester = nullptr;
  bool m_bTesterCreated = false;

private:
  void CreateControls();
  void ConnectHandlers();
  BOOL InitTestCount(SpinButtonControl* spin, QLineEdit* edit);
  int32_t ReadTestParams(QCheckBox* c10, QCheckBox* c100, QCheckBox* c1000, QLineEdit* edit,
                         LoopbackTestParams* params);
  void ReportTestResult(uint32_t result);
  // The controller's test lock, named when the tester was made; empty without one.
  const std::wstring& TestLockName() const;
  void EnableControls(std::initializer_list<QWidget*> controls, BOOL enable);

  QCheckBox* m_checkCable10M = nullptr;
  QCheckBox* m_checkCable100M = nullptr;
  QCheckBox* m_checkCable1000M = nullptr;
  SpinButtonControl* m_spinCableCount = nullptr;
  QLineEdit* m_editCableCount = nullptr;
  QPushButton* m_buttonCableStart = nullptr;
  QCheckBox* m_checkPhy10M = nullptr;
  QCheckBox* m_checkPhy100M = nullptr;
  QCheckBox* m_checkPhy1000M = nullptr;
  SpinButtonControl* m_spinPhyCount = nullptr;
  QLineEdit* m_editPhyCount = nullptr;
  QPushButton* m_buttonPhyStart = nullptr;
  QRadioButton* m_radioRemote10M = nullptr;
  QRadioButton* m_radioRemote100M = nullptr;
  QRadioButton* m_radioRemote1000M = nullptr;
  QPushButton* m_buttonRemoteEnable = nullptr;
  QPushButton* m_buttonRemoteDisable = nullptr;
  QLabel* m_staticWaiting = nullptr;
  // The window or the page is going: a test's result is no longer shown.
  bool m_bStopping = false;
  // The same for a test still waiting for the controller's test lock.
  std::atomic<bool> m_stopWaitingForLock{false};
  std::wstring m_testLockName;
  // Why the test lock could not be made: the worker sets it before it hands
  // over its result.
  uint32_t m_testLockError = 0;

};
