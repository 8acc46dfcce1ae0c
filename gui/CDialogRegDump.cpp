// The eFUSE page's controls, start-up, texts and sizing; its views, value
// editors and patch groups are in the files named after them.
#include "CDialogRegDump.h"

#include "BuiltinPictures.h"
#include "CellColourDelegate.h"
#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "StringTable.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <algorithm>
#include <cwchar>

namespace {

// Sixteen byte columns follow a heading column, so the grid's width is split 17 ways.
constexpr int kGridColumns = 17;
// Sixteen rows of sixteen columns give the 256 cells of the grid, one per eFuse byte; row r starts
// at offset r * 16.
constexpr int kGridRows = 16;

} // namespace

// Formats one number with a wide C format into a buffer of 32 characters, terminator included, so
// longer output is cut short. InitLists uses L"%02X", so 160 becomes "A0" and 5 becomes "05".
QString CDialogRegDump::NumberText(const wchar_t* pattern, unsigned long value) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, pattern, value);
  return QString::fromWCharArray(text);
}

// The 798 by 485 passed to the base is the template's size, the space the coordinates in kTemplate
// are laid out in.
CDialogRegDump::CDialogRegDump(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex, 798, 485) {}

// The order matters: CreateControls builds every widget into m_controls, DoDataExchange copies
// them into the typed members, and ConnectHandlers then uses those members, which are still null
// before the binding.
void CDialogRegDump::BuildControls() {
  CreateControls();
  DoDataExchange();
  ConnectHandlers();
}

// Waits for the base's workers before the page and its controls go away, so none of them is still
// running while the members are destroyed.
CDialogRegDump::~CDialogRegDump() { WaitForWorkers(); }

// ---------------------------------------------------------------------------
// Controls

