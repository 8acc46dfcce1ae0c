#include "CDialogRegDump.h"

#include "BuiltinPictures.h"
#include "CellColourDelegate.h"

#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "MacAddressText.h"
#include "StringTable.h"
#include "qz/crtnumbers.h"
#include "HexWord.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <span>

namespace {

constexpr int kGridColumns = 17;
constexpr int kGridRows = 16;
constexpr int kLedModeEntries = 5;

QString format(const wchar_t* pattern, unsigned long value) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, pattern, value);
  return QString::fromWCharArray(text);
}

} // namespace

CDialogRegDump::CDialogRegDump(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex, 798, 485) {}

void CDialogRegDump::BuildControls() {
  CreateControls();
  DoDataExchange();
  ConnectHandlers();
}

CDialogRegDump::~CDialogRegDump() { WaitForWorkers(); }

// ---------------------------------------------------------------------------
// Controls

void CDialogRegDump::CreateControls() {
  const auto label = [&](int id, const QString& text, int x, int y, int cx, int cy) {
    return place(id, new QLabel(text, this), x, y, cx, cy);
  };
  const auto button = [&](int id, const QString& text, int x, int y, int cx, int cy) {
    return place(id, new QPushButton(text, this), x, y, cx, cy);
  };
  const auto edit = [&](int id, int x, int y, int cx, int cy) { return place(id, new QLineEdit(this), x, y, cx, cy); };
  // Group boxes first: the controls inside them are their siblings, drawn above.
  const auto group = [&](int id, const QString& text, int x, int y, int cx, int cy) {
    QWidget* box = place(id, new QGroupBox(text, this), x, y, cx, cy);
    box->lower();
    return box;
  };
  group(IDC_GROUP_MAC, "MAC Address", 491, 29, 291, 51);
  group(IDC_GROUP_PCI, "PCI Information", 492, 105, 291, 108);
  group(IDC_GROUP_LED_MODE, " LED ", 491, 227, 291, 35);
  group(IDC_GROUP_WOL, " WOL ", 491, 273, 291, 35);
  group(IDC_GROUP_DEV_LOST, "Device stability optimization", 492, 322, 291, 35);
  group(IDC_GROUP_ASPM, "Power optimization", 492, 370, 291, 35);
  group(IDC_GROUP_LED_PATCH, "LED customization", 491, 418, 291, 35);

  label(IDC_STATIC_EFUSE_HEADING, "eFuse Register", 7, 17, 75, 12);
  const QString bar(10, QLatin1Char(' '));
  const std::pair<int, COLORREF> legends[] = {
      {IDC_STATIC_LEGEND_A, kRegionAColour}, {IDC_STATIC_LEGEND_B, kRegionBColour}, {IDC_STATIC_LEGEND_C, kRegionCColour}};
  const int legendX[] = {295, 360, 425};
  for (int i = 0; i < 3; ++i) {
    QWidget* legend = label(legends[i].first, bar, legendX[i], 16, 22, 9);
    // The legend's spaces are drawn on the region's colour: a bar of it.
    legend->setAutoFillBackground(true);
    QPalette palette = legend->palette();
    palette.setColor(QPalette::Window, CellColourDelegate::toQColor(legends[i].second));
    legend->setPalette(palette);
  }
  label(IDC_STATIC_REGION_A, "Region A", 319, 16, 33, 12);
  label(IDC_STATIC_REGION_B, "Region B", 384, 16, 33, 12);
  label(IDC_STATIC_REGION_C, "Region C", 449, 16, 33, 12);
  place(IDC_LIST_EFUSE, new QTableWidget(this), 7, 30, 472, 185);
  label(IDC_STATIC_PATCH_HEADING, "Region C", 7, 226, 75, 12);
  place(IDC_LIST_PATCH, new QTableWidget(this), 7, 239, 472, 239);
  button(IDC_BUTTON_REFRESH, QString(), 754, 3, 21, 19);

  edit(IDC_EDIT_MAC, 503, 45, 150, 21);
  button(IDC_BUTTON_MAC_READ, "Read", 657, 48, 49, 16);
  button(IDC_BUTTON_MAC_WRITE, "Write", 713, 48, 49, 16);

  label(IDC_STATIC_SUBSYS_DEVICE, "Subsystem(Device) ID:", 509, 124, 84, 10);
  edit(IDC_EDIT_SUBSYS_DEVICE, 597, 118, 165, 19);
  label(IDC_STATIC_SUBSYS_VENDOR, "Subsystem Vendor ID:", 509, 148, 83, 10);
  edit(IDC_EDIT_SUBSYS_VENDOR, 597, 142, 165, 19);
  label(IDC_STATIC_REVISION, "Revision ID:", 509, 171, 84, 9);
  edit(IDC_EDIT_REVISION, 597, 166, 165, 18)->setEnabled(false);
  button(IDC_BUTTON_PCI_READ, "Read", 657, 193, 49, 16);
  button(IDC_BUTTON_PCI_WRITE, "Write", 713, 193, 49, 16);

  label(IDC_STATIC_LED_MODE, "Mode:", 513, 241, 43, 12);
  place(IDC_COMBO_LED_MODE, new QComboBox(this), 557, 240, 93, 12);
  button(IDC_BUTTON_LED_MODE_REFRESH, "Refresh", 657, 238, 49, 16);
  button(IDC_BUTTON_LED_MODE_APPLY, "Apply", 713, 238, 49, 16);

  place(IDC_RADIO_WOL_ENABLE, new QRadioButton("Enable", this), 512, 288, 32, 10);
  place(IDC_RADIO_WOL_DISABLE, new QRadioButton("Disable", this), 579, 288, 32, 10);
  button(IDC_BUTTON_WOL_REFRESH, "Refresh", 657, 284, 49, 16);
  button(IDC_BUTTON_WOL_APPLY, "Apply", 713, 284, 49, 16);

  place(IDC_CHECK_DEV_LOST, new QCheckBox("Enable", this), 512, 337, 37, 10);
  place(IDC_COMBO_DEV_LOST, new QComboBox(this), 557, 335, 92, 12);
  button(IDC_BUTTON_DEV_LOST_REFRESH, "Refresh", 657, 333, 49, 16);
  button(IDC_BUTTON_DEV_LOST_APPLY, "Apply", 713, 333, 49, 16);

  place(IDC_CHECK_ASPM, new QCheckBox("Enable", this), 512, 385, 37, 10);
  place(IDC_COMBO_ASPM, new QComboBox(this), 557, 384, 92, 12)->setVisible(false);
  button(IDC_BUTTON_ASPM_REFRESH, "Refresh", 657, 380, 49, 16);
  button(IDC_BUTTON_ASPM_APPLY, "Apply", 713, 381, 49, 16);

  place(IDC_CHECK_LED_PATCH, new QCheckBox("Enable", this), 511, 433, 37, 10);
  button(IDC_BUTTON_LED_PATCH_REFRESH, "Refresh", 657, 429, 49, 16);
  button(IDC_BUTTON_LED_PATCH_APPLY, "Apply", 713, 429, 49, 16);

  for (QTableWidget* list : {static_cast<QTableWidget*>(m_controls[IDC_LIST_EFUSE]),
                             static_cast<QTableWidget*>(m_controls[IDC_LIST_PATCH])}) {
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the list for the next control, as from a Windows list view;
    // the arrow keys walk its cells.
    list->setTabKeyNavigation(false);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setMinimumSectionSize(1);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 3);
    list->setWordWrap(false);
  }
}

