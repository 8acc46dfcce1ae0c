#include "CDialogPackageCounter.h"

#include "KoraDeviceInterface.h"
#include "KoraDriverInterface_Win.h"
#include "OstrelManager.h"
#include "SpinButtonControl.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

namespace {

constexpr int kSecondsMin = 1;
constexpr int kSecondsMax = 999;
constexpr uint16_t kDefaultSeconds = 5;

using Field = CDialogPackageCounter::CounterField;

constexpr std::array<Field, CDialogPackageCounter::kCounterCount> kFields = {{
    // PHY UTP: RX good, RX error, TX good, TX error.
    {264, 8, 1130, ">=64 and <=1518 Bytes:"},
    {272, 8, 1132, ">1518 Bytes:"},
    {280, 8, 1128, "<64 Bytes:"},
    {288, 4, 1135, ">=64 and <=1518 Bytes:"},
    {292, 4, 1137, ">1518 Bytes:"},
    {296, 4, 1133, "<64 Bytes:"},
    {300, 4, 1140, "FSD Miss:"},
    {304, 8, 1146, ">=64 and <=1518 Bytes:"},
    {312, 8, 1148, ">1518 Bytes:"},
    {320, 8, 1144, "<64 Bytes:"},
    {328, 4, 1152, ">=64 and <=1518 Bytes:"},
    {332, 4, 1154, ">1518 Bytes:"},
    {336, 4, 1150, "<64 Bytes:"},
    {340, 4, 1157, "FSD Miss:"},
    // MAC.
    {104, 8, 1134, "Good TX:"},
    {112, 8, 1136, "Good RX Ucast:"},
    {120, 8, 1138, "Good RX Multicast:"},
    {128, 8, 1149, "Good RX Broadcast:"},
    {136, 4, 1139, "TX Abort Excess Collosions:"},
    {140, 4, 1151, "TX Late Collosions:"},
    {144, 4, 1153, "TX DMA Underrun:"},
    {148, 4, 1155, "TX Lost CRS:"},
    {152, 4, 1156, "TX OK but Deferred:"},
    {156, 4, 1159, "One Try:"},
    {160, 4, 1160, "More Than One Try:"},
    {164, 4, 1161, "Total Retry:"},
    {168, 4, 1162, "RX CRC Error:"},
    {172, 4, 1166, "RX Alignment Error:"},
    {176, 4, 1167, "RX Resource Error:"},
    {180, 4, 1168, "RX FIFO Overrun Error:"},
    {184, 4, 1169, "RX CDT Frame:"},
    {188, 4, 1171, "RX Runt Error:"},
    {192, 4, 1204, "Ethernet PHY Link UP:"},
    {196, 4, 1205, "Ethernet PHY Link Change:"},
    {200, 4, 1176, "Misc Int Handle:"},
    {204, 4, 1177, "Msi RX INT Handle:"},
    {208, 4, 1178, "Msi TX INT Handle:"},
    {212, 4, 1179, "RX Own Complt:"},
    {216, 4, 1184, "TX Write Tail:"},
    {220, 4, 1185, "RX Buffer Unavailable:"},
    {224, 4, 1186, "PCS PHY LinkAn:"},
    {228, 4, 1187, "D0 RX Wake:"},
    {232, 4, 1189, "MMC RX CNT Not Clear:"},
    {236, 4, 1194, "MMC TX CNT Not Clear:"},
    {240, 4, 1195, "MMC RX Checksum CNT Not Clear:"},
    {244, 4, 1196, "RX Watch Dog Timeout:"},
    {248, 4, 1197, "TX Late Excollision:"},
    {252, 4, 1202, "TX Loss Carry:"},
    {256, 4, 1203, "TX Jabber Timeout:"},
    // Driver.
    {0, 8, 1212, "RX Ucast Package:"},
    {8, 8, 1213, "RX Ucast Byte:"},
    {16, 8, 1214, "RX Multicast Package:"},
    {24, 8, 1215, "RX Multicast Byte:"},
    {32, 8, 1228, "RX Broadcast Package:"},
    {40, 8, 1229, "RX Broadcast Byte:"},
    {48, 8, 1230, "TX Ucast Package:"},
    {56, 8, 1231, "TX Ucast Byte:"},
    {64, 8, 1236, "TX Multicast Package:"},
    {72, 8, 1237, "TX Multicast Byte:"},
    {80, 8, 1238, "TX Broadcast Package:"},
    {88, 8, 1239, "TX Broadcast Byte:"},
    {96, 4, 1243, "Wait Send Package:"},
}};

// The PHY UTP sub-groups: their first field, size, box and text; the page shows
// the short frames first, although the block holds them after the others.
struct SubGroup {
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
constexpr int kSubGroupRow[] = {1, 2, 0, 3};  // row of the n-th field of a sub-group

constexpr size_t kMacFirst = CDialogPackageCounter::kPhyUtpCounters;
constexpr size_t kDriverFirst = kMacFirst + CDialogPackageCounter::kMacCounters;

} // namespace

const std::array<CDialogPackageCounter::CounterField, CDialogPackageCounter::kCounterCount>&
CDialogPackageCounter::CounterFields() {
  return kFields;
}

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

CDialogPackageCounter::~CDialogPackageCounter() { m_autoRefreshTimer.stop(); }

void CDialogPackageCounter::CreateControls() {
  const auto group = [&](int id, const char* text, int x, int y, int cx, int cy) {
    place(id, new QGroupBox(QString::fromLatin1(text), this), x, y, cx, cy);
  };
  // One counter: its label left of its read-only edit.
  const auto counter = [&](size_t index, int x, int y, int labelWidth, int editWidth) {
    const Field& field = kFields[index];
    place(0, new QLabel(QString::fromLatin1(field.label), this), x, y + 2, labelWidth, 10);
    QLineEdit* edit = place(field.editId, new QLineEdit(this), x + labelWidth + 4, y, editWidth, 12);
    edit->setReadOnly(true);
    m_counterEdits[index] = edit;
  };

  group(IDC_GROUP_REFRESH_CONTROL, "Refresh Control", 7, 5, 250, 38);
  // The seconds field leaves the check box's caption room in every language.
  m_checkAutoRefresh = place(IDC_CHECK_AUTO_REFRESH, new QCheckBox(QStringLiteral("Auto Refresh (s)"), this), 15,
                             20, 80, 12);
  m_editAutoRefresh = place(IDC_EDIT_AUTO_REFRESH, new QLineEdit(this), 105, 19, 40, 14);
  m_spinAutoRefresh = place(IDC_SPIN_AUTO_REFRESH, new SpinButtonControl(this), 145, 19, 11, 14);
  m_spinAutoRefresh->setBuddy(m_editAutoRefresh);
  m_buttonRefresh = place(IDC_BUTTON_PACKAGE_COUNTER_REFRESH, new QPushButton(QStringLiteral("Refresh"), this),
                          162, 18, 45, 16);
  m_buttonClear =
      place(IDC_BUTTON_PACKAGE_COUNTER_CLEAR, new QPushButton(QStringLiteral("Clear"), this), 210, 18, 45, 16);

  group(IDC_GROUP_DRIVER, "Driver Package Counter", 7, 48, 250, 232);
  for (size_t i = 0; i < kDriverCounters; ++i) {
    counter(kDriverFirst + i, 15, 62 + 16 * static_cast<int>(i), 110, 120);
  }

  group(IDC_GROUP_PHY_UTP, "        PHY UTP Package Counter", 265, 5, 250, 335);
  m_checkPhyUtpCounter = place(IDC_CHECK_PHY_UTP_COUNTER, new QCheckBox(this), 271, 5, 12, 10);
  int y = 20;
  for (const SubGroup& sub : kSubGroups) {
    const int height = 16 + 16 * static_cast<int>(sub.count);
    group(sub.boxId, sub.text, 272, y, 236, height);
    for (size_t n = 0; n < sub.count; ++n) {
      counter(sub.first + n, 280, y + 14 + 16 * kSubGroupRow[n], 100, 115);
    }
    y += height + 5;
  }

  // Within the tab's border, which the page lies inside.
  group(IDC_GROUP_MAC, "MAC Package Counter", 523, 5, 258, 475);
  for (size_t i = 0; i < kMacCounters; ++i) {
    counter(kMacFirst + i, 530, 17 + 13 * static_cast<int>(i), 132, 113);
  }
}

void CDialogPackageCounter::ConnectHandlers() {
  connect(m_buttonRefresh, &QPushButton::clicked, this, [this]() { OnBnClickedButtonPackageCounterRefresh(); });
  connect(m_buttonClear, &QPushButton::clicked, this, [this]() { OnBnClickedButtonPackageCounterClear(); });
  connect(m_checkAutoRefresh, &QCheckBox::clicked, this, [this]() { OnBnClickedCheckAutoRefresh(); });
  connect(m_checkPhyUtpCounter, &QCheckBox::clicked, this, [this]() { OnBnClickedCheckPhyUtpCounter(); });
}

BOOL CDialogPackageCounter::OnInitDialog() {
  // The page has no tool tips of its own.
  InitData();
  return TRUE;
}

void CDialogPackageCounter::OnPrepareDevice() {
  // Switching the checker off changes the controller: at the main window's
  // start, as it always was, even while the page is not shown.
  m_bCheckerOffAtStart = SwitchPhyUtpCheckerOff();
}

BOOL CDialogPackageCounter::InitData() {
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

BOOL CDialogPackageCounter::InitPhyUtpCounters() {
  for (size_t i = 0; i < kPhyUtpCounters; ++i) {
    centerEditTextVertically(m_counterEdits[i]);
  }
  // The checker was switched off when the main window started (OnPrepareDevice).
  if (m_bCheckerOffAtStart) {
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
  m_packageCounterRecord = record;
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

bool CDialogPackageCounter::SwitchPhyUtpCheckerOff() {
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  return phy != nullptr && phy->setPhyUtpChecker(0) == RESULT_OK;
}

BOOL CDialogPackageCounter::ShowCounters(size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) {
    m_counterEdits[i]->setText(QString::number(CounterValue(m_packageCounterRecord, kFields[i])));
  }
  return TRUE;
}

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

void CDialogPackageCounter::OnBnClickedCheckAutoRefresh() {
  if (!m_checkAutoRefresh->isChecked()) {
    m_autoRefreshTimer.stop();
    m_editAutoRefresh->setEnabled(true);
    m_spinAutoRefresh->setEnabled(true);
    m_buttonRefresh->setEnabled(true);
    return;
  }
  m_editAutoRefresh->setEnabled(false);
  m_spinAutoRefresh->setEnabled(false);
  m_buttonRefresh->setEnabled(false);
  uint16_t seconds = SpinButtonControl::lowWordOfText(m_editAutoRefresh->text());
  if (seconds == 0) {
    seconds = kDefaultSeconds;
    m_editAutoRefresh->setText(QString::number(kDefaultSeconds));
  }
  m_autoRefreshIntervalMs = static_cast<int>(seconds) * 1000;
  m_autoRefreshTimer.start(m_autoRefreshIntervalMs, this);
}

void CDialogPackageCounter::OnBnClickedCheckPhyUtpCounter() {
  const bool ticked = m_checkPhyUtpCounter->isChecked();
  OstrelManager* phy = m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
  if (phy == nullptr) {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (phy->setPhyUtpChecker(ticked ? 1 : 0) != RESULT_OK) {
    showMessageById(this, IDS_ERROR, IDS_WRITE_PHY_FAILED, MB_ICONERROR);
  }
}

void CDialogPackageCounter::OnTimer(uintptr_t id) {
  if (id == kAutoRefreshTimerId) {
    RefreshCounters();
  }
}

void CDialogPackageCounter::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_autoRefreshTimer.timerId()) {
    OnTimer(kAutoRefreshTimerId);
    return;
  }
  CDialogBaseTab::timerEvent(event);
}
