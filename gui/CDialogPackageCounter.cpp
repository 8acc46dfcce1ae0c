/*
 * Shows the controller's counters of received and sent packages, in three blocks (driver, MAC and
 * PHY UTP), read from the driver as one byte record. Each counter is a CounterField: a byte offset
 * and width in that record, plus the id of the edit that shows it. A constexpr template built from
 * the same fields lays the page out. Refresh, the auto-refresh timer and the PHY UTP check box
 * share m_packageCounterRecord, which keeps the last successful read. OnPrepareDevice must run
 * before InitData, because InitPhyUtpCounters reads the flag it sets.
 */
#include "CDialogPackageCounter.h"

#include "KoraDeviceInterface.h"
#include "KoraDriverInterface_Win.h"
#include "OstrelManager.h"
#include "SpinButtonControl.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

namespace {

// Bounds of the seconds spin box; at 999 s the interval, 999000 ms, still fits the int that the
// timer takes.
constexpr int kSecondsMin = 1;
constexpr int kSecondsMax = 999;
constexpr uint16_t kDefaultSeconds = 5;

using Field = CDialogPackageCounter::CounterField;
using enum CDialogPackageCounter::ControlId;

// The table's order fixes the edits' indices: the PHY UTP counters first, then the MAC counters,
// then the driver counters; kMacFirst and kDriverFirst depend on that order.
constexpr std::array<Field, CDialogPackageCounter::kCounterCount> kFields = {{
    // PHY UTP: RX good, RX error, TX good, TX error.
    {264, 8, IDC_EDIT_UTP_RX_GOOD_64_TO_1518, ">=64 and <=1518 Bytes:"},
    {272, 8, IDC_EDIT_UTP_RX_GOOD_OVER_1518, ">1518 Bytes:"},
    {280, 8, IDC_EDIT_UTP_RX_GOOD_UNDER_64, "<64 Bytes:"},
    {288, 4, IDC_EDIT_UTP_RX_ERROR_64_TO_1518, ">=64 and <=1518 Bytes:"},
    {292, 4, IDC_EDIT_UTP_RX_ERROR_OVER_1518, ">1518 Bytes:"},
    {296, 4, IDC_EDIT_UTP_RX_ERROR_UNDER_64, "<64 Bytes:"},
    {300, 4, IDC_EDIT_UTP_RX_ERROR_FSD_MISS, "FSD Miss:"},
    {304, 8, IDC_EDIT_UTP_TX_GOOD_64_TO_1518, ">=64 and <=1518 Bytes:"},
    {312, 8, IDC_EDIT_UTP_TX_GOOD_OVER_1518, ">1518 Bytes:"},
    {320, 8, IDC_EDIT_UTP_TX_GOOD_UNDER_64, "<64 Bytes:"},
    {328, 4, IDC_EDIT_UTP_TX_ERROR_64_TO_1518, ">=64 and <=1518 Bytes:"},
    {332, 4, IDC_EDIT_UTP_TX_ERROR_OVER_1518, ">1518 Bytes:"},
    {336, 4, IDC_EDIT_UTP_TX_ERROR_UNDER_64, "<64 Bytes:"},
    {340, 4, IDC_EDIT_UTP_TX_ERROR_FSD_MISS, "FSD Miss:"},
    // MAC.
    {104, 8, IDC_EDIT_MAC_GOOD_TX, "Good TX:"},
    {112, 8, IDC_EDIT_MAC_GOOD_RX_UCAST, "Good RX Ucast:"},
    {120, 8, IDC_EDIT_MAC_GOOD_RX_MULTICAST, "Good RX Multicast:"},
    {128, 8, IDC_EDIT_MAC_GOOD_RX_BROADCAST, "Good RX Broadcast:"},
    {136, 4, IDC_EDIT_MAC_TX_ABORT_EXCESS_COLLISIONS, "TX Abort Excess Collosions:"},
    {140, 4, IDC_EDIT_MAC_TX_LATE_COLLISIONS, "TX Late Collosions:"},
    {144, 4, IDC_EDIT_MAC_TX_DMA_UNDERRUN, "TX DMA Underrun:"},
    {148, 4, IDC_EDIT_MAC_TX_LOST_CRS, "TX Lost CRS:"},
    {152, 4, IDC_EDIT_MAC_TX_OK_BUT_DEFERRED, "TX OK but Deferred:"},
    {156, 4, IDC_EDIT_MAC_ONE_TRY, "One Try:"},
    {160, 4, IDC_EDIT_MAC_MORE_THAN_ONE_TRY, "More Than One Try:"},
    {164, 4, IDC_EDIT_MAC_TOTAL_RETRY, "Total Retry:"},
    {168, 4, IDC_EDIT_MAC_RX_CRC_ERROR, "RX CRC Error:"},
    {172, 4, IDC_EDIT_MAC_RX_ALIGNMENT_ERROR, "RX Alignment Error:"},
    {176, 4, IDC_EDIT_MAC_RX_RESOURCE_ERROR, "RX Resource Error:"},
    {180, 4, IDC_EDIT_MAC_RX_FIFO_OVERRUN_ERROR, "RX FIFO Overrun Error:"},
    {184, 4, IDC_EDIT_MAC_RX_CDT_FRAME, "RX CDT Frame:"},
    {188, 4, IDC_EDIT_MAC_RX_RUNT_ERROR, "RX Runt Error:"},
    {192, 4, IDC_EDIT_MAC_PHY_LINK_UP, "Ethernet PHY Link UP:"},
    {196, 4, IDC_EDIT_MAC_PHY_LINK_CHANGE, "Ethernet PHY Link Change:"},
    {200, 4, IDC_EDIT_MAC_MISC_INT_HANDLE, "Misc Int Handle:"},
    {204, 4, IDC_EDIT_MAC_MSI_RX_INT_HANDLE, "Msi RX INT Handle:"},
    {208, 4, IDC_EDIT_MAC_MSI_TX_INT_HANDLE, "Msi TX INT Handle:"},
    {212, 4, IDC_EDIT_MAC_RX_OWN_COMPLETE, "RX Own Complt:"},
    {216, 4, IDC_EDIT_MAC_TX_WRITE_TAIL, "TX Write Tail:"},
    {220, 4, IDC_EDIT_MAC_RX_BUFFER_UNAVAILABLE, "RX Buffer Unavailable:"},
    {224, 4, IDC_EDIT_MAC_PCS_PHY_LINK_AN, "PCS PHY LinkAn:"},
    {228, 4, IDC_EDIT_MAC_D0_RX_WAKE, "D0 RX Wake:"},
    {232, 4, IDC_EDIT_MAC_MMC_RX_CNT_NOT_CLEAR, "MMC RX CNT Not Clear:"},
    {236, 4, IDC_EDIT_MAC_MMC_TX_CNT_NOT_CLEAR, "MMC TX CNT Not Clear:"},
    {240, 4, IDC_EDIT_MAC_MMC_RX_CHECKSUM_CNT_NOT_CLEAR, "MMC RX Checksum CNT Not Clear:"},
    {244, 4, IDC_EDIT_MAC_RX_WATCHDOG_TIMEOUT, "RX Watch Dog Timeout:"},
    {248, 4, IDC_EDIT_MAC_TX_LATE_EXCOLLISION, "TX Late Excollision:"},
    {252, 4, IDC_EDIT_MAC_TX_LOSS_CARRY, "TX Loss Carry:"},
    {256, 4, IDC_EDIT_MAC_TX_JABBER_TIMEOUT, "TX Jabber Timeout:"},
    // Driver.
    {0, 8, IDC_EDIT_DRIVER_RX_UCAST_PACKAGE, "RX Ucast Package:"},
    {8, 8, IDC_EDIT_DRIVER_RX_UCAST_BYTE, "RX Ucast Byte:"},
    {16, 8, IDC_EDIT_DRIVER_RX_MULTICAST_PACKAGE, "RX Multicast Package:"},
    {24, 8, IDC_EDIT_DRIVER_RX_MULTICAST_BYTE, "RX Multicast Byte:"},
    {32, 8, IDC_EDIT_DRIVER_RX_BROADCAST_PACKAGE, "RX Broadcast Package:"},
    {40, 8, IDC_EDIT_DRIVER_RX_BROADCAST_BYTE, "RX Broadcast Byte:"},
    {48, 8, IDC_EDIT_DRIVER_TX_UCAST_PACKAGE, "TX Ucast Package:"},
    {56, 8, IDC_EDIT_DRIVER_TX_UCAST_BYTE, "TX Ucast Byte:"},
    {64, 8, IDC_EDIT_DRIVER_TX_MULTICAST_PACKAGE, "TX Multicast Package:"},
    {72, 8, IDC_EDIT_DRIVER_TX_MULTICAST_BYTE, "TX Multicast Byte:"},
    {80, 8, IDC_EDIT_DRIVER_TX_BROADCAST_PACKAGE, "TX Broadcast Package:"},
    {88, 8, IDC_EDIT_DRIVER_TX_BROADCAST_BYTE, "TX Broadcast Byte:"},
    {96, 4, IDC_EDIT_DRIVER_WAIT_SEND_PACKAGE, "Wait Send Package:"},
}};

// The PHY UTP sub-groups: their first field, size, box and text; the page shows
// the short frames first, although the block holds them after the others.
struct SubGroup {
  // Index into kFields of the sub-group's first counter; its counters follow one another there.
  size_t first;
  size_t count;
  int boxId;
  const char* text;
};
constexpr SubGroup kSubGroups[] = {
    {0, 3, CDialogPackageCounter::IDC_GROUP_UTP_RX_GOOD, "RX good packages from wire"},
    {3, 4, CDialogPackageCounter::IDC_GROUP_UTP_RX_ERROR, "RX error packages from wire"},
    {7, 3, CDialogPackageCounter::IDC_GROUP_UTP_TX_GOOD, "TX good packages from MAC"},
    {10, 4, CDialogPackageCounter::IDC_GROUP_UTP_TX_ERROR, "TX error packages from MAC"},
};
// The short frames' counter, third in its sub-group, takes row 0, so the sub-group's rows read
// <64, 64 to 1518, >1518, then FSD Miss.
constexpr int kSubGroupRow[] = {1, 2, 0, 3};  // row of the n-th field of a sub-group

// The MAC counters start right after the PHY UTP ones, and the driver counters right after the MAC
// ones.
constexpr size_t kMacFirst = CDialogPackageCounter::kPhyUtpCounters;
constexpr size_t kDriverFirst = kMacFirst + CDialogPackageCounter::kMacCounters;

// The page's template: the counters' rows follow from the fields and
// sub-groups above, each counter a label left of its read-only edit.
constexpr auto kTemplate = [] {
  using enum ControlKind;
  // Six refresh controls, three groups and the PHY UTP check box make the 10 fixed entries, plus
  // one box per sub-group and a label and an edit per counter.
  std::array<DialogControl, 10 + std::size(kSubGroups) + 2 * CDialogPackageCounter::kCounterCount>
      controls{};
  size_t next = 0;
  const auto add = [&](const DialogControl& control) { controls[next++] = control; };
  const auto counter = [&](size_t index, int x, int y, int labelWidth, int editWidth) {
    // The label sits 2 units lower than its 12-high edit and is 10 high, so the two share a centre
    // line.
    add({IDC_STATIC, Static, kFields[index].label, x, y + 2, labelWidth, 10});
    add({kFields[index].editId, Edit, nullptr, x + labelWidth + 4, y, editWidth, 12, kReadOnly});
  };

  // The coordinates are dialog units, inside the 791 by 485 page given to the base class.
  add({IDC_GROUP_REFRESH_CONTROL, Group, "Refresh Control", 7, 5, 250, 38});
  // The seconds field leaves the check box's caption room in every language.
  add({IDC_CHECK_AUTO_REFRESH, Check, "Auto Refresh (s)", 15, 20, 80, 12});
  add({IDC_EDIT_AUTO_REFRESH, Edit, nullptr, 105, 19, 40, 14});
  add({IDC_SPIN_AUTO_REFRESH, UpDown, nullptr, 145, 19, 11, 14});
  add({IDC_BUTTON_PACKAGE_COUNTER_REFRESH, Button, "Refresh", 162, 18, 45, 16});
  add({IDC_BUTTON_PACKAGE_COUNTER_CLEAR, Button, "Clear", 210, 18, 45, 16});

  add({IDC_GROUP_DRIVER, Group, "Driver Package Counter", 7, 48, 250, 232});
  for (size_t i = 0; i < CDialogPackageCounter::kDriverCounters; ++i) {
    counter(kDriverFirst + i, 15, 62 + 16 * static_cast<int>(i), 110, 120);
  }

  // The leading spaces keep the title clear of the check box that the next line places on the
  // group's top edge.
  add({IDC_GROUP_PHY_UTP, Group, "        PHY UTP Package Counter", 265, 5, 250, 335});
  add({IDC_CHECK_PHY_UTP_COUNTER, Check, nullptr, 271, 5, 12, 10});
  int y = 20;
  for (const SubGroup& sub : kSubGroups) {
    // Each sub-group box has 16 units of frame plus 16 per row; RX good, with 3 counters at y =
    // 20, is 64 high, and the next box starts at 20 + 64 + 5 = 89.
    const int height = 16 + 16 * static_cast<int>(sub.count);
    add({sub.boxId, Group, sub.text, 272, y, 236, height});
    for (size_t n = 0; n < sub.count; ++n) {
      // With y = 20, the RX good rows fall at 34 (<64), 50 (64 to 1518) and 66 (>1518).
      counter(sub.first + n, 280, y + 14 + 16 * kSubGroupRow[n], 100, 115);
    }
    y += height + 5;
  }

  // Within the tab's border, which the page lies inside.
  add({IDC_GROUP_MAC, Group, "MAC Package Counter", 523, 5, 258, 475});
  for (size_t i = 0; i < CDialogPackageCounter::kMacCounters; ++i) {
    // The MAC rows are 13 units apart, tighter than the driver's 16, so its long list fits the
    // group's height.
    counter(kMacFirst + i, 530, 17 + 13 * static_cast<int>(i), 132, 113);
  }
  // In a constant evaluation, reaching the throw stops compilation, so a wrong array size cannot
  // build.
  return next == controls.size() ? controls : throw "the template's size is wrong";
}();

} // namespace

