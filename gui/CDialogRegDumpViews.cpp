// The eFUSE page's views: the eFuse grid, the patch list, the lookups over
// the items the last refresh read, the selection of an item's rows, refresh.
#include "CDialogRegDump.h"

#include "KoraEFuseManager.h"
#include "KoraUtility.h"
#include "StringIds.h"
#include "UiHelpers.h"

#include <QTableWidget>
#include <algorithm>

// ---------------------------------------------------------------------------
// Views

COLORREF CDialogRegDump::RegionColour(uint32_t offset) {
  // Region bounds are inclusive: offsets up to A_LAST are region A, offsets up to B_LAST are
  // region B, and the rest are region C.
  if (offset <= EFUSE_REGION_A_LAST) {
    return kRegionAColour;
  }
  return offset <= EFUSE_REGION_B_LAST ? kRegionBColour : kRegionCColour;
}

// Each row holds 16 bytes, and columns are shifted by one so column 0 carries no byte. For
// example, offset 0x25 is row 2, column 6. Out-of-range offsets return FALSE and leave the outputs
// untouched.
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
    // Of regions A and B only the first byte of each is shown.
    const bool firstOfRegion = offset == 0 || offset == EFUSE_REGION_A_LAST + 1;
    const bool hidden = offset <= EFUSE_REGION_B_LAST && !firstOfRegion;
    const QString text = hidden ? QStringLiteral("-") : NumberText(L"%02X", m_efuseBytes[offset]);
    // Existing cells are relabelled so repeated refreshes reuse them. Only cells created for the
    // first time are centred.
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
  // The list is rebuilt from scratch with one entry per byte: black text on the region's
  // background.
  m_cellColours.clear();
  for (uint32_t offset = 0; offset < EFUSE_SIZE; ++offset) {
    CellColour colour;
    OffsetToCell(offset, &colour.row, &colour.column);
    colour.textColour = 0;
    colour.backgroundColour = RegionColour(offset);
    m_cellColours.push_back(colour);
  }
}

// This is a linear search over the per-byte list. Any cell without an entry, such as column 0, is
// drawn black on white (0xFFFFFF).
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

// Only rows whose item is unused get a custom background. Their text colour, and every other row,
// keeps the default.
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
  // The list is cleared first, so without a manager it stays empty.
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
    // The Index column must stay plain decimal, because PatchIndexOfRow parses it back in base 10.
    m_listPatch->setItem(row, 0, new QTableWidgetItem(NumberText(L"%d", item.index)));
    m_listPatch->setItem(row, 1, new QTableWidgetItem(NumberText(L"0x%04X", item.address)));
    m_listPatch->setItem(row, 2, new QTableWidgetItem(NumberText(L"0x%08X", item.value)));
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

// The position must lie in [0, item count). The -1 that PatchIndexOfRow returns for an unreadable
// row gives FALSE.
BOOL CDialogRegDump::IsPatchItemUnused(int32_t position) const {
  KoraEFuseManager* manager = tableManager();
  if (manager == nullptr || position < 0 || position >= manager->getPatchItemCount()) {
    return FALSE;
  }
  return manager->isPatchItemFree(static_cast<uint8_t>(position)) ? TRUE : FALSE;
}

// The one link between the items and the list's rows, both ways: the item a
// row shows is its "Index" text read as a decimal number.
int32_t CDialogRegDump::PatchIndexOfRow(int32_t row) const {
  const QTableWidgetItem* cell = row >= 0 && row < m_listPatch->rowCount() ? m_listPatch->item(row, 0) : nullptr;
  bool read = false;
  // For example, "12" gives 12. A missing cell, an out-of-range row, non-numeric text or a
  // negative number gives -1.
  const int index = cell != nullptr ? cell->text().toInt(&read, 10) : -1;
  return read && index >= 0 ? index : -1;
}

BOOL CDialogRegDump::IsRowUnusedPatch(int32_t row) const { return IsPatchItemUnused(PatchIndexOfRow(row)); }

BOOL CDialogRegDump::HasFreePatchItem() const {
  KoraEFuseManager* manager = tableManager();
  // This is FALSE whenever the page's item list is empty.
  return manager != nullptr && manager->hasFreePatchItem() ? TRUE : FALSE;
}

// A negative index returns -1 at once. An item no row shows also ends in -1 after the full scan.
int32_t CDialogRegDump::FindPatchRow(int32_t index) {
  if (index < 0) {
    return -1;
  }
  for (int32_t row = 0; row < m_listPatch->rowCount(); ++row) {
    if (PatchIndexOfRow(row) == index) {
      return row;
    }
  }
  return -1;
}

// On failure both outputs hold 0xFFFFFFFF.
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

// An item the list does not show (beyond the LED area's start while the LED
// mode is 31) is left out.
BOOL CDialogRegDump::SelectPatchItems(const std::vector<int32_t>& items) {
  // Rows keep the order of the items given, and unfound items are skipped. The list's selection is
  // set even when no row was found, and the result is always TRUE.
  std::vector<int> rows;
  for (int32_t item : items) {
    if (const int32_t row = FindPatchRow(item); row >= 0) {
      rows.push_back(row);
    }
  }
  selectListItems(m_listPatch, rows);
  return TRUE;
}

BOOL CDialogRegDump::SelectMacPatchRows() {
  uint32_t first = 0;
  uint32_t second = 0;
  if (!FindMacPatchItems(&first, &second)) {
    return FALSE;
  }
  return SelectPatchItems({static_cast<int32_t>(first), static_cast<int32_t>(second)});
}

BOOL CDialogRegDump::SelectPciPatchRow() {
  uint32_t item = 0;
  if (!FindPciPatchItems(&item)) {
    return FALSE;
  }
  return SelectPatchItems({static_cast<int32_t>(item)});
}

// These three lookups use eFuseManager rather than tableManager, so they do not depend on the
// page's item list. A row is selected only if the list shows it.
BOOL CDialogRegDump::SelectDevLostPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findDeviceStabilityItem(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchItems({index});
}

BOOL CDialogRegDump::SelectAspmPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findPowerOptimizationItems(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchItems({index});
}

BOOL CDialogRegDump::SelectLedPatchRow() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t index = 0;
  if (manager == nullptr || manager->findLedInitialItem(&index) != RESULT_OK) {
    return FALSE;
  }
  return SelectPatchItems({index});
}

// ---------------------------------------------------------------------------
// Refresh

BOOL CDialogRegDump::RefresheFuseReg() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  // The items are read before the bytes. If the item read fails, the bytes are not read. If the
  // byte read fails, m_patchItemList has already been replaced.
  if (manager->ReadEFusePatchItems(m_patchItemList) != RESULT_OK) {
    debugLog({L"CDialogRegDump", L"RefresheFuseReg"}, L"ReadEFusePatchItems failed!");
    return FALSE;
  }
  if (manager->ReadAllRegValuefromEFuse(m_efuseBytes) != RESULT_OK) {
    debugLog({L"CDialogRegDump", L"RefresheFuseReg"}, L"ReadAllRegValuefromEFuse failed!");
    return FALSE;
  }
  return TRUE;
}

BOOL CDialogRegDump::RefreshEFuseView() {
  if (!RefresheFuseReg()) {
    return FALSE;
  }
  // The views are filled only after both reads succeed, and otherwise keep their old content. Cell
  // colours are not rebuilt here.
  FillPatchList();
  FillEFuseGrid();
  return TRUE;
}

BOOL CDialogRegDump::RefreshAll() {
  // The editors are re-read even when the view refresh fails. The result reports only the view
  // refresh.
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
