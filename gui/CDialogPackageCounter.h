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
    // The edits of the PHY UTP counters.
    IDC_EDIT_UTP_RX_GOOD_64_TO_1518 = 1130,
    IDC_EDIT_UTP_RX_GOOD_OVER_1518 = 1132,
    IDC_EDIT_UTP_RX_GOOD_UNDER_64 = 1128,
    IDC_EDIT_UTP_RX_ERROR_64_TO_1518 = 1135,
    IDC_EDIT_UTP_RX_ERROR_OVER_1518 = 1137,
    IDC_EDIT_UTP_RX_ERROR_UNDER_64 = 1133,
    IDC_EDIT_UTP_RX_ERROR_FSD_MISS = 1140,
    IDC_EDIT_UTP_TX_GOOD_64_TO_1518 = 1146,
    IDC_EDIT_UTP_TX_GOOD_OVER_1518 = 1148,
    IDC_EDIT_UTP_TX_GOOD_UNDER_64 = 1144,
    IDC_EDIT_UTP_TX_ERROR_64_TO_1518 = 1152,
    IDC_EDIT_UTP_TX_ERROR_OVER_1518 = 1154,
    IDC_EDIT_UTP_TX_ERROR_UNDER_64 = 1150,
    IDC_EDIT_UTP_TX_ERROR_FSD_MISS = 1157,
    // The edits of the MAC counters.
    IDC_EDIT_MAC_GOOD_TX = 1134,
    IDC_EDIT_MAC_GOOD_RX_UCAST = 1136,
    IDC_EDIT_MAC_GOOD_RX_MULTICAST = 1138,
    IDC_EDIT_MAC_GOOD_RX_BROADCAST = 1149,
    IDC_EDIT_MAC_TX_ABORT_EXCESS_COLLISIONS = 1139,
    IDC_EDIT_MAC_TX_LATE_COLLISIONS = 1151,
    IDC_EDIT_MAC_TX_DMA_UNDERRUN = 1153,
    IDC_EDIT_MAC_TX_LOST_CRS = 1155,
    IDC_EDIT_MAC_TX_OK_BUT_DEFERRED = 1156,
    IDC_EDIT_MAC_ONE_TRY = 1159,
    IDC_EDIT_MAC_MORE_THAN_ONE_TRY = 1160,
    IDC_EDIT_MAC_TOTAL_RETRY = 1161,
    IDC_EDIT_MAC_RX_CRC_ERROR = 1162,
    IDC_EDIT_MAC_RX_ALIGNMENT_ERROR = 1166,
    IDC_EDIT_MAC_RX_RESOURCE_ERROR = 1167,
    IDC_EDIT_MAC_RX_FIFO_OVERRUN_ERROR = 1168,
    IDC_EDIT_MAC_RX_CDT_FRAME = 1169,
    IDC_EDIT_MAC_RX_RUNT_ERROR = 1171,
    IDC_EDIT_MAC_PHY_LINK_UP = 1204,
    IDC_EDIT_MAC_PHY_LINK_CHANGE = 1205,
    IDC_EDIT_MAC_MISC_INT_HANDLE = 1176,
    IDC_EDIT_MAC_MSI_RX_INT_HANDLE = 1177,
    IDC_EDIT_MAC_MSI_TX_INT_HANDLE = 1178,
    IDC_EDIT_MAC_RX_OWN_COMPLETE = 1179,
    IDC_EDIT_MAC_TX_WRITE_TAIL = 1184,
    IDC_EDIT_MAC_RX_BUFFER_UNAVAILABLE = 1185,
    IDC_EDIT_MAC_PCS_PHY_LINK_AN = 1186,
    IDC_EDIT_MAC_D0_RX_WAKE = 1187,
    IDC_EDIT_MAC_MMC_RX_CNT_NOT_CLEAR = 1189,
    IDC_EDIT_MAC_MMC_TX_CNT_NOT_CLEAR = 1194,
    IDC_EDIT_MAC_MMC_RX_CHECKSUM_CNT_NOT_CLEAR = 1195,
    IDC_EDIT_MAC_RX_WATCHDOG_TIMEOUT = 1196,
    IDC_EDIT_MAC_TX_LATE_EXCOLLISION = 1197,
    IDC_EDIT_MAC_TX_LOSS_CARRY = 1202,
    IDC_EDIT_MAC_TX_JABBER_TIMEOUT = 1203,
    // The edits of the driver's counters.
    IDC_EDIT_DRIVER_RX_UCAST_PACKAGE = 1212,
    IDC_EDIT_DRIVER_RX_UCAST_BYTE = 1213,
    IDC_EDIT_DRIVER_RX_MULTICAST_PACKAGE = 1214,
    IDC_EDIT_DRIVER_RX_MULTICAST_BYTE = 1215,
    IDC_EDIT_DRIVER_RX_BROADCAST_PACKAGE = 1228,
    IDC_EDIT_DRIVER_RX_BROADCAST_BYTE = 1229,
    IDC_EDIT_DRIVER_TX_UCAST_PACKAGE = 1230,
    IDC_EDIT_DRIVER_TX_UCAST_BYTE = 1231,
    IDC_EDIT_DRIVER_TX_MULTICAST_PACKAGE = 1236,
    IDC_EDIT_DRIVER_TX_MULTICAST_BYTE = 1237,
    IDC_EDIT_DRIVER_TX_BROADCAST_PACKAGE = 1238,
    IDC_EDIT_DRIVER_TX_BROADCAST_BYTE = 1239,
    IDC_EDIT_DRIVER_WAIT_SEND_PACKAGE = 1243,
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