void CDialogRegDump::DoDataExchange() {
  const auto bind = [this](auto*& member, int id) {
    member = static_cast<std::remove_reference_t<decltype(member)>>(m_controls.at(id));
  };
  bind(m_listPatch, IDC_LIST_PATCH);
  bind(m_listEFuse, IDC_LIST_EFUSE);
  bind(m_btnRefresh, IDC_BUTTON_REFRESH);
  bind(m_editMac, IDC_EDIT_MAC);
  bind(m_btnMacRead, IDC_BUTTON_MAC_READ);
  bind(m_btnMacWrite, IDC_BUTTON_MAC_WRITE);
  bind(m_editSubsysDevice, IDC_EDIT_SUBSYS_DEVICE);
  bind(m_editSubsysVendor, IDC_EDIT_SUBSYS_VENDOR);
  bind(m_editRevision, IDC_EDIT_REVISION);
  bind(m_btnPciRead, IDC_BUTTON_PCI_READ);
  bind(m_btnPciWrite, IDC_BUTTON_PCI_WRITE);
  bind(m_comboLedMode, IDC_COMBO_LED_MODE);
  bind(m_btnLedModeRefresh, IDC_BUTTON_LED_MODE_REFRESH);
  bind(m_btnLedModeApply, IDC_BUTTON_LED_MODE_APPLY);
  bind(m_radioWolEnable, IDC_RADIO_WOL_ENABLE);
  bind(m_radioWolDisable, IDC_RADIO_WOL_DISABLE);
  bind(m_btnWolRefresh, IDC_BUTTON_WOL_REFRESH);
  bind(m_btnWolApply, IDC_BUTTON_WOL_APPLY);
  bind(m_checkDevLost, IDC_CHECK_DEV_LOST);
  bind(m_comboDevLost, IDC_COMBO_DEV_LOST);
  bind(m_btnDevLostRefresh, IDC_BUTTON_DEV_LOST_REFRESH);
  bind(m_btnDevLostApply, IDC_BUTTON_DEV_LOST_APPLY);
  bind(m_checkAspm, IDC_CHECK_ASPM);
  bind(m_btnAspmRefresh, IDC_BUTTON_ASPM_REFRESH);
  bind(m_btnAspmApply, IDC_BUTTON_ASPM_APPLY);
  bind(m_checkLedPatch, IDC_CHECK_LED_PATCH);
  bind(m_btnLedPatchRefresh, IDC_BUTTON_LED_PATCH_REFRESH);
  bind(m_btnLedPatchApply, IDC_BUTTON_LED_PATCH_APPLY);
}