// Returns the static table itself, valid for the whole run.
const std::array<CDialogPackageCounter::CounterField, CDialogPackageCounter::kCounterCount>&
CDialogPackageCounter::CounterFields() {
  return kFields;
}

// Reads the field's bytes little-endian: the loop goes from the last byte down, shifting each
// earlier one in below. With width 4 and bytes 01 02 00 00 the value is 0x0201 = 513.
uint64_t CDialogPackageCounter::CounterValue(const PackageCounterRecord& record, const CounterField& field) {
  uint64_t value = 0;
  for (size_t i = field.width; i-- > 0;) {
    value = (value << 8) | record.bytes[field.offset + i];
  }
  return value;
}

CDialogPackageCounter::CDialogPackageCounter(QWidget* parent, uint8_t deviceIndex)
    : CDialogBaseTab(parent, deviceIndex, 791, 485) {}

void CDialogPackageCounter::BuildControls() {
  CreateControls();
  ConnectHandlers();
}

// Stops the auto-refresh timer before the page goes away.
CDialogPackageCounter::~CDialogPackageCounter() { m_autoRefreshTimer.stop(); }

// Caches the edits by their kFields index, so ShowCounters and ClearCounters can walk index
// ranges.
void CDialogPackageCounter::CreateControls() {
  BuildFromTemplate(kTemplate);
  for (size_t i = 0; i < kCounterCount; ++i) {
    m_counterEdits[i] = DlgItem<QLineEdit>(kFields[i].editId);
  }
  m_checkAutoRefresh = DlgItem<QCheckBox>(IDC_CHECK_AUTO_REFRESH);
  m_editAutoRefresh = DlgItem<QLineEdit>(IDC_EDIT_AUTO_REFRESH);
  m_spinAutoRefresh = DlgItem<SpinButtonControl>(IDC_SPIN_AUTO_REFRESH);
  m_buttonRefresh = DlgItem<QPushButton>(IDC_BUTTON_PACKAGE_COUNTER_REFRESH);
  m_buttonClear = DlgItem<QPushButton>(IDC_BUTTON_PACKAGE_COUNTER_CLEAR);
  m_checkPhyUtpCounter = DlgItem<QCheckBox>(IDC_CHECK_PHY_UTP_COUNTER);
}