namespace {

using Page = CDialogRegDump;
using enum ControlKind;

// The page's template. The group boxes come first, so the controls inside them
// lie above their frames. The controls of the one-line groups stand 2 to 3
// units lower than Windows would put them: this platform's group box draws
// its top line below its title, not through it, where the buttons would
// cover it.
constexpr DialogControl kTemplate[] = {
    {Page::IDC_GROUP_MAC, Group, "MAC Address", 491, 29, 291, 51},
    {Page::IDC_GROUP_PCI, Group, "PCI Information", 492, 105, 291, 108},
    {Page::IDC_GROUP_LED_MODE, Group, " LED ", 491, 227, 291, 35},
    {Page::IDC_GROUP_WOL, Group, " WOL ", 491, 273, 291, 35},
    {Page::IDC_GROUP_DEV_LOST, Group, "Device stability optimization", 492, 322, 291, 35},
    {Page::IDC_GROUP_ASPM, Group, "Power optimization", 492, 370, 291, 35},
    {Page::IDC_GROUP_LED_PATCH, Group, "LED customization", 491, 418, 291, 35},

    {Page::IDC_STATIC_EFUSE_HEADING, Static, "eFuse Register", 7, 17, 75, 12},
    // Ten spaces on the region's colour: a bar of it.
    {Page::IDC_STATIC_LEGEND_A, Static, "          ", 295, 16, 22, 9},
    {Page::IDC_STATIC_LEGEND_B, Static, "          ", 360, 16, 22, 9},
    {Page::IDC_STATIC_LEGEND_C, Static, "          ", 425, 16, 22, 9},
    {Page::IDC_STATIC_REGION_A, Static, "Region A", 319, 16, 33, 12},
    {Page::IDC_STATIC_REGION_B, Static, "Region B", 384, 16, 33, 12},
    {Page::IDC_STATIC_REGION_C, Static, "Region C", 449, 16, 33, 12},
    {Page::IDC_LIST_EFUSE, List, nullptr, 7, 30, 472, 185},
    {Page::IDC_STATIC_PATCH_HEADING, Static, "Region C", 7, 226, 75, 12},
    {Page::IDC_LIST_PATCH, List, nullptr, 7, 239, 472, 239},
    {Page::IDC_BUTTON_REFRESH, Button, nullptr, 754, 3, 21, 19},

    {Page::IDC_EDIT_MAC, Edit, nullptr, 503, 45, 150, 21},
    {Page::IDC_BUTTON_MAC_READ, Button, "Read", 657, 48, 49, 16},
    {Page::IDC_BUTTON_MAC_WRITE, Button, "Write", 713, 48, 49, 16},

    {Page::IDC_STATIC_SUBSYS_DEVICE, Static, "Subsystem(Device) ID:", 509, 124, 84, 10},
    {Page::IDC_EDIT_SUBSYS_DEVICE, Edit, nullptr, 597, 118, 165, 19},
    {Page::IDC_STATIC_SUBSYS_VENDOR, Static, "Subsystem Vendor ID:", 509, 148, 83, 10},
    {Page::IDC_EDIT_SUBSYS_VENDOR, Edit, nullptr, 597, 142, 165, 19},
    {Page::IDC_STATIC_REVISION, Static, "Revision ID:", 509, 171, 84, 9},
    {Page::IDC_EDIT_REVISION, Edit, nullptr, 597, 166, 165, 18, kDisabled},
    {Page::IDC_BUTTON_PCI_READ, Button, "Read", 657, 193, 49, 16},
    {Page::IDC_BUTTON_PCI_WRITE, Button, "Write", 713, 193, 49, 16},

    {Page::IDC_STATIC_LED_MODE, Static, "Mode:", 513, 243, 43, 12},
    {Page::IDC_COMBO_LED_MODE, Combo, nullptr, 557, 242, 93, 12},
    {Page::IDC_BUTTON_LED_MODE_REFRESH, Button, "Refresh", 657, 241, 49, 16},
    {Page::IDC_BUTTON_LED_MODE_APPLY, Button, "Apply", 713, 241, 49, 16},

    // Not grouped: the page clears both while the state is unknown.
    {Page::IDC_RADIO_WOL_ENABLE, Radio, "Enable", 512, 290, 32, 10},
    {Page::IDC_RADIO_WOL_DISABLE, Radio, "Disable", 579, 290, 32, 10},
    {Page::IDC_BUTTON_WOL_REFRESH, Button, "Refresh", 657, 287, 49, 16},
    {Page::IDC_BUTTON_WOL_APPLY, Button, "Apply", 713, 287, 49, 16},

    {Page::IDC_CHECK_DEV_LOST, Check, "Enable", 512, 339, 37, 10},
    {Page::IDC_COMBO_DEV_LOST, Combo, nullptr, 557, 337, 92, 12},
    {Page::IDC_BUTTON_DEV_LOST_REFRESH, Button, "Refresh", 657, 336, 49, 16},
    {Page::IDC_BUTTON_DEV_LOST_APPLY, Button, "Apply", 713, 336, 49, 16},

    {Page::IDC_CHECK_ASPM, Check, "Enable", 512, 387, 37, 10},
    {Page::IDC_COMBO_ASPM, Combo, nullptr, 557, 386, 92, 12, kHidden},
    {Page::IDC_BUTTON_ASPM_REFRESH, Button, "Refresh", 657, 383, 49, 16},
    {Page::IDC_BUTTON_ASPM_APPLY, Button, "Apply", 713, 384, 49, 16},

    {Page::IDC_CHECK_LED_PATCH, Check, "Enable", 511, 435, 37, 10},
    {Page::IDC_BUTTON_LED_PATCH_REFRESH, Button, "Refresh", 657, 432, 49, 16},
    {Page::IDC_BUTTON_LED_PATCH_APPLY, Button, "Apply", 713, 432, 49, 16},
};

} // namespace