void CDialogRegDump::ConnectHandlers() {
  const auto onClick = [this](QAbstractButton* button, void (CDialogRegDump::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler]() { (this->*handler)(); });
  };
  onClick(m_btnRefresh, &CDialogRegDump::OnBnClickedButtonRefresh);
  onClick(m_btnMacRead, &CDialogRegDump::OnBnClickedButtonMacRead);
  onClick(m_btnMacWrite, &CDialogRegDump::OnBnClickedButtonMacWrite);
  onClick(m_btnPciRead, &CDialogRegDump::OnBnClickedButtonPciRead);
  onClick(m_btnPciWrite, &CDialogRegDump::OnBnClickedButtonPciWrite);
  onClick(m_btnLedModeRefresh, &CDialogRegDump::OnBnClickedButtonLedModeRefresh);
  onClick(m_btnLedModeApply, &CDialogRegDump::OnBnClickedButtonLedModeApply);
  onClick(m_btnWolRefresh, &CDialogRegDump::OnBnClickedButtonWolRefresh);
  onClick(m_btnWolApply, &CDialogRegDump::OnBnClickedButtonWolApply);
  onClick(m_checkDevLost, &CDialogRegDump::OnBnClickedCheckDevLost);
  onClick(m_btnDevLostRefresh, &CDialogRegDump::OnBnClickedButtonDevLostRefresh);
  onClick(m_btnDevLostApply, &CDialogRegDump::OnBnClickedButtonDevLostApply);
  onClick(m_checkAspm, &CDialogRegDump::OnBnClickedCheckAspm);
  onClick(m_btnAspmRefresh, &CDialogRegDump::OnBnClickedButtonAspmRefresh);
  onClick(m_btnAspmApply, &CDialogRegDump::OnBnClickedButtonAspmApply);
  onClick(m_checkLedPatch, &CDialogRegDump::OnBnClickedCheckLedPatch);
  onClick(m_btnLedPatchRefresh, &CDialogRegDump::OnBnClickedButtonLedPatchRefresh);
  onClick(m_btnLedPatchApply, &CDialogRegDump::OnBnClickedButtonLedPatchApply);
  connect(m_listPatch, &QTableWidget::cellDoubleClicked, this, [this]() { OnNMDblclkListPatch(); });
  m_listEFuse->setItemDelegate(
      new CellColourDelegate(m_listEFuse, [this](int row, int column) { return OnNMCustomdrawListEFuse(row, column); },
                             true));
  m_listPatch->setItemDelegate(
      new CellColourDelegate(m_listPatch, [this](int row, int column) { return OnNMCustomdrawListPatch(row, column); }));
}

KoraEFuseManager* CDialogRegDump::eFuseManager() const {
  return m_pKoraDeviceInterface == nullptr ? nullptr : m_pKoraDeviceInterface->getEFuseManager();
}

int CDialogRegDump::ShowBox(UINT captionId, UINT textId, UINT type) {
  return showMessageById(this, captionId, textId, type);
}

// ---------------------------------------------------------------------------
// Start-up, texts and sizing

void CDialogRegDump::InitToolTip() {
  CDialogBaseTab::InitToolTip();
  if (!loadText(IDS_REFRESH).isEmpty()) {
    SetToolTipById(m_btnRefresh, IDS_REFRESH);
  }
}

BOOL CDialogRegDump::InitData() {
  RefresheFuseReg();
  InitLayout();
  InitRefreshButton();
  InitLists();
  InitMacGroup();
  InitPciGroup();
  InitLedModeGroup();
  InitWolGroup();
  InitDevLostGroup();
  InitAspmGroup();
  InitLedPatchGroup();
  return TRUE;
}

void CDialogRegDump::RefreshPage() { RefreshAll(); }

void CDialogRegDump::InitLayout() { m_layoutResizer.setOwner(this); }

void CDialogRegDump::InitRefreshButton() {
  const QIcon picture = BuiltinPictures::icon(QStringLiteral("refresh.png"));
  m_btnRefresh->setIcon(picture);
  const int side = std::min(m_btnRefresh->width(), m_btnRefresh->height()) - 6;
  m_btnRefresh->setIconSize(QSize(side, side));
}

std::pair<int, int> CDialogRegDump::GridColumnWidths(int clientWidth) {
  const int column = clientWidth / kGridColumns;
  return {clientWidth - (kGridColumns - 1) * column, column};
}

void CDialogRegDump::InitLists() {
  // The grid: a heading column and one column per low nibble, filling the width.
  m_listEFuse->setColumnCount(kGridColumns);
  m_listEFuse->setRowCount(kGridRows);
  QStringList headings{QString()};
  for (int k = 1; k < kGridColumns; ++k) {
    headings << format(L"%02X", static_cast<unsigned long>(k - 1));
  }
  m_listEFuse->setHorizontalHeaderLabels(headings);
  const auto [first, other] = GridColumnWidths(m_listEFuse->width() - 2 * m_listEFuse->frameWidth());
  for (int k = 0; k < kGridColumns; ++k) {
    m_listEFuse->setColumnWidth(k, k == 0 ? first : other);
  }
  for (int r = 0; r < kGridRows; ++r) {
    for (int k = 0; k < kGridColumns; ++k) {
      auto* cell = new QTableWidgetItem(k == 0 ? format(L"%02X", static_cast<unsigned long>(r * 16)) : QString());
      cell->setTextAlignment(Qt::AlignCenter);
      m_listEFuse->setItem(r, k, cell);
    }
  }
  QHeaderView* gridHeader = m_listEFuse->horizontalHeader();
  gridHeader->setSectionResizeMode(QHeaderView::Fixed);
  gridHeader->setSectionsClickable(false);
  gridHeader->setHighlightSections(false);
  FillEFuseGrid();

  BuildCellColours();

  m_listPatch->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_listPatch->setShowGrid(true);
  m_listPatch->setColumnCount(3);
  m_listPatch->setHorizontalHeaderLabels({QStringLiteral("Index"), QStringLiteral("Address"), QStringLiteral("Value")});
  const int widths[] = {100, 250, 335};
  for (int k = 0; k < 3; ++k) {
    m_listPatch->horizontalHeaderItem(k)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listPatch->setColumnWidth(k, widths[k]);
  }
  FillPatchList();
  QHeaderView* patchHeader = m_listPatch->horizontalHeader();
  patchHeader->setSectionResizeMode(QHeaderView::Fixed);
  patchHeader->setSectionsClickable(false);
  patchHeader->setHighlightSections(false);
}