void CDialogPackageCounter::ConnectHandlers() {
  ConnectClicks<CDialogPackageCounter>({
      {IDC_BUTTON_PACKAGE_COUNTER_REFRESH, &CDialogPackageCounter::OnBnClickedButtonPackageCounterRefresh},
      {IDC_BUTTON_PACKAGE_COUNTER_CLEAR, &CDialogPackageCounter::OnBnClickedButtonPackageCounterClear},
      {IDC_CHECK_AUTO_REFRESH, &CDialogPackageCounter::OnBnClickedCheckAutoRefresh},
      {IDC_CHECK_PHY_UTP_COUNTER, &CDialogPackageCounter::OnBnClickedCheckPhyUtpCounter},
  });
}

BOOL CDialogPackageCounter::OnInitDialog() {
  // The page has no tool tips of its own.
  InitData();
  return TRUE;
}

// The result is kept for InitPhyUtpCounters, which runs later.
void CDialogPackageCounter::OnPrepareDevice() {
  // Switching the checker off changes the controller: at the main window's
  // start, as it always was, even while the page is not shown.
  m_bCheckerOffAtStart = SwitchPhyUtpCheckerOff();
}

BOOL CDialogPackageCounter::InitData() {
  // Each init runs to its end before the results are combined, so one failure does not skip the
  // others.
  const bool refresh = InitAutoRefresh() == TRUE;
  const bool utp = InitPhyUtpCounters() == TRUE;
  const bool driver = InitDriverCounters() == TRUE;
  const bool mac = InitMacCounters() == TRUE;
  return refresh && utp && driver && mac ? TRUE : FALSE;
}