// Builds the widgets from the template, then paints each legend bar with its region's colour: the
// three pairs tie legends A, B and C to kRegionAColour, kRegionBColour and kRegionCColour.
void CDialogRegDump::CreateControls() {
  BuildFromTemplate(kTemplate);
  const std::pair<int, COLORREF> legends[] = {
      {IDC_STATIC_LEGEND_A, kRegionAColour}, {IDC_STATIC_LEGEND_B, kRegionBColour}, {IDC_STATIC_LEGEND_C, kRegionCColour}};
  for (const auto& [id, colour] : legends) {
    QWidget* legend = GetDlgItem(id);
    // Without auto-filled background, the palette's Window colour set below would not be painted
    // behind the blank text.
    legend->setAutoFillBackground(true);
    QPalette palette = legend->palette();
    palette.setColor(QPalette::Window, CellColourDelegate::toQColor(colour));
    legend->setPalette(palette);
  }
  // Both views are read-only and select whole rows, and more than one row at once, so the page can
  // mark the several patch rows that belong to one value.
  for (QTableWidget* list : {DlgItem<QTableWidget>(IDC_LIST_EFUSE), DlgItem<QTableWidget>(IDC_LIST_PATCH)}) {
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the list for the next control, as from a Windows list view;
    // the arrow keys walk its cells.
    list->setTabKeyNavigation(false);
    list->verticalHeader()->setVisible(false);
    // A minimum section size of 1 lets rows shrink to font height plus 3, below the style's usual
    // minimum, which packs more rows into the fixed height.
    list->verticalHeader()->setMinimumSectionSize(1);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 3);
    list->setWordWrap(false);
  }
}