BOOL CDialogRegDump::UpdateLanguage() {
  const std::pair<UINT, std::vector<int>> texts[] = {
      {IDS_EFUSE_REGISTER, {IDC_STATIC_EFUSE_HEADING}},
      {IDS_MAC_ADDRESS, {IDC_GROUP_MAC}},
      {IDS_PCI_INFORMATION, {IDC_GROUP_PCI}},
      {IDS_READ, {IDC_BUTTON_MAC_READ, IDC_BUTTON_PCI_READ}},
      {IDS_WRITE, {IDC_BUTTON_MAC_WRITE, IDC_BUTTON_PCI_WRITE}},
      {IDS_REFRESH,
       {IDC_BUTTON_LED_MODE_REFRESH, IDC_BUTTON_WOL_REFRESH, IDC_BUTTON_DEV_LOST_REFRESH, IDC_BUTTON_ASPM_REFRESH,
        IDC_BUTTON_LED_PATCH_REFRESH}},
      {IDS_APPLY,
       {IDC_BUTTON_LED_MODE_APPLY, IDC_BUTTON_WOL_APPLY, IDC_BUTTON_DEV_LOST_APPLY, IDC_BUTTON_ASPM_APPLY,
        IDC_BUTTON_LED_PATCH_APPLY}},
      {IDS_MODE, {IDC_STATIC_LED_MODE}},
      {IDS_ENABLE, {IDC_RADIO_WOL_ENABLE, IDC_CHECK_DEV_LOST, IDC_CHECK_ASPM, IDC_CHECK_LED_PATCH}},
      {IDS_DISABLE, {IDC_RADIO_WOL_DISABLE}},
      {IDS_STABILITY_OPTIMIZATION, {IDC_GROUP_DEV_LOST}},
      {IDS_POWER_OPTIMIZATION, {IDC_GROUP_ASPM}},
      {IDS_LED_CUSTOMIZATION, {IDC_GROUP_LED_PATCH}},
  };
  for (const auto& [stringId, ids] : texts) {
    for (int id : ids) {
      setControlTextById(GetDlgItem(id), stringId);
    }
  }
  FitButtonTexts();
  SetToolTipById(m_btnRefresh, IDS_REFRESH);
  setListColumnTextById(m_listPatch, 0, IDS_INDEX);
  setListColumnTextById(m_listPatch, 1, IDS_ADDRESS);
  setListColumnTextById(m_listPatch, 2, IDS_VALUE);
  return TRUE;
}

void CDialogRegDump::FitButtonTexts() {
  // The template's widths suit the 8-point dialog font; where this platform's
  // font needs more, a radio button or check box grows into the free space to
  // its right (up to its neighbour) rather than cutting its text.
  const std::pair<QAbstractButton*, QWidget*> buttons[] = {{m_radioWolEnable, m_radioWolDisable},
                                                           {m_radioWolDisable, m_btnWolRefresh},
                                                           {m_checkDevLost, m_btnDevLostRefresh},
                                                           {m_checkAspm, m_btnAspmRefresh},
                                                           {m_checkLedPatch, m_btnLedPatchRefresh}};
  for (const auto& [button, neighbour] : buttons) {
    const int templateWidth = m_templateWidths.try_emplace(button, button->width()).first->second;
    const int room = neighbour->x() - button->x() - 2;
    button->resize(std::max(templateWidth, std::min(button->sizeHint().width(), room)), button->height());
  }
}

void CDialogRegDump::resizeEvent(QResizeEvent* event) {
  CDialogBaseTab::resizeEvent(event);
  m_layoutResizer.setClientSize(event->size().width(), event->size().height());
  m_layoutResizer.resizeControl(m_listPatch, 0, 2, 0, 1);
  for (int id : {IDC_GROUP_MAC, IDC_GROUP_PCI, IDC_GROUP_LED_MODE, IDC_GROUP_WOL, IDC_GROUP_DEV_LOST, IDC_GROUP_ASPM,
                 IDC_GROUP_LED_PATCH}) {
    m_layoutResizer.resizeControl(GetDlgItem(id), 0, 0, 2, 2);
  }
}

// ---------------------------------------------------------------------------
// Views

COLORREF CDialogRegDump::RegionColour(uint32_t offset) {
  if (offset <= 6) {
    return kRegionAColour;
  }
  return offset <= 17 ? kRegionBColour : kRegionCColour;
}

BOOL CDialogRegDump::OffsetToCell(uint32_t offset, int32_t* row, int32_t* column) const {
  if (offset >= EFUSE_SIZE) {
    return FALSE;
  }
  *row = static_cast<int32_t>(offset >> 4);
  *column = static_cast<int32_t>(offset & 15) + 1;
  return TRUE;
}

BOOL CDialogRegDump::FillEFuseGrid() {
  for (uint32_t offset = 0; offset < EFUSE_SIZE; ++offset) {
    int32_t row = 0;
    int32_t column = 0;
    OffsetToCell(offset, &row, &column);
    const bool hidden = (offset >= 1 && offset <= 6) || (offset >= 8 && offset <= 17);
    const QString text = hidden ? QStringLiteral("-") : format(L"%02X", m_efuseBytes[offset]);
    if (QTableWidgetItem* cell = m_listEFuse->item(row, column)) {
      cell->setText(text);
    } else {
      auto* created = new QTableWidgetItem(text);
      created->setTextAlignment(Qt::AlignCenter);
      m_listEFuse->setItem(row, column, created);
    }
  }
  return TRUE;
}