BOOL CDialogPackageCounter::UpdateLanguage() {
  setControlTextById(m_checkAutoRefresh, IDS_AUTO_REFRESH);
  setControlTextById(m_buttonRefresh, IDS_REFRESH);
  setControlTextById(m_buttonClear, IDS_CLEAR);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Initialisation

BOOL CDialogPackageCounter::InitAutoRefresh() {
  m_spinAutoRefresh->setRange(kSecondsMin, kSecondsMax);
  m_editAutoRefresh->setText(QString::number(kDefaultSeconds));
  m_buttonClear->hide();
  return TRUE;
}

// Returns FALSE when the checker could not be switched off at the start; the counters are shown
// all the same.
BOOL CDialogPackageCounter::InitPhyUtpCounters() {
  for (size_t i = 0; i < kPhyUtpCounters; ++i) {
    centerEditTextVertically(m_counterEdits[i]);
  }
  // The checker was switched off when the main window started (OnPrepareDevice).
  if (m_bCheckerOffAtStart) {
    // Unticks the box so it matches the checker's state; if switching it off failed, the box keeps
    // its template state.
    m_checkPhyUtpCounter->setChecked(false);
  }
  const BOOL shown = ShowPhyUtpCounters();
  return m_bCheckerOffAtStart && shown ? TRUE : FALSE;
}

BOOL CDialogPackageCounter::InitMacCounters() { return ShowMacCounters(); }

BOOL CDialogPackageCounter::InitDriverCounters() { return ShowDriverCounters(); }

// ---------------------------------------------------------------------------
// Reading and showing

BOOL CDialogPackageCounter::RefreshCounters() {
  // Any missing link returns FALSE before reading, and the shown values stay as they were.
  if (m_pKoraDeviceInterface == nullptr) {
    return FALSE;
  }
  KoraDriverInterface_Win* driver = m_pKoraDeviceInterface->getDriverInterface();
  if (driver == nullptr) {
    return FALSE;
  }
  // Read into a block of its own: a failed read leaves the shown values and the record alone.
  PackageCounterRecord record{};
  if (driver->readPackageCounters(&record) != RESULT_OK) {
    return FALSE;
  }
  // Only a full read replaces the kept record.
  m_packageCounterRecord = record;
  // Each refresh switches the PHY UTP checker off again and unticks its box. The counters are
  // still shown when that fails, but the result is FALSE, so the Refresh button reports an error.
  const BOOL disabled = DisablePhyUtpCounter();
  const BOOL utp = ShowPhyUtpCounters();
  const BOOL mac = ShowMacCounters();
  const BOOL drv = ShowDriverCounters();
  return disabled && utp && mac && drv ? TRUE : FALSE;
}

BOOL CDialogPackageCounter::DisablePhyUtpCounter() {
  if (!SwitchPhyUtpCheckerOff()) {
    return FALSE;
  }
  m_checkPhyUtpCounter->setChecked(false);
  return TRUE;
}

// Returns false when there is no device object, no PHY manager, or the write of 0 fails.
bool CDialogPackageCounter::SwitchPhyUtpCheckerOff() {
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  return phy != nullptr && phy->setPhyUtpChecker(0) == RESULT_OK;
}

// Formats the kept record, so it shows the same values until the next successful read.
BOOL CDialogPackageCounter::ShowCounters(size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) {
    m_counterEdits[i]->setText(QString::number(CounterValue(m_packageCounterRecord, kFields[i])));
  }
  return TRUE;
}

