// The Package Counter page of the main window: the packet counters the
// controller's driver keeps (its own receive and transmit counters, the MAC's
// and the PHY's UTP packet-checker counters), read in one 344-byte block by a
// button or a timer, and the switch of the PHY's UTP packet checker.
//
// Every refresh switches the checker off after the read: the checker counts
// from the moment the user ticks it until the next refresh. Everything runs on
// the GUI thread; the timer arrives as an event, so refreshes never overlap.
#pragma once
#include "CDialogBaseTab.h"
#include "KoraTypes.h"

#include <QBasicTimer>
#include <array>
#include <cstdint>
#include <map>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SpinButtonControl;

class CDialogPackageCounter : public CDialogBaseTab {
  Q_OBJECT
public:
  enum ControlId : int {
    IDC_BUTTON_PACKAGE_COUNTER_REFRESH = 1124,
    IDC_GROUP_REFRESH_CONTROL = 1126,
    IDC_SPIN_AUTO_REFRESH = 1127,
    IDC_EDIT_AUTO_REFRESH = 1141,
    IDC_CHECK_AUTO_REFRESH = 1142,
    IDC_GROUP_PHY_UTP = 1143,
    IDC_CHECK_PHY_UTP_COUNTER = 1145,
    IDC_GROUP_MAC = 1147,
    IDC_BUTTON_PACKAGE_COUNTER_CLEAR = 1158,
    IDC_GROUP_DRIVER = 1216,
    IDC_GROUP_UTP_RX_GOOD = 1092,
    IDC_GROUP_UTP_RX_ERROR = 1099,
    IDC_GROUP_UTP_TX_GOOD = 1108,
    IDC_GROUP_UTP_TX_ERROR = 1115,
  };
  static constexpr uintptr_t kAutoRefreshTimerId = 1001;

  // One counter of the block: where it is, how wide, and the edit that shows it.
  struct CounterField {
    uint16_t offset;
    uint8_t width;  // 8 or 4 bytes, unsigned
    int editId;
    const char* label;
  };
  static constexpr size_t kPhyUtpCounters = 14;
  static constexpr size_t kMacCounters = 35;
  static constexpr size_t kDriverCounters = 13;
  static constexpr size_t kCounterCount = kPhyUtpCounters + kMacCounters + kDriverCounters;
  // Every counter, PHY UTP first, then MAC, then driver, each in block order.
  static const std::array<CounterField, kCounterCount>& CounterFields();
  // The counter's value in a block, as the page shows it.
  static uint64_t CounterValue(const PackageCounterRecord& record, const CounterField& field);

  CDialogPackageCounter(QWidget* parent, uint8_t deviceIndex);
  ~CDialogPackageCounter() override;

  BOOL UpdateLanguage() override;
  BOOL InitData() override;

  const PackageCounterRecord& packageCounterRecord() const { return m_packageCounterRecord; }
  bool autoRefreshActive() const { return m_autoRefreshTimer.isActive(); }
  int autoRefreshIntervalMs() const { return m_autoRefreshIntervalMs; }
  // The Qt timer behind timer 1001 (0 while auto refresh is off).
  int autoRefreshQtTimerId() const { return m_autoRefreshTimer.timerId(); }

  virtual BOOL InitAutoRefresh();
  virtual BOOL InitPhyUtpCounters();
  virtual BOOL InitMacCounters();
  virtual BOOL InitDriverCounters();
  virtual BOOL RefreshCounters();
  virtual BOOL DisablePhyUtpCounter();
  virtual BOOL ShowPhyUtpCounters();
  virtual BOOL ShowMacCounters();
  virtual BOOL ShowDriverCounters();
  virtual BOOL ClearPhyUtpCounters();
  virtual BOOL ShowPhyUtpRxGood();
  virtual BOOL ShowPhyUtpRxError();
  virtual BOOL ShowPhyUtpTxGood();
  virtual BOOL ShowPhyUtpTxError();
  virtual BOOL ClearPhyUtpRxGood();
  virtual BOOL ClearPhyUtpRxError();
  virtual BOOL ClearPhyUtpTxGood();
  virtual BOOL ClearPhyUtpTxError();

  void OnBnClickedButtonPackageCounterRefresh();
  void OnBnClickedButtonPackageCounterClear();
  void OnBnClickedCheckAutoRefresh();
  void OnBnClickedCheckPhyUtpCounter();
  // The window timer: timer 1001 refreshes, silently.
  void OnTimer(uintptr_t id);

protected:
  BOOL OnInitDialog() override;
  void OnPrepareDevice() override;
  void BuildControls() override;
  void timerEvent(QTimerEvent* event) override;

private:
  void CreateControls();
  void ConnectHandlers();
  bool SwitchPhyUtpCheckerOff();
  // Shows (or clears to "0") the counters [first, first + count) of the field table.
  BOOL ShowCounters(size_t first, size_t count);
  BOOL ClearCounters(size_t first, size_t count);

  QCheckBox* m_checkAutoRefresh = nullptr;
  SpinButtonControl* m_spinAutoRefresh = nullptr;
  QLineEdit* m_editAutoRefresh = nullptr;
  QPushButton* m_buttonRefresh = nullptr;
  QPushButton* m_buttonClear = nullptr;
  QCheckBox* m_checkPhyUtpCounter = nullptr;
  std::array<QLineEdit*, kCounterCount> m_counterEdits{};
  PackageCounterRecord m_packageCounterRecord{};
  bool m_bCheckerOffAtStart = false;

  QBasicTimer m_autoRefreshTimer;
  int m_autoRefreshIntervalMs = 0;
};