void CDialogRegDump::BuildCellColours() {
  m_cellColours.clear();
  for (uint32_t offset = 0; offset < EFUSE_SIZE; ++offset) {
    CellColour colour;
    OffsetToCell(offset, &colour.row, &colour.column);
    colour.textColour = 0;
    colour.backgroundColour = RegionColour(offset);
    m_cellColours.push_back(colour);
  }
}

CDialogRegDump::DrawColours CDialogRegDump::OnNMCustomdrawListEFuse(int row, int column) const {
  DrawColours colours;
  colours.custom = true;
  for (const CellColour& cell : m_cellColours) {
    if (cell.row == row && cell.column == column) {
      colours.textColour = cell.textColour;
      colours.backgroundColour = cell.backgroundColour;
      return colours;
    }
  }
  colours.textColour = 0;
  colours.backgroundColour = 0xFFFFFF;
  return colours;
}

CDialogRegDump::DrawColours CDialogRegDump::OnNMCustomdrawListPatch(int row, int /*column*/) const {
  DrawColours colours;
  if (IsRowUnusedPatch(row)) {
    colours.custom = true;
    colours.customText = false;
    colours.backgroundColour = kFreeRowColour;
  }
  return colours;
}

int CDialogRegDump::OnNMDblclkListPatch() { return 0; }