// Sets only the shown text to 0; neither the record nor the controller changes, and the next
// refresh shows the read values again.
BOOL CDialogPackageCounter::ClearCounters(size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) {
    m_counterEdits[i]->setText(QStringLiteral("0"));
  }
  return TRUE;
}

BOOL CDialogPackageCounter::ShowDriverCounters() { return ShowCounters(kDriverFirst, kDriverCounters); }
BOOL CDialogPackageCounter::ShowMacCounters() { return ShowCounters(kMacFirst, kMacCounters); }

BOOL CDialogPackageCounter::ShowPhyUtpCounters() {
  ShowPhyUtpRxGood();
  ShowPhyUtpRxError();
  ShowPhyUtpTxGood();
  ShowPhyUtpTxError();
  return TRUE;
}

BOOL CDialogPackageCounter::ShowPhyUtpRxGood() { return ShowCounters(kSubGroups[0].first, kSubGroups[0].count); }
BOOL CDialogPackageCounter::ShowPhyUtpRxError() { return ShowCounters(kSubGroups[1].first, kSubGroups[1].count); }
BOOL CDialogPackageCounter::ShowPhyUtpTxGood() { return ShowCounters(kSubGroups[2].first, kSubGroups[2].count); }
BOOL CDialogPackageCounter::ShowPhyUtpTxError() { return ShowCounters(kSubGroups[3].first, kSubGroups[3].count); }