// Fills the typed member pointers from m_controls by id. m_controls.at throws std::out_of_range
// when an id was never built, so each id here must also appear in kTemplate.
void CDialogRegDump::DoDataExchange() {
  const auto bind = [this](auto*& member, int id) {
    // The member's own pointer type is taken from the reference, so one lambda serves list,
    // button, edit, combo, radio and check members alike.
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
  // Each pair sends a click on that id to the named handler; the three check boxes get handlers
  // too, not only the buttons.
  ConnectClicks<CDialogRegDump>({
      {IDC_BUTTON_REFRESH, &CDialogRegDump::OnBnClickedButtonRefresh},
      {IDC_BUTTON_MAC_READ, &CDialogRegDump::OnBnClickedButtonMacRead},
      {IDC_BUTTON_MAC_WRITE, &CDialogRegDump::OnBnClickedButtonMacWrite},
      {IDC_BUTTON_PCI_READ, &CDialogRegDump::OnBnClickedButtonPciRead},
      {IDC_BUTTON_PCI_WRITE, &CDialogRegDump::OnBnClickedButtonPciWrite},
      {IDC_BUTTON_LED_MODE_REFRESH, &CDialogRegDump::OnBnClickedButtonLedModeRefresh},
      {IDC_BUTTON_LED_MODE_APPLY, &CDialogRegDump::OnBnClickedButtonLedModeApply},
      {IDC_BUTTON_WOL_REFRESH, &CDialogRegDump::OnBnClickedButtonWolRefresh},
      {IDC_BUTTON_WOL_APPLY, &CDialogRegDump::OnBnClickedButtonWolApply},
      {IDC_CHECK_DEV_LOST, &CDialogRegDump::OnBnClickedCheckDevLost},
      {IDC_BUTTON_DEV_LOST_REFRESH, &CDialogRegDump::OnBnClickedButtonDevLostRefresh},
      {IDC_BUTTON_DEV_LOST_APPLY, &CDialogRegDump::OnBnClickedButtonDevLostApply},
      {IDC_CHECK_ASPM, &CDialogRegDump::OnBnClickedCheckAspm},
      {IDC_BUTTON_ASPM_REFRESH, &CDialogRegDump::OnBnClickedButtonAspmRefresh},
      {IDC_BUTTON_ASPM_APPLY, &CDialogRegDump::OnBnClickedButtonAspmApply},
      {IDC_CHECK_LED_PATCH, &CDialogRegDump::OnBnClickedCheckLedPatch},
      {IDC_BUTTON_LED_PATCH_REFRESH, &CDialogRegDump::OnBnClickedButtonLedPatchRefresh},
      {IDC_BUTTON_LED_PATCH_APPLY, &CDialogRegDump::OnBnClickedButtonLedPatchApply},
  });
  // The row and column of the double-click are dropped; the handler takes no arguments.
  connect(m_listPatch, &QTableWidget::cellDoubleClicked, this, [this]() { OnNMDblclkListPatch(); });
  // The grid's cells take their colours from OnNMCustomdrawListEFuse, asked for each row and
  // column when a cell is drawn; the patch list does the same with OnNMCustomdrawListPatch.
  m_listEFuse->setItemDelegate(
      new CellColourDelegate(m_listEFuse, [this](int row, int column) { return OnNMCustomdrawListEFuse(row, column); },
                             true));
  m_listPatch->setItemDelegate(
      new CellColourDelegate(m_listPatch, [this](int row, int column) { return OnNMCustomdrawListPatch(row, column); }));
}

// Gives null while the page has no device interface; callers must check before use.
KoraEFuseManager* CDialogRegDump::eFuseManager() const {
  return m_pKoraDeviceInterface == nullptr ? nullptr : m_pKoraDeviceInterface->getEFuseManager();
}

int CDialogRegDump::ShowBox(UINT captionId, UINT textId, UINT type) {
  return showMessageById(this, captionId, textId, type);
}

// A plain success box appears when the LED area already held patch items before the write, when
// there is no manager, or when the LED area still holds none. Only a write that put the first
// items into the LED area gets the second line joined below with a newline.
void CDialogRegDump::ShowWriteSucceeded(UINT succeededId, bool ledAreaHeldItems) {
  const KoraEFuseManager* manager = eFuseManager();
  if (ledAreaHeldItems || manager == nullptr || !manager->ledAreaHoldsPatchItems()) {
    ShowBox(IDS_SUCCESS, succeededId, MB_ICONINFORMATION);
    return;
  }
  showMessageWithCaptionId(this, IDS_SUCCESS,
                           StringTable::load(succeededId) + L"\n" + StringTable::load(IDS_LED_AREA_TAKEN),
                           MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Start-up, texts and sizing

void CDialogRegDump::InitToolTip() {
  // The base sets its own tips first; the Refresh button's tip is set only when its text loads as
  // non-empty.
  CDialogBaseTab::InitToolTip();
  if (!loadText(IDS_REFRESH).isEmpty()) {
    SetToolTipById(m_btnRefresh, IDS_REFRESH);
  }
}

// The steps run in a fixed order: RefresheFuseReg runs first, ahead of InitLists, which fills the
// grid and the patch list, and the group initialisers come last.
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

// A page refresh renews everything, the same as RefreshAll.
void CDialogRegDump::RefreshPage() { RefreshAll(); }

// The resizer has to know its owner before resizeEvent asks it to move any control.
void CDialogRegDump::InitLayout() { m_layoutResizer.setOwner(this); }

// The icon side is the button's smaller side less 6, leaving a margin of 3 on each side: a 21 by
// 19 button gets a 13 by 13 icon.
void CDialogRegDump::InitRefreshButton() {
  const QIcon picture = BuiltinPictures::icon(QStringLiteral("refresh.png"));
  m_btnRefresh->setIcon(picture);
  const int side = std::min(m_btnRefresh->width(), m_btnRefresh->height()) - 6;
  m_btnRefresh->setIconSize(QSize(side, side));
}

// Each byte column gets the whole-number share of the width and column 0 takes what is left over.
// For 470: 470 / 17 = 27, so columns 1 to 16 are 27 wide and column 0 is 470 - 16 * 27 = 38.
std::pair<int, int> CDialogRegDump::GridColumnWidths(int clientWidth) {
  const int column = clientWidth / kGridColumns;
  return {clientWidth - (kGridColumns - 1) * column, column};
}

void CDialogRegDump::InitLists() {
  // The grid: a heading column and one column per low nibble, filling the width.
  m_listEFuse->setColumnCount(kGridColumns);
  m_listEFuse->setRowCount(kGridRows);
  // Column 0's heading is empty; columns 1 to 16 read "00" to "0F", the low nibble of the offset,
  // from k - 1.
  QStringList headings{QString()};
  for (int k = 1; k < kGridColumns; ++k) {
    headings << NumberText(L"%02X", static_cast<unsigned long>(k - 1));
  }
  m_listEFuse->setHorizontalHeaderLabels(headings);
  // The frame is taken off on both sides, so the 17 columns fill the inside of the view exactly.
  const auto [first, other] = GridColumnWidths(m_listEFuse->width() - 2 * m_listEFuse->frameWidth());
  for (int k = 0; k < kGridColumns; ++k) {
    m_listEFuse->setColumnWidth(k, k == 0 ? first : other);
  }
  for (int r = 0; r < kGridRows; ++r) {
    for (int k = 0; k < kGridColumns; ++k) {
      // Every cell is created here, once: column 0 holds the row's base offset, "00", "10" up to
      // "F0", and the others start empty for FillEFuseGrid to fill.
      auto* cell = new QTableWidgetItem(k == 0 ? NumberText(L"%02X", static_cast<unsigned long>(r * 16)) : QString());
      cell->setTextAlignment(Qt::AlignCenter);
      m_listEFuse->setItem(r, k, cell);
    }
  }
  QHeaderView* gridHeader = m_listEFuse->horizontalHeader();
  // Fixed sections keep the computed widths, since the user cannot drag the column borders.
  gridHeader->setSectionResizeMode(QHeaderView::Fixed);
  gridHeader->setSectionsClickable(false);
  gridHeader->setHighlightSections(false);
  FillEFuseGrid();

  // The colour table is built after the grid is filled and before the patch list is set up.
  BuildCellColours();

  // Columns of 100, 250 and 335, 685 in all, stay fixed with no horizontal scroll bar, so text
  // wider than a column is cut off.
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
  // Each string id is set on every control listed with it, so one translation serves all the Read,
  // Write, Refresh, Apply and Enable controls.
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
  // New texts can be wider or narrower than the old ones, so the radio buttons and check boxes are
  // resized after every language change.
  FitButtonTexts();
  SetToolTipById(m_btnRefresh, IDS_REFRESH);
  // The patch list's three column headings are set here too, replacing the English ones from
  // InitLists.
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
    // try_emplace stores a width only on the first call, so later calls measure from the
    // template's width, not from an earlier grown width, and a shorter text can shrink the control
    // back.
    const int templateWidth = m_templateWidths.try_emplace(button, button->width()).first->second;
    // The free room ends 2 units short of the neighbour's left edge.
    const int room = neighbour->x() - button->x() - 2;
    // The width is the text's needed width, capped at the room and never less than the template's.
    // With a template of 32 and a room of 65: a needed 50 gives 50, a needed 80 gives 65, a needed
    // 20 gives 32.
    button->resize(std::max(templateWidth, std::min(button->sizeHint().width(), room)), button->height());
  }
}

// The base handles the event first; then the resizer gets the new client size before the patch
// list and the seven group boxes are resized against it.
void CDialogRegDump::resizeEvent(QResizeEvent* event) {
  CDialogBaseTab::resizeEvent(event);
  m_layoutResizer.setClientSize(event->size().width(), event->size().height());
  // The patch list is resized with its own settings, apart from the groups.
  m_layoutResizer.resizeControl(m_listPatch, 0, 2, 0, 1);
  // All seven group boxes get the same settings.
  for (int id : {IDC_GROUP_MAC, IDC_GROUP_PCI, IDC_GROUP_LED_MODE, IDC_GROUP_WOL, IDC_GROUP_DEV_LOST, IDC_GROUP_ASPM,
                 IDC_GROUP_LED_PATCH}) {
    m_layoutResizer.resizeControl(GetDlgItem(id), 0, 0, 2, 2);
  }
}