BOOL CDialogRegDump::FillPatchList() {
  m_listPatch->setRowCount(0);
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  // While the LED mode is 31 the tail of the table holds the LED blocks.
  const size_t rows = std::min<size_t>(m_patchItemList.size(), manager->getPatchItemCount());
  m_listPatch->setRowCount(static_cast<int>(rows));
  for (size_t r = 0; r < rows; ++r) {
    const PatchItem& item = m_patchItemList[r];
    const int row = static_cast<int>(r);
    m_listPatch->setItem(row, 0, new QTableWidgetItem(format(L"%d", item.index)));
    m_listPatch->setItem(row, 1, new QTableWidgetItem(format(L"0x%04X", item.address)));
    m_listPatch->setItem(row, 2, new QTableWidgetItem(format(L"0x%08X", item.value)));
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Lookups: the library's rules, over the table the page's last refresh read

// The eFuse manager, when the page's last refresh read the items (the
// manager's cache then holds them, kept up to date by its own burns); after a
// failed read the page has no items, and its lookups find nothing.
KoraEFuseManager* CDialogRegDump::tableManager() const {
  return m_patchItemList.empty() ? nullptr : eFuseManager();
}

BOOL CDialogRegDump::IsPatchItemUnused(int32_t position) const {
  KoraEFuseManager* manager = tableManager();
  if (manager == nullptr || position < 0 || position >= manager->getPatchItemCount()) {
    return FALSE;
  }
  return manager->isPatchItemFree(static_cast<uint8_t>(position)) ? TRUE : FALSE;
}

BOOL CDialogRegDump::IsRowUnusedPatch(int32_t row) const {
  if (row < 0 || row >= m_listPatch->rowCount()) {
    return FALSE;
  }
  const QTableWidgetItem* index = m_listPatch->item(row, 0);
  if (index == nullptr) {
    return FALSE;
  }
  return IsPatchItemUnused(static_cast<int32_t>(qz::crtWcstoul(index->text().toStdWString(), 10)));
}

BOOL CDialogRegDump::HasFreePatchItem() const {
  KoraEFuseManager* manager = tableManager();
  return manager != nullptr && manager->hasFreePatchItem() ? TRUE : FALSE;
}

int32_t CDialogRegDump::FindPatchRow(int32_t index) {
  for (int row = 0; row < m_listPatch->rowCount(); ++row) {
    const QTableWidgetItem* cell = m_listPatch->item(row, 0);
    if (cell == nullptr || cell->text().isEmpty()) {
      continue;
    }
    bool ok = false;
    const int value = cell->text().toInt(&ok, 10);
    if (ok && value == index) {
      return row;
    }
  }
  return -1;
}

BOOL CDialogRegDump::FindMacPatchItems(uint32_t* first, uint32_t* second) const {
  *first = 0xFFFFFFFFu;
  *second = 0xFFFFFFFFu;
  KoraEFuseManager* manager = tableManager();
  uint8_t firstItem = 0;
  uint8_t secondItem = 0;
  if (manager == nullptr || manager->findMacAddressItems(&firstItem, &secondItem) != RESULT_OK) {
    return FALSE;
  }
  *first = firstItem;
  *second = secondItem;
  return TRUE;
}

BOOL CDialogRegDump::FindPciPatchItems(uint32_t* item) const {
  *item = 0xFFFFFFFFu;
  KoraEFuseManager* manager = tableManager();
  uint8_t found = 0;
  if (manager == nullptr || manager->findPciInfoItem(&found) != RESULT_OK) {
    return FALSE;
  }
  *item = found;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Row selection

BOOL CDialogRegDump::SelectPatchRows(const std::vector<int32_t>& rows) {
  std::vector<int> shown;
  for (int32_t row : rows) {
    if (row >= 0 && row < m_listPatch->rowCount()) {
      shown.push_back(row);
    }
  }
  selectListItems(m_listPatch, shown);
  return TRUE;
}

BOOL CDialogRegDump::SelectMacPatchRows() {
  uint32_t first = 0;
  uint32_t second = 0;
  if (!FindMacPatchItems(&first, &second)) {
    return FALSE;
  }
  return SelectPatchRows({FindPatchRow(static_cast<int32_t>(first)), FindPatchRow(static_cast<int32_t>(second))});
}

BOOL CDialogRegDump::SelectPciPatchRow() {
  uint32_t item = 0;
  if (!FindPciPatchItems(&item)) {
    return FALSE;
  }
  return SelectPatchRows({static_cast<int32_t>(item)});
}

BOOL CDialogRegDump::SelectDevLostPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findDeviceStabilityItem(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchRows({index});
}

BOOL CDialogRegDump::SelectAspmPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findPowerOptimizationItems(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchRows({index});
}

BOOL CDialogRegDump::SelectLedPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findLedInitialItem(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchRows({index});
}

// ---------------------------------------------------------------------------
// Enable operations

void CDialogRegDump::EnableMacWrite(BOOL enable) {
  m_editMac->setEnabled(enable);
  m_btnMacWrite->setEnabled(enable);
}

void CDialogRegDump::EnablePciWrite(BOOL enable) {
  m_editSubsysDevice->setEnabled(enable);
  m_editSubsysVendor->setEnabled(enable);
  m_btnPciWrite->setEnabled(enable);
}

void CDialogRegDump::EnableLedModeWrite(BOOL enable) {
  m_comboLedMode->setEnabled(enable);
  m_btnLedModeApply->setEnabled(enable);
}

void CDialogRegDump::EnableWolWrite(BOOL enable) {
  m_radioWolEnable->setEnabled(enable);
  m_radioWolDisable->setEnabled(enable);
  m_btnWolApply->setEnabled(enable);
}

void CDialogRegDump::EnableDevLostWrite(BOOL enable) {
  m_checkDevLost->setEnabled(enable);
  m_comboDevLost->setEnabled(enable);
  m_btnDevLostApply->setEnabled(enable);
}

void CDialogRegDump::EnableAspmWrite(BOOL enable) {
  m_checkAspm->setEnabled(enable);
  m_btnAspmApply->setEnabled(enable);
}

void CDialogRegDump::EnableLedPatchWrite(BOOL enable) {
  m_checkLedPatch->setEnabled(enable);
  m_btnLedPatchApply->setEnabled(enable);
}

// ---------------------------------------------------------------------------
// Refresh

BOOL CDialogRegDump::RefresheFuseReg() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  if (manager->ReadEFusePatchItems(m_patchItemList) != RESULT_OK) {
    OutputDebugStringW(L"[Kelvarine] [CDialogRegDump] [RefresheFuseReg] ReadEFusePatchItems failed!");
    return FALSE;
  }
  if (manager->ReadAllRegValuefromEFuse(m_efuseBytes) != RESULT_OK) {
    OutputDebugStringW(L"[Kelvarine] [CDialogRegDump] [RefresheFuseReg] ReadAllRegValuefromEFuse failed!");
    return FALSE;
  }
  return TRUE;
}

BOOL CDialogRegDump::RefreshEFuseView() {
  if (!RefresheFuseReg()) {
    return FALSE;
  }
  FillPatchList();
  FillEFuseGrid();
  return TRUE;
}

BOOL CDialogRegDump::RefreshAll() {
  const BOOL refreshed = RefreshEFuseView();
  ReadPciInfo();
  ReadLedMode();
  ReadWol();
  ReadDevLostPatch();
  ReadAspmPatch();
  ReadLedPatch();
  return refreshed;
}

void CDialogRegDump::OnBnClickedButtonRefresh() {
  if (RefreshAll()) {
    ShowBox(IDS_SUCCESS, IDS_REFRESH_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    ShowBox(IDS_ERROR, IDS_REFRESH_FAILED, MB_ICONINFORMATION);
  }
}

// ---------------------------------------------------------------------------
// Value editors: initialisation and reads

void CDialogRegDump::InitMacGroup() {
  centerEditTextVertically(m_editMac);
  ReadMac();
}

void CDialogRegDump::InitPciGroup() {
  centerEditTextVertically(m_editSubsysDevice);
  centerEditTextVertically(m_editSubsysVendor);
  centerEditTextVertically(m_editRevision);
  ReadPciInfo();
}

void CDialogRegDump::InitLedModeGroup() {
  for (int mode = 0; mode < kLedModeEntries; ++mode) {
    m_comboLedMode->addItem(format(L"%d", static_cast<unsigned long>(mode)));
  }
  m_comboLedMode->setCurrentIndex(-1);
  ReadLedMode();
}

void CDialogRegDump::InitWolGroup() {
  SetWolRadios(false, false);
  ReadWol();
}

namespace {
QString macText(const uint8_t mac[6]) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return QString::fromWCharArray(text);
}
} // namespace

BOOL CDialogRegDump::ReadMac() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t mac[6] = {};
  if (manager == nullptr || manager->readMacAddress(mac) != RESULT_OK) {
    return FALSE;
  }
  m_editMac->setText(macText(mac));
  EnableMacWrite(HasFreePatchItem());
  return TRUE;
}

BOOL CDialogRegDump::ShowMac(const uint8_t mac[6]) {
  m_editMac->setText(macText(mac));
  return SelectMacPatchRows();
}

BOOL CDialogRegDump::ReadPciInfo() {
  KoraEFuseManager* manager = eFuseManager();
  uint32_t device = 0;
  uint32_t vendor = 0;
  uint32_t revision = 0;
  if (manager == nullptr || manager->readPciInfo(&device, &vendor, &revision) != RESULT_OK) {
    return FALSE;
  }
  m_editSubsysDevice->setText(format(L"0x%04X", device));
  m_editSubsysVendor->setText(format(L"0x%04X", vendor));
  m_editRevision->setText(format(L"0x%X", revision));
  EnablePciWrite(HasFreePatchItem());
  return TRUE;
}

BOOL CDialogRegDump::ReadLedMode() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  uint8_t mode = 0;
  if (manager->readLedMode(&mode) != RESULT_OK) {
    m_comboLedMode->setCurrentIndex(-1);
    return FALSE;
  }
  if (mode < kLedModeEntries) {
    RemoveExtraLedModeItems();
    m_comboLedMode->setCurrentIndex(mode);
  } else {
    SetExtraLedModeItem(mode);
    m_comboLedMode->setCurrentIndex(m_comboLedMode->count() - 1);
  }
  EnableLedModeWrite(mode == 0);
  return TRUE;
}