// The Clear button calls this but is hidden by InitAutoRefresh.
BOOL CDialogPackageCounter::ClearPhyUtpCounters() {
  ClearPhyUtpRxGood();
  ClearPhyUtpRxError();
  ClearPhyUtpTxGood();
  ClearPhyUtpTxError();
  return TRUE;
}

BOOL CDialogPackageCounter::ClearPhyUtpRxGood() { return ClearCounters(kSubGroups[0].first, kSubGroups[0].count); }
BOOL CDialogPackageCounter::ClearPhyUtpRxError() { return ClearCounters(kSubGroups[1].first, kSubGroups[1].count); }
BOOL CDialogPackageCounter::ClearPhyUtpTxGood() { return ClearCounters(kSubGroups[2].first, kSubGroups[2].count); }
BOOL CDialogPackageCounter::ClearPhyUtpTxError() { return ClearCounters(kSubGroups[3].first, kSubGroups[3].count); }

// ---------------------------------------------------------------------------
// Handlers

void CDialogPackageCounter::OnBnClickedButtonPackageCounterRefresh() {
  if (RefreshCounters() == FALSE) {
    showMessageById(this, IDS_ERROR, IDS_READ_PHY_FAILED, MB_ICONERROR);
  }
}

void CDialogPackageCounter::OnBnClickedButtonPackageCounterClear() { ClearPhyUtpCounters(); }