void CDialogRegDump::SetExtraLedModeItem(uint32_t mode) {
  const QString text = format(L"0x%X", mode);
  if (m_comboLedMode->count() > kLedModeEntries) {
    m_comboLedMode->setItemText(kLedModeEntries, text);
  } else {
    m_comboLedMode->addItem(text);
  }
}

void CDialogRegDump::RemoveExtraLedModeItems() {
  while (m_comboLedMode->count() > kLedModeEntries) {
    m_comboLedMode->removeItem(m_comboLedMode->count() - 1);
  }
}

void CDialogRegDump::SetWolRadios(bool enableChecked, bool disableChecked) {
  // Automatic radio buttons cannot both be cleared while they exclude each other.
  m_radioWolEnable->setAutoExclusive(false);
  m_radioWolDisable->setAutoExclusive(false);
  m_radioWolEnable->setChecked(enableChecked);
  m_radioWolDisable->setChecked(disableChecked);
  m_radioWolEnable->setAutoExclusive(true);
  m_radioWolDisable->setAutoExclusive(true);
}

BOOL CDialogRegDump::ReadWol() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  bool enabled = false;
  if (manager->readWolStatus(&enabled) != RESULT_OK) {
    SetWolRadios(false, false);
    return FALSE;
  }
  SetWolRadios(enabled, !enabled);
  EnableWolWrite(!enabled);
  return TRUE;
}

BOOL CDialogRegDump::OnLedModeRefreshed() { return TRUE; }

BOOL CDialogRegDump::OnWolRefreshed() { return TRUE; }

// ---------------------------------------------------------------------------
// Value editors: handlers

bool CDialogRegDump::ParseSubsystemIdText(const std::wstring& text, uint32_t& id) {
  return parseHexWord(text, id); // read whole: no blanks, not empty
}

void CDialogRegDump::OnBnClickedButtonMacRead() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  uint8_t mac[6] = {};
  if (manager->readMacAddress(mac) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_READ_MAC_FAILED, MB_ICONERROR);
    return;
  }
  ShowMac(mac);
}

void CDialogRegDump::OnBnClickedButtonMacWrite() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  const std::optional<MacAddressText::Bytes> typed = MacAddressText::parse(m_editMac->text().toStdWString(), L":");
  if (!typed || !manager->isValidMacAddress(typed->data())) {
    ShowBox(IDS_ERROR, IDS_MAC_FORMAT_INVALID, MB_ICONERROR);
    return;
  }
  uint8_t current[6] = {};
  manager->readMacAddress(current); // after a failed read the zeros match no valid address
  if (std::equal(typed->begin(), typed->end(), current) &&
      ShowBox(IDS_WARNING, IDS_SAME_VALUE_CONTINUE, MB_OKCANCEL | MB_ICONERROR) == IDCANCEL) {
    return;
  }
  if (manager->writeMacAddress(typed->data()) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_MAC_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_MAC_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadMac();
  SelectMacPatchRows();
}

void CDialogRegDump::OnBnClickedButtonPciRead() {
  if (!ReadPciInfo()) {
    ShowBox(IDS_ERROR, IDS_READ_PCI_FAILED, MB_ICONERROR);
    return;
  }
  SelectPciPatchRow();
}

void CDialogRegDump::OnBnClickedButtonPciWrite() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  uint32_t device = 0;
  uint32_t vendor = 0;
  if (!ParseSubsystemIdText(m_editSubsysDevice->text().toStdWString(), device) ||
      !ParseSubsystemIdText(m_editSubsysVendor->text().toStdWString(), vendor)) {
    ShowBox(IDS_ERROR, IDS_INVALID_DATA_FORMAT, MB_ICONERROR);
    return;
  }
  uint32_t currentDevice = 0;
  uint32_t currentVendor = 0;
  uint32_t currentRevision = 0;
  manager->readPciInfo(&currentDevice, &currentVendor, &currentRevision);
  if (currentDevice == device && currentVendor == vendor &&
      ShowBox(IDS_WARNING, IDS_SAME_VALUE_CONTINUE, MB_OKCANCEL | MB_ICONERROR) == IDCANCEL) {
    return;
  }
  if (manager->writePciInfo(&device, &vendor) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_PCI_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_PCI_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadPciInfo();
  SelectPciPatchRow();
}

void CDialogRegDump::OnBnClickedButtonLedModeRefresh() {
  if (!ReadLedMode()) {
    ShowBox(IDS_ERROR, IDS_READ_LED_MODE_FAILED, MB_ICONERROR);
    return;
  }
  OnLedModeRefreshed();
}