// Unticking stops the timer and gives back the controls that set or replace it.
void CDialogPackageCounter::OnBnClickedCheckAutoRefresh() {
  if (!m_checkAutoRefresh->isChecked()) {
    m_autoRefreshTimer.stop();
    m_editAutoRefresh->setEnabled(true);
    m_spinAutoRefresh->setEnabled(true);
    m_buttonRefresh->setEnabled(true);
    return;
  }
  // While the timer runs, its interval cannot be edited and manual refresh is off.
  m_editAutoRefresh->setEnabled(false);
  m_spinAutoRefresh->setEnabled(false);
  m_buttonRefresh->setEnabled(false);
  // A typed value is not clamped to the spin box's range. Even the largest 16-bit value, 65535 s,
  // gives 65535000 ms, which fits an int.
  uint16_t seconds = SpinButtonControl::lowWordOfText(m_editAutoRefresh->text());
  // A zero is replaced by the default 5 s, which is also written back to the field, so the field
  // shows the interval in use.
  if (seconds == 0) {
    seconds = kDefaultSeconds;
    m_editAutoRefresh->setText(QString::number(kDefaultSeconds));
  }
  m_autoRefreshIntervalMs = static_cast<int>(seconds) * 1000;
  // Restarting a running QBasicTimer replaces its interval; for example, 12 s gives 12000 ms.
  m_autoRefreshTimer.start(m_autoRefreshIntervalMs, this);
}

void CDialogPackageCounter::OnBnClickedCheckPhyUtpCounter() {
  const bool ticked = m_checkPhyUtpCounter->isChecked();
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  if (phy == nullptr) {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  // Writes 1 when the box is ticked and 0 when it is not, and reports the failure in a message.
  if (phy->setPhyUtpChecker(ticked ? 1 : 0) != RESULT_OK) {
    showMessageById(this, IDS_ERROR, IDS_WRITE_PHY_FAILED, MB_ICONERROR);
  }
}

// On a timer tick a failed refresh shows no message; the old values stay.
void CDialogPackageCounter::OnTimer(uintptr_t id) {
  if (id == kAutoRefreshTimerId) {
    RefreshCounters();
  }
}

void CDialogPackageCounter::timerEvent(QTimerEvent* event) {
  // Only the auto-refresh timer's events go to OnTimer; any other timer event goes to the base
  // class.
  if (event->timerId() == m_autoRefreshTimer.timerId()) {
    OnTimer(kAutoRefreshTimerId);
    return;
  }
  CDialogBaseTab::timerEvent(event);
}