void CDialogRegDump::OnBnClickedButtonLedModeApply() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  const int selected = m_comboLedMode->currentIndex();
  if (selected < 0 || selected >= m_comboLedMode->count()) {
    ShowBox(IDS_WARNING, IDS_SELECT_LED_MODE, MB_ICONWARNING);
    return;
  }
  const uint32_t mode = qz::crtWcstoul(m_comboLedMode->itemText(selected).toStdWString(), 10);
  if (manager->writeLedMode(static_cast<uint8_t>(mode & 0xFF)) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_LED_MODE_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_LED_MODE_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadLedMode();
  OnLedModeRefreshed();
}

void CDialogRegDump::OnBnClickedButtonWolRefresh() {
  if (!ReadWol()) {
    ShowBox(IDS_ERROR, IDS_READ_WOL_FAILED, MB_ICONERROR);
    return;
  }
  OnWolRefreshed();
}

void CDialogRegDump::OnBnClickedButtonWolApply() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (manager->writeWolStatus(m_radioWolEnable->isChecked()) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_WOL_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_WOL_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadWol();
  OnWolRefreshed();
}

// ---------------------------------------------------------------------------
// Patch configuration groups

void CDialogRegDump::InitDevLostGroup() {
  const std::pair<int, uint32_t> solutions[] = {{1, 0x10111}, {2, 0x1003F}};
  for (const auto& [number, value] : solutions) {
    wchar_t text[48] = {};
    std::swprintf(text, 48, L"Solution %d (0x%X)", number, value);
    // The box keeps its entries sorted.
    const QString entry = QString::fromWCharArray(text);
    int at = 0;
    while (at < m_comboDevLost->count() && m_comboDevLost->itemText(at) < entry) {
      ++at;
    }
    m_comboDevLost->insertItem(at, entry);
  }
  m_comboDevLost->setVisible(false);
  ReadDevLostPatch();
}

void CDialogRegDump::InitAspmGroup() { ReadAspmPatch(); }

void CDialogRegDump::InitLedPatchGroup() { ReadLedPatch(); }

BOOL CDialogRegDump::ReadDevLostPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  const bool applied = manager->isDeviceStabilityApplied();
  m_checkDevLost->setChecked(applied);
  EnableDevLostWrite(!applied);
  m_btnDevLostApply->setEnabled(false);
  return TRUE;
}

BOOL CDialogRegDump::ReadAspmPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  const bool applied = manager->isPowerOptimizationApplied();
  m_checkAspm->setChecked(applied);
  EnableAspmWrite(!applied);
  m_btnAspmApply->setEnabled(false);
  return TRUE;
}

BOOL CDialogRegDump::ReadLedPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  uint8_t index = 0;
  const bool applied = manager->findLedInitialItem(&index) == RESULT_OK && !manager->hasDeviceStabilitySolution();
  m_checkLedPatch->setChecked(applied);
  EnableLedPatchWrite(!applied);
  m_btnLedPatchApply->setEnabled(false);
  return TRUE;
}

void CDialogRegDump::OnBnClickedCheckDevLost() {
  const bool ticked = m_checkDevLost->isChecked();
  m_btnDevLostApply->setEnabled(ticked);
  m_comboDevLost->setEnabled(ticked);
}

void CDialogRegDump::OnBnClickedCheckAspm() { m_btnAspmApply->setEnabled(m_checkAspm->isChecked()); }

void CDialogRegDump::OnBnClickedCheckLedPatch() { m_btnLedPatchApply->setEnabled(m_checkLedPatch->isChecked()); }

void CDialogRegDump::OnBnClickedButtonDevLostRefresh() {
  if (ReadDevLostPatch()) {
    SelectDevLostPatchRow();
  }
}

void CDialogRegDump::OnBnClickedButtonAspmRefresh() {
  if (ReadAspmPatch()) {
    SelectAspmPatchRow();
  }
}

void CDialogRegDump::OnBnClickedButtonLedPatchRefresh() {
  if (ReadLedPatch()) {
    SelectLedPatchRow();
  }
}

void CDialogRegDump::OnBnClickedButtonDevLostApply() {
  if (!m_checkDevLost->isChecked()) {
    return;
  }
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (manager->addDeviceStabilityItem() != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_APPLY_STABILITY_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_APPLY_STABILITY_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadDevLostPatch();
  SelectDevLostPatchRow();
}

void CDialogRegDump::OnBnClickedButtonAspmApply() {
  if (!m_checkAspm->isChecked()) {
    return;
  }
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (manager->addPowerOptimizationItems() != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_APPLY_POWER_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_APPLY_POWER_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadAspmPatch();
  SelectAspmPatchRow();
}

void CDialogRegDump::OnBnClickedButtonLedPatchApply() {
  if (!m_checkLedPatch->isChecked()) {
    return;
  }
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (!manager->isLedInitialApplied() && manager->addLedInitialItem() != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_APPLY_LED_CUSTOMIZATION_FAILED, MB_ICONERROR);
    return;
  }
  // A newer plain 0x1188 item ends a device-stability solution. Its burn is a
  // burn like any other: a failure is reported, and the views are renewed
  // either way, since the LED item may already have been burned.
  bool burned = true;
  if (manager->hasDeviceStabilitySolution()) {
    burned = manager->addDeviceStabilityItem() == RESULT_OK;
  }
  if (burned) {
    ShowBox(IDS_SUCCESS, IDS_APPLY_LED_CUSTOMIZATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    ShowBox(IDS_ERROR, IDS_APPLY_LED_CUSTOMIZATION_FAILED, MB_ICONERROR);
  }
  RefreshEFuseView();
  ReadDevLostPatch();
  ReadLedPatch();
  SelectLedPatchRow();
}
