// The eFUSE page against the virtual controller: the grid and the patch list,
// the value editors and the patch groups, with what they burn, the boxes they
// show and the controls they leave enabled.
#include "CDialogRegDump.h"
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "StringTable.h"
#include "QzsimCommand.h"
#include "TempSimRoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <tuple>

namespace {

using Page = CDialogRegDump;
using Box = std::tuple<std::wstring, std::wstring, UINT>;

// The English captions the page puts on its boxes; tests that switch the thread language load the
// caption from the string table instead of using these.
const std::wstring kError = L"Error";
const std::wstring kSuccess = L"Success";
const std::wstring kWarning = L"Warning";

// Each test gets a temporary simulator root and a recorder that answers every box, so no modal box
// ever waits for a user; the page comes from the PageOnController base.
class RegDumpPage : public ::testing::Test, public PageOnController<CDialogRegDump> {
protected:
  // Resets controller 0 before every test, so presets, items and faults set by an earlier test
  // never reach the next one.
  void SetUp() override { qzsim("init --force"); }

  // The base is destroyed after the members, so closing the page here ends it while m_boxes is
  // still installed and m_root still exists.
  void TearDown() override { closePage(); }

  // Every simulator command must succeed; a failing setup ends this helper with a fatal failure
  // instead of letting the test read a state it didn't ask for.
  void qzsim(const std::string& arguments) {
    ASSERT_TRUE(qztest::runQzsim(arguments));
  }

  // The controller's state without its fault list (which counts the calls).
  std::string show() {
    // The whole output of "qzsim show 0" is kept, and on a non-zero exit code it goes into the
    // failure message.
    std::string out;
    EXPECT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim show 0", out, true), 0) << out;
    // When the marker is missing, find gives npos and substr keeps the whole text; otherwise the
    // fault counters are cut off, so two states taken around a faulted call still compare equal.
    return out.substr(0, out.find("\nFaults\n"));
  }

  // The line "item N:  0xAAAA = 0xVVVVVVVV" of the controller's state, or "".
  std::string itemLine(int index) {
    // The literal ":" right after the index stops "item 1" from matching "item 10". For "item 0:
    // 0x1520 = 0x62E7C402" the capture is "0x1520 = 0x62E7C402"; only uppercase hex with four and
    // eight digits matches.
    const std::regex pattern("item " + std::to_string(index) + ":\\s+(0x[0-9A-F]{4} = 0x[0-9A-F]{8})");
    std::smatch match;
    const std::string state = show();
    // An empty result is what the tests expect for an item the state does not list, such as one
    // nothing was burned into.
    return std::regex_search(state, match, pattern) ? match[1].str() : std::string();
  }

  // The name goes into the pattern as it is, so it is read as a regular expression; the names used
  // here have no special characters. The capture is everything after "name:" and its blanks up to
  // the line's end, e.g. "00:C4:E7:62:95:10 (burned)".
  std::string valueLine(const std::string& name) {
    const std::regex pattern(name + ":\\s+([^\\n]*)");
    std::smatch match;
    const std::string state = show();
    return std::regex_search(state, match, pattern) ? match[1].str() : std::string();
  }

  // Looks a control up by its dialog ID through the page, cast to the widget type asked for
  // (QWidget when none is given).
  template <typename T = QWidget> T* control(int id) { return m_page->DlgItem<T>(id); }
  QAbstractButton* button(int id) { return control<QAbstractButton>(id); }
  bool enabled(int id) { return m_page->GetDlgItem(id)->isEnabled(); }

  // A test may only click what a user could click: a disabled control fails the check and is not
  // clicked.
  void click(int id) {
    ASSERT_TRUE(button(id)->isEnabled()) << id;
    button(id)->click();
  }

  // The boxes shown since the last call.
  std::vector<Box> boxes() {
    std::vector<Box> result;
    const auto all = m_boxes.boxes();
    for (size_t i = m_seenBoxes; i < all.size(); ++i) {
      // The owner and thread of a recorded box are dropped: only caption, text and type are
      // compared.
      result.emplace_back(all[i].caption, all[i].text, all[i].type);
    }
    m_seenBoxes = all.size();
    return result;
  }

  // The selection model hands rows back in selection order, so they are sorted to compare with a
  // fixed list.
  std::vector<int> selectedPatchRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : m_page->patchList()->selectionModel()->selectedRows()) {
      rows.push_back(index.row());
    }
    // With the sort, selecting rows 9 and then 8 still compares equal to {8, 9}.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // A cell with no item reads as an empty string instead of dereferencing null.
  QString cell(QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item == nullptr ? QString() : item->text();
  }

  // Declared before m_boxes, so the simulator root is built first and destroyed last.
  qztest::TempSimRoot m_root;
  // Installed by its constructor for the whole test, so every box the page shows is recorded and
  // answered from the script instead.
  RecordingMessageBoxService m_boxes;
  // Index of the first recorded box the boxes() helper has not yet returned.
  size_t m_seenBoxes = 0;
};

// ---------------------------------------------------------------------------
// Views

TEST_F(RegDumpPage, GridShowsBytesZeroAndSevenAndTheTableAndHidesTheFactoryArea) {
  // Byte 0 becomes 0xA3 and byte 7 becomes 0x5A before the page opens, so the first read already
  // shows them.
  qzsim("set 0 efuse.0 0xA3");
  qzsim("set 0 efuse.7 0x5A");
  qzsim("efuse 0 preset used");
  // Opening the page reads the controller, so the grid reflects the state set above.
  Page& page = open();
  QTableWidget* grid = page.efuseGrid();
  // Sixteen rows of sixteen bytes cover offsets 0 to 255; the extra column holds each row's
  // heading.
  ASSERT_EQ(grid->rowCount(), 16);
  ASSERT_EQ(grid->columnCount(), 17);
  EXPECT_EQ(cell(grid, 0, 0), "00");
  // A row's heading is the hexadecimal offset of its first byte: row 15 starts at 15 * 16 = 0xF0.
  EXPECT_EQ(cell(grid, 15, 0), "F0");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "00");
  EXPECT_EQ(grid->horizontalHeaderItem(16)->text(), "0F");
  EXPECT_EQ(cell(grid, 0, 1), "A3");
  // Offset 7 lands in row 7 / 16 = 0 and column 7 % 16 + 1 = 8, because column 0 is the heading.
  EXPECT_EQ(cell(grid, 0, 8), "5A");
  // These offsets of the factory area show "-" instead of their value; offset 17, for one, is cell
  // (1, 2).
  for (int offset : {1, 2, 6, 8, 12, 17}) {
    EXPECT_EQ(cell(grid, offset / 16, offset % 16 + 1), "-") << offset;
  }
  // Item 0 (0x1520 = 0x62E7C402) from byte 0x12 on, little-endian.
  EXPECT_EQ(cell(grid, 1, 3), "20");
  // Byte 0x12 = 18 is cell (1, 3) and holds 0x20, the low byte of address 0x1520; 0x15 follows in
  // (1, 4), and the value's lowest byte 0x02 of 0x62E7C402 comes next in (1, 5).
  EXPECT_EQ(cell(grid, 1, 4), "15");
  EXPECT_EQ(cell(grid, 1, 5), "02");
  // Offset 255, the last byte, sits in the last row and column.
  EXPECT_EQ(cell(grid, 15, 16), "00");
  EXPECT_FALSE(grid->horizontalHeader()->sectionsClickable());
}

TEST_F(RegDumpPage, GridCellsAreDrawnInTheirRegionsColourAndHeadingsBlackOnWhite) {
  Page& page = open();
  // Each colour is a COLORREF, whose bytes run blue, green, red from the top: 0xF0D0FF is red
  // 0xFF, green 0xD0, blue 0xF0. The pairs mark the region bounds: 0 to 6, 7 to 17 and 18 to 255.
  const std::pair<int, COLORREF> cases[] = {
      {0, 0xF0D0FF}, {6, 0xF0D0FF}, {7, 0xF0F0CC}, {17, 0xF0F0CC}, {18, 0xF0B0CC}, {255, 0xF0B0CC}};
  for (const auto& [offset, colour] : cases) {
    // The same offset-to-cell mapping as the grid: offset 18 is row 1, column 3.
    const Page::DrawColours drawn = page.OnNMCustomdrawListEFuse(offset / 16, offset % 16 + 1);
    EXPECT_EQ(drawn.backgroundColour, colour) << offset;
    EXPECT_EQ(drawn.textColour, 0u) << offset;
  }
  // Column 0 of every row is the heading, drawn black on white whatever region its row starts in.
  for (int row = 0; row < 16; ++row) {
    const Page::DrawColours heading = page.OnNMCustomdrawListEFuse(row, 0);
    EXPECT_EQ(heading.backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(heading.textColour, 0u);
  }
  // One colour per byte of the 256-byte table.
  EXPECT_EQ(page.cellColours().size(), 256u);
  // The legends are bars of the region colours.
  const std::pair<int, QColor> legends[] = {{Page::IDC_STATIC_LEGEND_A, QColor(255, 208, 240)},
                                            {Page::IDC_STATIC_LEGEND_B, QColor(204, 240, 240)},
                                            {Page::IDC_STATIC_LEGEND_C, QColor(204, 176, 240)}};
  for (const auto& [id, colour] : legends) {
    QWidget* legend = page.GetDlgItem(id);
    EXPECT_TRUE(legend->autoFillBackground());
    EXPECT_EQ(legend->palette().color(QPalette::Window), colour) << id;
  }
}

TEST(RegDumpGeometry, GridColumnsFillTheClientWidth) {
  // The pair adds up to the given width over the heading and sixteen byte columns: 44 + 16 * 41 =
  // 700, and 40 + 16 * 40 = 680.
  EXPECT_EQ(Page::GridColumnWidths(700), std::make_pair(44, 41));
  EXPECT_EQ(Page::GridColumnWidths(680), std::make_pair(40, 40));
}

TEST_F(RegDumpPage, PatchListShowsEveryItemWithFreeRowsGrey) {
  // Item 7 gets address 0 with value 5 and item 8 gets 0x1188 = 0x111, on top of the preset.
  qzsim("efuse 0 preset used");
  qzsim("efuse 0 item 7 0 5");
  qzsim("efuse 0 item 8 0x1188 0x111");
  Page& page = open();
  QTableWidget* list = page.patchList();
  // One row per patch item, 0 to 38, used or free.
  ASSERT_EQ(list->rowCount(), 39);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Index");
  EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Address");
  EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Value");
  EXPECT_EQ(cell(list, 0, 0), "0");
  EXPECT_EQ(cell(list, 0, 1), "0x1520");
  EXPECT_EQ(cell(list, 0, 2), "0x62E7C402");
  EXPECT_EQ(cell(list, 8, 0), "8");
  EXPECT_EQ(cell(list, 8, 1), "0x1188");
  // The value is padded to eight hexadecimal digits even when small: 0x111 reads "0x00000111".
  EXPECT_EQ(cell(list, 8, 2), "0x00000111");
  // A row counts as grey only when the page asks for custom drawing and gives 0xC0C0C0.
  const auto grey = [&](int row) {
    const Page::DrawColours drawn = page.OnNMCustomdrawListPatch(row, 1);
    return drawn.custom && drawn.backgroundColour == 0xC0C0C0;
  };
  EXPECT_FALSE(grey(0));
  EXPECT_TRUE(grey(5));
  EXPECT_FALSE(grey(7)); // address 0 with a value is used
  EXPECT_FALSE(grey(8));
  // Row 38 is free and grey; row 39 does not exist, so it is asked for and not drawn grey.
  EXPECT_TRUE(grey(38));
  EXPECT_FALSE(grey(39));
  EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());

  // A double-click changes nothing.
  list->selectRow(3);
  // The handler returns 0 and changes neither the selection nor the rows.
  EXPECT_EQ(page.OnNMDblclkListPatch(), 0);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{3});
  EXPECT_EQ(list->rowCount(), 39);
}

TEST_F(RegDumpPage, LedModeCustomListsOnlyTheFirstTwentyFourItems) {
  // Every item is used, yet the first open still lists all 39 items.
  qzsim("efuse 0 preset full");
  {
    Page& page = open();
    EXPECT_EQ(page.patchList()->rowCount(), 39);
    EXPECT_EQ(page.patchItems().size(), 39u);
  }
  // Byte 0 set to 31 is the LED mode at which items 24 to 38 leave the list.
  qzsim("set 0 efuse.0 31");
  click(Page::IDC_BUTTON_REFRESH);
  // After the refresh only items 0 to 23 have rows; row 23 is the last.
  EXPECT_EQ(m_page->patchList()->rowCount(), 24);
  EXPECT_EQ(cell(m_page->patchList(), 23, 0), "23");
  // The page still keeps all 39 items it read; only the rows shrink.
  EXPECT_EQ(m_page->patchItems().size(), 39u);
}

TEST_F(RegDumpPage, RefreshRenewsTheViewsAndReportsTheTableReadOnly) {
  Page& page = open();
  // Item 4 is free on a freshly initialised controller, so its address cell reads "0x0000".
  EXPECT_EQ(cell(page.patchList(), 4, 1), "0x0000");
  qzsim("efuse 0 item 4 0x1188 0x10111");
  qzsim("set 0 efuse.7 4");
  // This fault is set before the refresh, and the refresh still reports success.
  qzsim("fault 0 READ_PCI_INFO");
  click(Page::IDC_BUTTON_REFRESH);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Refreh succeeded!", 64}}));
  EXPECT_EQ(cell(page.patchList(), 4, 1), "0x1188");
  EXPECT_EQ(cell(page.efuseGrid(), 0, 8), "04");
  // The other groups follow the eFuse.
  EXPECT_TRUE(button(Page::IDC_RADIO_WOL_ENABLE)->isChecked());
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_WOL_APPLY));
  EXPECT_TRUE(button(Page::IDC_CHECK_DEV_LOST)->isChecked());

  // Each fault makes one read inside the refresh fail; the second member is the line the page
  // writes to the debug log for it.
  const std::pair<const char*, const char*> failures[] = {
      {"READ_EFUSE_PATCH --index 20", "[Kelvarine] [CDialogRegDump] [RefresheFuseReg] ReadEFusePatchItems failed!"},
      {"READ_EFUSE_BYTE --offset 0x80",
       "[Kelvarine] [CDialogRegDump] [RefresheFuseReg] ReadAllRegValuefromEFuse failed!"},
  };
  const std::filesystem::path log = m_root.path() / "debug.log";
  // Sends the debug log to a file under the temporary root for as long as the guard lives.
  qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
  for (const auto& [fault, line] : failures) {
    SCOPED_TRACE(fault);
    // Faults are cleared first so only one read fails per pass.
    qzsim("fault clear");
    qzsim(std::string("fault 0 ") + fault);
    // The log is removed before each refresh so its last line can only come from this refresh.
    std::filesystem::remove(log);
    click(Page::IDC_BUTTON_REFRESH);
    EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Refreh failed!", 64}}));
    // The page's line comes last, after the library's own.
    std::ifstream written(log);
    std::string last;
    // Keeps overwriting until the end, leaving the file's last line.
    for (std::string next; std::getline(written, next);) {
      last = next;
    }
    EXPECT_EQ(last, line);
  }
}

TEST_F(RegDumpPage, AFailedItemReadLeavesTheRowsButForgetsTheItems) {
  Page& page = open();
  // Row 10 is free and drawn grey before the failing refresh.
  EXPECT_TRUE(page.OnNMCustomdrawListPatch(10, 0).custom);
  qzsim("efuse 0 item 3 0x1188 0x111");
  // The read of item 30 fails, so the refresh stops after the list already holds rows.
  qzsim("fault 0 READ_EFUSE_PATCH --index 30");
  click(Page::IDC_BUTTON_REFRESH);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Refreh failed!", 64}}));
  // The rows stay as they were, without their grey; the lookups find nothing.
  EXPECT_EQ(page.patchList()->rowCount(), 39);
  // Item 3 was burned after the page opened, but the failed refresh leaves the old "0x0000" in its
  // row.
  EXPECT_EQ(cell(page.patchList(), 3, 1), "0x0000");
  EXPECT_FALSE(page.OnNMCustomdrawListPatch(10, 0).custom);
  EXPECT_TRUE(page.patchItems().empty());
  // With no items kept, the page sees no free item either.
  EXPECT_FALSE(page.HasFreePatchItem());
}

TEST_F(RegDumpPage, MacItemsAreTheNewestUsedOnesOfTheirRegisters) {
  // Items 3 and 10 both hold 0x1520; the newest, item 10, is the one the page takes.
  qzsim("efuse 0 item 3 0x1520 0x11223344");
  qzsim("efuse 0 item 4 0x1524 0x5566");
  qzsim("efuse 0 item 10 0x1520 0x0A0B0C0D");
  {
    Page& page = open();
    uint32_t first = 0;
    uint32_t second = 0;
    // The first out-value gets the 0x1520 item's index and the second the 0x1524 item's.
    EXPECT_TRUE(page.FindMacPatchItems(&first, &second));
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(second, 4u);
  }
  qzsim("init --force");
  qzsim("efuse 0 item 3 0x1520 0x11223344");
  Page& page = open();
  uint32_t first = 0;
  uint32_t second = 0;
  // With no 0x1524 item the lookup fails and leaves 0xFFFFFFFF in the second out-value.
  EXPECT_FALSE(page.FindMacPatchItems(&first, &second));
  EXPECT_EQ(second, 0xFFFFFFFFu);
}

// While the LED mode is 31, items 24..38 hold the LED blocks and have no row.
// Neither the library nor the page's own lookups take them for patch items,
// whatever their bytes look like: nothing is found there, and a free-looking
// LED block is no room for a burn.
TEST_F(RegDumpPage, TheLedAreaHoldsNoPatchItemsForThePage) {
  // Items 2 to 4 are real patch items; items 25 to 31 look like MAC, LED customization and
  // subsystem ID items but sit in the LED area.
  qzsim("efuse 0 item 2 0x1188 0x111");
  qzsim("efuse 0 item 3 0x1520 0x11223344");
  qzsim("efuse 0 item 4 0x1524 0x5566");
  qzsim("efuse 0 item 25 0x1520 0x0A0B0C0D");
  qzsim("efuse 0 item 26 0x1524 0x0E0F");
  qzsim("efuse 0 item 30 0x1004 0x16");
  qzsim("efuse 0 item 31 0x2C 0x12345678");
  // LED mode 31 turns items 24 to 38 into LED blocks, so only 24 rows are listed.
  qzsim("set 0 efuse.0 31");
  Page& page = open();
  ASSERT_EQ(page.patchList()->rowCount(), 24);
  // Item 30 holds the LED customization value, but inside the LED area it does not tick the group.
  EXPECT_FALSE(button(Page::IDC_CHECK_LED_PATCH)->isChecked());
  page.patchList()->selectRow(5);
  // Nothing found: the selection stays.
  click(Page::IDC_BUTTON_LED_PATCH_REFRESH);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{5});
  // Item 31 holds address 0x2C but is not taken for the subsystem IDs.
  click(Page::IDC_BUTTON_PCI_READ);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{5});
  // Finds item 2 with 0x1188 and selects its row.
  click(Page::IDC_BUTTON_DEV_LOST_REFRESH);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{2});
  // Items 3 and 4 are chosen, not the newer 25 and 26 inside the LED area.
  click(Page::IDC_BUTTON_MAC_READ);
  EXPECT_EQ(selectedPatchRows(), (std::vector<int>{3, 4}));
  EXPECT_TRUE(boxes().empty());
  // Items 0, 1 and 5 to 23 are still free, so the MAC write stays enabled.
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_MAC_WRITE));

  // Items 0..23 all used: the free-looking LED blocks leave no room.
  for (int item = 0; item < 24; ++item) {
    // Items 2 to 4 already hold values, so only the others are filled.
    if (item < 2 || item > 4) {
      qzsim("efuse 0 item " + std::to_string(item) + " 0x3000 0x1");
    }
  }
  // Reopening reads the new state; items 0 to 23 are all used and the free-looking LED blocks
  // count for nothing.
  open();
  for (int id : {Page::IDC_BUTTON_MAC_WRITE, Page::IDC_BUTTON_PCI_WRITE}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
}

TEST_F(RegDumpPage, APageWithoutDeviceShowsEmptyViewsAndRefusesEveryAction) {
  // Opens the page on index 7, where the test expects no device.
  Page& page = open(7);
  EXPECT_EQ(page.patchList()->rowCount(), 0);
  // The grid still shows its layout: zeros in the readable bytes and "-" in the factory area.
  EXPECT_EQ(cell(page.efuseGrid(), 0, 1), "00");
  EXPECT_EQ(cell(page.efuseGrid(), 0, 2), "-");
  EXPECT_EQ(cell(page.efuseGrid(), 1, 3), "00");
  // Without a device these controls are left enabled, so a user can try each action and see its
  // failure box.
  for (int id : {Page::IDC_EDIT_MAC, Page::IDC_BUTTON_MAC_WRITE, Page::IDC_BUTTON_PCI_WRITE,
                 Page::IDC_COMBO_LED_MODE, Page::IDC_BUTTON_LED_MODE_APPLY, Page::IDC_BUTTON_WOL_APPLY,
                 Page::IDC_CHECK_DEV_LOST, Page::IDC_BUTTON_DEV_LOST_APPLY, Page::IDC_BUTTON_LED_PATCH_APPLY}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  EXPECT_FALSE(enabled(Page::IDC_EDIT_REVISION));
  // Apply with an empty check box does nothing.
  for (int id : {Page::IDC_BUTTON_DEV_LOST_APPLY, Page::IDC_BUTTON_ASPM_APPLY, Page::IDC_BUTTON_LED_PATCH_APPLY}) {
    click(id);
  }
  EXPECT_TRUE(boxes().empty());

  // Each action and the failure text it shows.
  const std::pair<int, std::wstring> actions[] = {
      {Page::IDC_BUTTON_MAC_READ, L"Operation failed!"},
      {Page::IDC_BUTTON_MAC_WRITE, L"Operation failed!"},
      {Page::IDC_BUTTON_PCI_READ, L"Read PCI Information failed!"},
      {Page::IDC_BUTTON_PCI_WRITE, L"Operation failed!"},
      {Page::IDC_BUTTON_LED_MODE_REFRESH, L"Read LED mode failed!"},
      {Page::IDC_BUTTON_LED_MODE_APPLY, L"Operation failed!"},
      {Page::IDC_BUTTON_WOL_REFRESH, L"Read WOL status failed!"},
      {Page::IDC_BUTTON_WOL_APPLY, L"Operation failed!"},
      {Page::IDC_BUTTON_REFRESH, L"Refreh failed!"},
  };
  for (const auto& [id, text] : actions) {
    click(id);
    // Only the whole-page refresh uses type 64; every other failure here is shown with type 16.
    EXPECT_EQ(boxes(), (std::vector<Box>{{kError, text, id == Page::IDC_BUTTON_REFRESH ? 64u : 16u}})) << id;
  }
  // Ticking the checks makes each group's apply try to burn.
  for (int check : {Page::IDC_CHECK_DEV_LOST, Page::IDC_CHECK_ASPM, Page::IDC_CHECK_LED_PATCH}) {
    click(check);
  }
  for (int id : {Page::IDC_BUTTON_DEV_LOST_APPLY, Page::IDC_BUTTON_ASPM_APPLY, Page::IDC_BUTTON_LED_PATCH_APPLY}) {
    // Clicked directly, without the click helper's enabled check.
    button(id)->click();
    EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Operation failed!", 16}})) << id;
  }
  // Group refreshes without a device change and show nothing.
  for (int id : {Page::IDC_BUTTON_DEV_LOST_REFRESH, Page::IDC_BUTTON_ASPM_REFRESH, Page::IDC_BUTTON_LED_PATCH_REFRESH}) {
    click(id);
  }
  EXPECT_TRUE(boxes().empty());
}

// ---------------------------------------------------------------------------
// MAC address

TEST_F(RegDumpPage, MacTextsAreWrittenOrRefused) {
  Page& page = open();
  // The edit shows the factory address read at open.
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_MAC)->text(), "00:C4:E7:62:95:10");
  struct Case {
    const char* text;
    const char* written; // nullptr: refused as invalid
  };
  // Accepted texts come back normalised: each field two uppercase digits, e.g. "a:b:c:d:e:f" is
  // burned as "0A:0B:0C:0D:0E:0F".
  const Case cases[] = {
      {"00:11:22:33:44:55", "00:11:22:33:44:55"},
      {"0:11:22:33:44:5", "00:11:22:33:44:05"},
      {"02:11:22:33:44:667", nullptr}, // read whole, not as its first 17 characters
      {"02:11:22:33:44:66", "02:11:22:33:44:66"},
      {"a:b:c:d:e:f", "0A:0B:0C:0D:0E:0F"},
      {"00-11-22-33-44-55", nullptr},
      {"00:11:22:33:44", nullptr},
      {"04:11:22:33:44:55:66", nullptr},
      {"04:11:22:33:44:55", "04:11:22:33:44:55"},
      {"0:1:2:3:4:5:6", nullptr},
      {"01:00:5E:00:00:01", nullptr},
      {"00:00:00:00:00:00", nullptr},
      // A field is one or two hexadecimal digits, never cut to its low bits.
      {"0:11:22:33:44:1FF", nullptr},
      {"-1:11:22:33:44:55", nullptr},
      {"00::22:33:44:55", nullptr},
      {"00:11:22:33:44:", nullptr},
      {"0x:11:22:33:44:55", nullptr},
      {"0:11: 22:33:44:55", nullptr}, // blanks only around the whole text
      {"", nullptr},
  };
  // A refused text burns nothing, so the expected address stays the last one written.
  std::string expected = "00:C4:E7:62:95:10";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    control<QLineEdit>(Page::IDC_EDIT_MAC)->setText(c.text);
    click(Page::IDC_BUTTON_MAC_WRITE);
    if (c.written == nullptr) {
      EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"MAC address format is invalid!", 16}}));
    } else {
      expected = c.written;
      EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write MAC address successfully!", 64}}));
      // After a write the edit shows the normalised address, not what was typed.
      EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_MAC)->text().toStdString(), expected);
    }
    // Only the first 17 characters are compared, which cuts off the " (burned)" suffix the value
    // line may carry.
    EXPECT_EQ(valueLine("MAC address").substr(0, 17), expected);
  }
  // The rows of the newest 0x1520 and 0x1524 items are selected.
  EXPECT_EQ(cell(page.patchList(), 8, 1), "0x1520");
  EXPECT_EQ(selectedPatchRows(), (std::vector<int>{8, 9}));
}

// The whole text is checked: more than six fields, a longer sixth one, or
// anything else after the sixth, is refused before anything is read or
// burned, even after the current address (no same-value question).
TEST_F(RegDumpPage, MacWriteReadsTheWholeText) {
  open();
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_MAC)->text(), "00:C4:E7:62:95:10");
  struct Case {
    const char* text;
    const char* written; // nullptr: refused as invalid
  };
  const Case cases[] = {
      {"00:C4:E7:62:95:21:55", nullptr},
      {"00:C4:E7:62:95:123", nullptr},
      {"00:C4:E7:62:95:10:55", nullptr},
      {"00:C4:E7:62:95:21-66", nullptr},
      {"00:C4:E7:62:95:21 66", nullptr},
      {"00:C4:E7:62:95:21,00:C4:E7:62:95:66", nullptr},
      {"00:C4:E7:62:95:2\uFF16", nullptr}, // a full-width 6
      {"00:C4: E7:62:95:21", nullptr},
      {"00-C4-E7-62-95-21", nullptr},
      {"00:C4:E7:62:95:21", "00:C4:E7:62:95:21"},
      {"2:C4:E7:62:95:3", "02:C4:E7:62:95:03"},
      {"  0:c4:e7:62:95:3a\t", "00:C4:E7:62:95:3A"}, // blanks around the whole text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A snapshot without the fault list, so a refused write can be shown to have changed nothing.
    const std::string before = show();
    control<QLineEdit>(Page::IDC_EDIT_MAC)->setText(c.text);
    click(Page::IDC_BUTTON_MAC_WRITE);
    if (c.written == nullptr) {
      EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"MAC address format is invalid!", 16}}));
      // Nothing was read into or burned on the controller for a refused text.
      EXPECT_EQ(show(), before);
    } else {
      EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write MAC address successfully!", 64}}));
      // The whole value line, normalised and marked as burned.
      EXPECT_EQ(valueLine("MAC address"), std::string(c.written) + " (burned)");
    }
  }
}

TEST_F(RegDumpPage, MacSameValueAsksAndCancelWritesNothing) {
  open();
  const std::string before = show();
  // The next box, the same-value question, is answered with Cancel.
  m_boxes.answerNext(IDCANCEL);
  click(Page::IDC_BUTTON_MAC_WRITE); // the factory address, as read
  // The question comes with the warning caption and type 17, and no success box follows.
  EXPECT_EQ(boxes(), (std::vector<Box>{{kWarning, L"The same value has been detected. Do you still want to continue?", 17}}));
  EXPECT_EQ(show(), before);

  // The recorder answers IDOK anyway once its script is used up; queueing it makes the answer
  // explicit.
  m_boxes.answerNext(IDOK);
  click(Page::IDC_BUTTON_MAC_WRITE);
  // The question, then the success box, both from this one click.
  EXPECT_EQ(boxes(), (std::vector<Box>{{kWarning, L"The same value has been detected. Do you still want to continue?", 17},
                                       {kSuccess, L"Write MAC address successfully!", 64}}));
  EXPECT_EQ(valueLine("MAC address"), "00:C4:E7:62:95:10 (burned)");
}

TEST_F(RegDumpPage, MacReadAndWriteFailuresShowTheirBoxes) {
  qzsim("efuse 0 preset used");
  Page& page = open();
  // With no rows selected, the selection seen after the read comes from the read alone.
  page.patchList()->clearSelection();
  click(Page::IDC_BUTTON_MAC_READ);
  EXPECT_TRUE(boxes().empty());
  // The first four fields are item 0's value 0x62E7C402 with its bytes reversed: 02, C4, E7, 62.
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_MAC)->text(), "02:C4:E7:62:95:20");
  EXPECT_EQ(selectedPatchRows(), (std::vector<int>{0, 1}));

  qzsim("fault 0 READ_MAC_ADDRESS");
  // A failed read must leave whatever the edit held.
  control<QLineEdit>(Page::IDC_EDIT_MAC)->setText("kept");
  click(Page::IDC_BUTTON_MAC_READ);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Read MAC address failed!", 16}}));
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_MAC)->text(), "kept");

  qzsim("fault clear");
  qzsim("fault 0 WRITE_MAC_ADDRESS");
  const std::string before = show();
  control<QLineEdit>(Page::IDC_EDIT_MAC)->setText("00:11:22:33:44:55");
  click(Page::IDC_BUTTON_MAC_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Write MAC address failed!", 16}}));
  // The preset leaves item 5 as the next free item, and nothing was burned there.
  EXPECT_EQ(itemLine(5), "");

  // The write's own read of the table (the LED mode first) fails: it burns
  // nothing and says so, for the MAC address and the subsystem IDs alike.
  qzsim("fault clear");
  // The LED mode byte is read first, so this fault fails the write's read of the table before any
  // burn.
  qzsim("fault 0 READ_EFUSE_BYTE --offset 0");
  click(Page::IDC_BUTTON_MAC_WRITE);
  EXPECT_EQ(boxes(),
            (std::vector<Box>{{kError, L"Write MAC address failed!\nReading the eFuse failed: nothing was burned.", 16}}));
  control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->setText("0x9806");
  control<QLineEdit>(Page::IDC_EDIT_SUBSYS_VENDOR)->setText("0x2066");
  click(Page::IDC_BUTTON_PCI_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{
                         {kError, L"Write PCI Information failed!\nReading the eFuse failed: nothing was burned.", 16}}));
  qzsim("fault clear");
  // The fault list is left out of show(), so the state compares equal to the one before all three
  // failed writes.
  EXPECT_EQ(show(), before);
}

// A new MAC or subsystem ID item would land in the lowest free item, below
// the one in force, and never take effect: the write is refused with its
// failure box, which says why in the user's language, and nothing is burned.
TEST_F(RegDumpPage, MacAndPciWritesNeverGoBelowTheItemsInForce) {
  // Item 0 stays free while items 1, 2 and 4 hold the MAC address and the subsystem IDs.
  qzsim("efuse 0 item 1 0x1520 0x44332202");
  qzsim("efuse 0 item 2 0x1524 0x6655");
  qzsim("efuse 0 item 4 0x2C 0x11112222");
  const struct Case {
    std::vector<std::pair<int, const char*>> edits;
    int button;
    LANGID language;
    std::wstring failure;
  } cases[] = {
      {{{Page::IDC_EDIT_MAC, "0A:3E:51:7C:D2:94"}},
       Page::IDC_BUTTON_MAC_WRITE,
       StringTable::kEnglish,
       L"Write MAC address failed!\nFree patch item 0 lies below item 1, which is in force: a new value there would "
       L"never take effect."},
      {{{Page::IDC_EDIT_SUBSYS_DEVICE, "0x9806"}, {Page::IDC_EDIT_SUBSYS_VENDOR, "0x2066"}},
       Page::IDC_BUTTON_PCI_WRITE,
       StringTable::kEnglish,
       L"Write PCI Information failed!\nFree patch item 0 lies below item 4, which is in force: a new value there "
       L"would never take effect."},
      {{{Page::IDC_EDIT_MAC, "0A:3E:51:7C:D2:94"}},
       Page::IDC_BUTTON_MAC_WRITE,
       StringTable::kChineseSimplified,
       L"写入 MAC 地址失败！\n空闲补丁项 0 位于生效的补丁项 1 之下：写入该处的新值永远不会生效。"},
      {{{Page::IDC_EDIT_SUBSYS_DEVICE, "0x9806"}, {Page::IDC_EDIT_SUBSYS_VENDOR, "0x2066"}},
       Page::IDC_BUTTON_PCI_WRITE,
       StringTable::kChineseTraditional,
       L"寫入 PCI 資訊失敗！\n可用修補項目 0 位於生效的修補項目 4 之下：寫入該處的新值永遠不會生效。"},
  };
  open();
  const std::string before = show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The failure text follows the thread's UI language, so each case sets it first.
    SetThreadUILanguage(c.language);
    for (const auto& [id, text] : c.edits) {
      control<QLineEdit>(id)->setText(text);
    }
    click(c.button);
    // The caption is loaded in the same language as the text.
    const std::wstring caption = StringTable::load(IDS_ERROR, c.language);
    EXPECT_EQ(boxes(), (std::vector<Box>{{caption, c.failure, 16}}));
    // Every refused write leaves the controller as it was before the first case.
    EXPECT_EQ(show(), before);
  }
  // Restored by hand, since this test has no language guard.
  SetThreadUILanguage(StringTable::kEnglish);
}

// With one free item a MAC address, which needs two, is refused by the
// driver; the box says how many free items are left and how many it needs.
TEST_F(RegDumpPage, AMacWriteWithoutRoomSaysWhatIsLeft) {
  // Items 0 to 37 get non-zero values, leaving item 38 as the only free one.
  for (int n = 0; n < 38; ++n) {
    qzsim("efuse 0 item " + std::to_string(n) + " 0x3000 " + std::to_string(n + 1));
  }
  open();
  control<QLineEdit>(Page::IDC_EDIT_MAC)->setText("0A:3E:51:7C:D2:94");
  click(Page::IDC_BUTTON_MAC_WRITE);
  EXPECT_EQ(boxes(),
            (std::vector<Box>{{kError, L"Write MAC address failed!\n1 free patch item is left, the write needs 2.", 16}}));
}

TEST_F(RegDumpPage, WithoutAFreeItemTheMacAndPciWritesAreDisabled) {
  // With every item used there is no room for a write.
  qzsim("efuse 0 preset full");
  open();
  for (int id : {Page::IDC_EDIT_MAC, Page::IDC_BUTTON_MAC_WRITE, Page::IDC_EDIT_SUBSYS_DEVICE,
                 Page::IDC_EDIT_SUBSYS_VENDOR, Page::IDC_BUTTON_PCI_WRITE}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  // Reading stays possible with no free item.
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_MAC_READ));
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_PCI_READ));
}

// ---------------------------------------------------------------------------
// PCI information

// While the LED mode is not 31, the write that puts the first patch item into
// the LED area (items 24..38) ends LED configuration burns for good: its
// success box says so on a second line, in the user's language. A write
// after it, or one that stays below item 24, says nothing more.
TEST_F(RegDumpPage, TheWriteThatTakesTheLedAreaSaysNoLedConfigurationIsLeft) {
  // Puts the thread language back when the test ends, whatever the loop left.
  const ThreadLanguageGuard restoreLanguage;
  const struct {
    LANGID language;
    std::wstring macWritten;
    std::wstring pciWritten;
    std::wstring ledAreaTaken;
  } languages[] = {
      {StringTable::kEnglish, L"Write MAC address successfully!", L"Write PCI Information successfully!",
       L"The LED area now holds patch items: no LED configuration can be burned on this device any more."},
      {StringTable::kChineseSimplified, StringTable::load(IDS_WRITE_MAC_SUCCEEDED, StringTable::kChineseSimplified),
       StringTable::load(IDS_WRITE_PCI_SUCCEEDED, StringTable::kChineseSimplified),
       L"LED 区域现已存放补丁项：此设备再也无法烧录 LED 配置。"},
      {StringTable::kChineseTraditional, StringTable::load(IDS_WRITE_MAC_SUCCEEDED, StringTable::kChineseTraditional),
       StringTable::load(IDS_WRITE_PCI_SUCCEEDED, StringTable::kChineseTraditional),
       L"LED 區域現已存放修補項目：此裝置再也無法燒錄 LED 設定。"},
  };
  const struct {
    const char* name;
    // Items 0 to lastUsed are used, so the write lands right after them: 22 leaves items 23 and 24
    // for the two MAC items.
    int lastUsed;  // items 0..lastUsed are used before the write
    bool mac;      // else the subsystem IDs
    bool warns;
  } cases[] = {
      {"MAC into 22 and 23", 21, true, false},
      {"MAC into 23 and 24", 22, true, true},
      {"IDs into 24", 23, false, true},
      {"IDs into 25 after 24", 24, false, false},
  };
  // Each case is run in each language.
  for (const auto& language : languages) {
    SetThreadUILanguage(language.language);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The page is closed before re-initialising, and reopened afterwards, so it reads the new
      // item layout.
      closePage();
      qzsim("init --force");
      for (int n = 0; n <= c.lastUsed; ++n) {
        // Non-zero values mark the items as used.
        qzsim("efuse 0 item " + std::to_string(n) + " 0x3000 " + std::to_string(n + 1));
      }
      open();
      if (c.mac) {
        control<QLineEdit>(Page::IDC_EDIT_MAC)->setText("0A:3E:51:7C:D2:94");
        click(Page::IDC_BUTTON_MAC_WRITE);
      } else {
        control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->setText("0x1234");
        click(Page::IDC_BUTTON_PCI_WRITE);
      }
      // The second line is added only when this write is the first to reach item 24: 22 and 24
      // warn, 21 and 24-used do not.
      const std::wstring written = c.mac ? language.macWritten : language.pciWritten;
      EXPECT_EQ(boxes(), (std::vector<Box>{
                             {StringTable::load(IDS_SUCCESS, language.language),
                              c.warns ? written + L"\n" + language.ledAreaTaken : written, 64}}));
    }
  }
}

TEST_F(RegDumpPage, PciIdsAreReadWrittenAndConfirmed) {
  Page& page = open();
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->text(), "0x6295");
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_SUBSYS_VENDOR)->text(), "0xC4E7");
  // The revision edit is read-only.
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_REVISION)->text(), "0x1");

  control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->setText("0x1234");
  // A vendor ID without "0x" is still read as hexadecimal.
  control<QLineEdit>(Page::IDC_EDIT_SUBSYS_VENDOR)->setText("abcd");
  click(Page::IDC_BUTTON_PCI_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write PCI Information successfully!", 64}}));
  EXPECT_EQ(valueLine("Subsystem IDs"), "device 0x1234, vendor 0xABCD (burned)");
  // Written back normalised as four uppercase digits with "0x".
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_SUBSYS_VENDOR)->text(), "0xABCD");
  // Item 0 was free, so the IDs went there and its row is selected.
  EXPECT_EQ(cell(page.patchList(), 0, 1), "0x002C");
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{0});

  // The same IDs ask first; Cancel writes nothing.
  const std::string before = show();
  m_boxes.answerNext(IDCANCEL);
  click(Page::IDC_BUTTON_PCI_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kWarning, L"The same value has been detected. Do you still want to continue?", 17}}));
  EXPECT_EQ(show(), before);
  // OK burns them again, into the next item.
  click(Page::IDC_BUTTON_PCI_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kWarning, L"The same value has been detected. Do you still want to continue?", 17},
                                       {kSuccess, L"Write PCI Information successfully!", 64}}));
  // The item holds the device ID in the high 16 bits and the vendor ID in the low 16: 0x1234 and
  // 0xABCD give 0x1234ABCD.
  EXPECT_EQ(itemLine(1), "0x002C = 0x1234ABCD");
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{1});
  const std::string burned = show();

  qzsim("fault 0 WRITE_PCI_INFO");
  control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->setText("0x4321");
  click(Page::IDC_BUTTON_PCI_WRITE);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Write PCI Information failed!", 16}}));
  // A failed write leaves the state of the last good burn.
  EXPECT_EQ(show(), burned);
}

// Each ID is read whole, as the MAC fields are: hexadecimal digits after an
// optional "0x", at most 16 bits, blanks around them set aside. Anything else
// is refused before any burn.
TEST_F(RegDumpPage, PciIdTextsAreWrittenOrRefused) {
  open();
  struct Case {
    const char* device;
    const char* vendor;
    const char* written;  // nullptr: refused as invalid
  };
  // The written text is the value line without its " (burned)" suffix.
  const Case cases[] = {
      {"0x1234", "abcd", "device 0x1234, vendor 0xABCD"},
      {"0X00009806", "0x2066", "device 0x9806, vendor 0x2066"},  // leading zeros keep the value
      {"0xFFFF", "0", "device 0xFFFF, vendor 0x0000"},
      {"hello", "0x2066", nullptr},
      {"0x12345", "0x2066", nullptr},
      {"0x9806", "10000", nullptr},
      {"0x9806", "-1", nullptr},
      {"+9806", "0x2066", nullptr},
      {"", "0x2066", nullptr},
      {"0x", "0x2066", nullptr},
      {" 0x9806", "0x2066", "device 0x9806, vendor 0x2066"},
      {"0x1234", "\t0x2066 \r\n", "device 0x1234, vendor 0x2066"},
      {" ", "0x2066", nullptr},
      {"0x98 06", "0x2066", nullptr},
      {"0x0x98", "0x2066", nullptr},
      {"0x9806", "0x206G", nullptr},
      {"0x9806", "\uFF12\uFF10\uFF16\uFF16", nullptr},  // full-width digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " / " + c.vendor);
    // A snapshot to show a refused pair burns nothing.
    const std::string before = show();
    control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->setText(c.device);
    control<QLineEdit>(Page::IDC_EDIT_SUBSYS_VENDOR)->setText(c.vendor);
    click(Page::IDC_BUTTON_PCI_WRITE);
    if (c.written == nullptr) {
      EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Invalid data format!", 16}}));
      EXPECT_EQ(show(), before);
    } else {
      EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write PCI Information successfully!", 64}}));
      EXPECT_EQ(valueLine("Subsystem IDs"), std::string(c.written) + " (burned)");
    }
  }
}

TEST_F(RegDumpPage, PciReadSelectsTheNewestIdItemOrReportsAFailure) {
  qzsim("efuse 0 preset used");
  // Item 9 is newer than the preset's ID items; its high half 0xBEEF is the device ID.
  qzsim("efuse 0 item 9 0x2C 0xBEEF1234");
  open();
  click(Page::IDC_BUTTON_PCI_READ);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->text(), "0xBEEF");
  // Only the newest ID item's row is selected.
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{9});

  qzsim("fault 0 READ_PCI_INFO");
  click(Page::IDC_BUTTON_PCI_READ);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Read PCI Information failed!", 16}}));
  // A failed read leaves the edits as they were.
  EXPECT_EQ(control<QLineEdit>(Page::IDC_EDIT_SUBSYS_DEVICE)->text(), "0xBEEF");
}

// ---------------------------------------------------------------------------
// LED mode

std::vector<QString> entries(QComboBox* box) {
  // The texts of all entries, in order, so a whole combo can be compared at once.
  std::vector<QString> texts;
  for (int i = 0; i < box->count(); ++i) {
    texts.push_back(box->itemText(i));
  }
  return texts;
}

TEST_F(RegDumpPage, LedModeEntriesSelectionAndEnablingFollowTheMode) {
  open();
  auto* combo = control<QComboBox>(Page::IDC_COMBO_LED_MODE);
  // Modes 0 to 4 are listed; a mode outside them gets an extra entry.
  const std::vector<QString> five{"0", "1", "2", "3", "4"};
  EXPECT_EQ(entries(combo), five);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(enabled(Page::IDC_BUTTON_LED_MODE_APPLY));

  struct Step {
    int mode;
    std::vector<QString> entries;
    int selected;
  };
  // 31 and 7 add their own entry in hexadecimal and select it at index 5; 2 and 3 select their
  // existing entry.
  const Step steps[] = {
      {31, {"0", "1", "2", "3", "4", "0x1F"}, 5},
      {7, {"0", "1", "2", "3", "4", "0x7"}, 5},
      {2, five, 2},
      {3, five, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mode);
    // Byte 0 carries the LED mode.
    qzsim("set 0 efuse.0 " + std::to_string(step.mode));
    click(Page::IDC_BUTTON_LED_MODE_REFRESH);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(entries(combo), step.entries);
    EXPECT_EQ(combo->currentIndex(), step.selected);
    // With a non-zero mode read, the combo and apply are disabled.
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(enabled(Page::IDC_BUTTON_LED_MODE_APPLY));
  }

  // A failed read clears the selection and keeps what is enabled.
  qzsim("fault 0 READ_EFUSE_BYTE --offset 0");
  click(Page::IDC_BUTTON_LED_MODE_REFRESH);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Read LED mode failed!", 16}}));
  // The failed read clears the selection but leaves the combo disabled as the earlier read set it.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_FALSE(combo->isEnabled());
}

TEST_F(RegDumpPage, LedModeApplyWritesTheSelectedModeOrSaysWhatFailed) {
  qzsim("set 0 efuse.0 0xA0"); // bits 7:5 are other settings and stay
  open();
  auto* combo = control<QComboBox>(Page::IDC_COMBO_LED_MODE);

  // No selection, so apply warns and writes nothing.
  combo->setCurrentIndex(-1);
  click(Page::IDC_BUTTON_LED_MODE_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kWarning, L"Please select an avaliable LED mode to write!", 48}}));

  qzsim("fault 0 WRITE_LED_MODE");
  combo->setCurrentIndex(4);
  click(Page::IDC_BUTTON_LED_MODE_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Write LED mode failed!", 16}}));
  // The failed write leaves mode 0 and the combo still enabled for a retry.
  EXPECT_EQ(valueLine("LED mode"), "0");
  EXPECT_TRUE(combo->isEnabled());

  qzsim("fault clear");
  combo->setCurrentIndex(3);
  click(Page::IDC_BUTTON_LED_MODE_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write LED mode successfully!", 64}}));
  EXPECT_EQ(valueLine("LED mode"), "3");
  // Mode 3 joined with the kept 0xA0 bits gives 0xA3 in byte 0.
  EXPECT_EQ(cell(m_page->efuseGrid(), 0, 1), "A3");
  EXPECT_EQ(combo->currentIndex(), 3);
  // Once a mode is burned the combo and apply are disabled, as after a refresh.
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_LED_MODE_APPLY));
}

// ---------------------------------------------------------------------------
// Wake-on-LAN

TEST_F(RegDumpPage, WolApplyWithDisableWritesNothingAndWithEnableBurnsTheBit) {
  open();
  auto* on = control<QRadioButton>(Page::IDC_RADIO_WOL_ENABLE);
  auto* off = control<QRadioButton>(Page::IDC_RADIO_WOL_DISABLE);
  EXPECT_FALSE(on->isChecked());
  EXPECT_TRUE(off->isChecked());
  EXPECT_TRUE(on->isEnabled() && off->isEnabled() && enabled(Page::IDC_BUTTON_WOL_APPLY));

  // Disable is the state already burned, so apply reports success and changes nothing.
  const std::string before = show();
  click(Page::IDC_BUTTON_WOL_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write WOL status successfully!", 64}}));
  EXPECT_EQ(show(), before);

  qzsim("fault 0 ENABLE_WOL");
  // Selects enable with its write faulted.
  on->click();
  click(Page::IDC_BUTTON_WOL_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Write WOL status failed!", 16}}));
  EXPECT_EQ(valueLine("Wake-on-LAN"), "off");

  qzsim("fault clear");
  click(Page::IDC_BUTTON_WOL_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Write WOL status successfully!", 64}}));
  EXPECT_EQ(valueLine("Wake-on-LAN"), "on");
  // Enabling sets byte 7 to 0x04, the byte the refresh in an earlier test read as enabled.
  EXPECT_EQ(cell(m_page->efuseGrid(), 0, 8), "04");
  EXPECT_TRUE(on->isChecked());
  EXPECT_FALSE(off->isChecked());
  // With Wake-on-LAN burned on, both radios and apply are disabled.
  EXPECT_FALSE(on->isEnabled() || off->isEnabled() || enabled(Page::IDC_BUTTON_WOL_APPLY));
}

TEST_F(RegDumpPage, AFailedWolReadLeavesBothRadiosEmptyAndTheEnablingAsItWas) {
  // Byte 7 at 4 reads as enabled at open, which disables apply.
  qzsim("set 0 efuse.7 4");
  open();
  EXPECT_TRUE(control<QRadioButton>(Page::IDC_RADIO_WOL_ENABLE)->isChecked());
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_WOL_APPLY));
  qzsim("fault 0 READ_EFUSE_BYTE --offset 7");
  click(Page::IDC_BUTTON_WOL_REFRESH);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Read WOL status failed!", 16}}));
  // A failed read unchecks both radios but changes no enabled state.
  EXPECT_FALSE(control<QRadioButton>(Page::IDC_RADIO_WOL_ENABLE)->isChecked());
  EXPECT_FALSE(control<QRadioButton>(Page::IDC_RADIO_WOL_DISABLE)->isChecked());
  EXPECT_FALSE(enabled(Page::IDC_BUTTON_WOL_APPLY));
  EXPECT_FALSE(enabled(Page::IDC_RADIO_WOL_ENABLE));
}

// ---------------------------------------------------------------------------
// Patch groups

struct GroupIds {
  const char* name;
  int check;
  int refresh;
  int apply;
};
const GroupIds kGroups[] = {
    {"device stability", Page::IDC_CHECK_DEV_LOST, Page::IDC_BUTTON_DEV_LOST_REFRESH, Page::IDC_BUTTON_DEV_LOST_APPLY},
    {"power optimization", Page::IDC_CHECK_ASPM, Page::IDC_BUTTON_ASPM_REFRESH, Page::IDC_BUTTON_ASPM_APPLY},
    {"LED customization", Page::IDC_CHECK_LED_PATCH, Page::IDC_BUTTON_LED_PATCH_REFRESH,
     Page::IDC_BUTTON_LED_PATCH_APPLY},
};

TEST_F(RegDumpPage, GroupsNotInForceOfferTheirApplyOnlyWhileTicked) {
  open();
  // The device stability solutions are listed but the combo stays hidden.
  auto* combo = control<QComboBox>(Page::IDC_COMBO_DEV_LOST);
  EXPECT_TRUE(combo->isHidden());
  EXPECT_EQ(entries(combo), (std::vector<QString>{"Solution 1 (0x10111)", "Solution 2 (0x1003F)"}));
  EXPECT_TRUE(control(Page::IDC_COMBO_ASPM)->isHidden());
  for (const GroupIds& group : kGroups) {
    SCOPED_TRACE(group.name);
    // None of the groups is in force on a fresh controller, so every check starts unticked and
    // enabled.
    EXPECT_FALSE(button(group.check)->isChecked());
    EXPECT_TRUE(enabled(group.check));
    EXPECT_FALSE(enabled(group.apply));
    // Ticking enables apply; unticking disables it again.
    click(group.check);
    EXPECT_TRUE(enabled(group.apply));
    click(group.check);
    EXPECT_FALSE(enabled(group.apply));
  }
  // Ticking enables the hidden combo as well, and unticking disables it.
  click(Page::IDC_CHECK_DEV_LOST);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(combo->isHidden());
  click(Page::IDC_CHECK_DEV_LOST);
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RegDumpPage, EachGroupBurnsItsConfigurationAndShowsItInForce) {
  qzsim("efuse 0 preset used");  // items 0 to 4 used
  qzsim("efuse 0 item 6 0x3000 1"); // item 5 alone is free before 7
  // Opens on items 0 to 4 and 6 used, so item 5 is free alone.
  open();
  struct Case {
    GroupIds group;
    std::wstring success;
    std::vector<std::pair<int, std::string>> items;
    std::vector<int> selected;
  };
  // Device stability takes item 5, the lowest free item.
  const Case cases[] = {
      {kGroups[0], L"Apply device stability optimization successfully!", {{5, "0x1188 = 0x00000111"}}, {5}},
      // The three items go to the first three free items in a row.
      {kGroups[1],
       L"Apply power optimization successfully!",
       {{7, "0x08BC = 0x0007FF41"}, {8, "0x007C = 0x00474811"}, {9, "0x08BC = 0x0007FF40"}},
       {8}},
      {kGroups[2], L"Apply LED customization successfully!", {{10, "0x1004 = 0x00000016"}}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group.name);
    click(c.group.check);
    click(c.group.apply);
    EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, c.success, 64}}));
    for (const auto& [index, line] : c.items) {
      EXPECT_EQ(itemLine(index), line) << index;
    }
    // After a good apply the group shows in force: ticked, with both check and apply disabled.
    EXPECT_TRUE(button(c.group.check)->isChecked());
    EXPECT_FALSE(enabled(c.group.check));
    EXPECT_FALSE(enabled(c.group.apply));
    // The power optimization selects only item 8, the middle of its three.
    EXPECT_EQ(selectedPatchRows(), c.selected);
  }
  EXPECT_FALSE(enabled(Page::IDC_COMBO_DEV_LOST));
  // Group refreshes select their rows without a box.
  click(Page::IDC_BUTTON_DEV_LOST_REFRESH);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{5});
  click(Page::IDC_BUTTON_ASPM_REFRESH);
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{8});
  EXPECT_TRUE(boxes().empty());
}

TEST_F(RegDumpPage, GroupAppliesWithoutRoomReportFailureAndBurnNothing) {
  // Every item is used, so each group has nowhere to burn.
  qzsim("efuse 0 preset full");
  open();
  const std::string before = show();
  const std::pair<GroupIds, std::wstring> cases[] = {
      {kGroups[0], L"Apply device stability optimization failed!"},
      {kGroups[1], L"Apply power optimization failed!"},
      {kGroups[2], L"Apply LED customization failed!"},
  };
  for (const auto& [group, text] : cases) {
    SCOPED_TRACE(group.name);
    click(group.check);
    click(group.apply);
    EXPECT_EQ(boxes(), (std::vector<Box>{{kError, text, 16}}));
    // The check stays enabled after the failed apply, so the user can try again.
    EXPECT_TRUE(enabled(group.check));
  }
  EXPECT_EQ(show(), before);
}

TEST_F(RegDumpPage, PowerOptimizationNeedsThreeFreeItemsInARow) {
  // Free items only alone: 5, 7, 9, ... up to 37 and 38 together.
  qzsim("efuse 0 preset used");
  // Items 6, 8 up to 36 are filled, so free items stand alone except 37 and 38, two in a row.
  for (int index = 6; index <= 36; index += 2) {
    qzsim("efuse 0 item " + std::to_string(index) + " 0x3000 " + std::to_string(index));
  }
  open();
  const std::string before = show();
  click(Page::IDC_CHECK_ASPM);
  click(Page::IDC_BUTTON_ASPM_APPLY);
  // Three in a row are needed, so the apply fails and burns nothing.
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Apply power optimization failed!", 16}}));
  EXPECT_EQ(show(), before);
}

TEST_F(RegDumpPage, ASolutionHoldsOffTheLedCustomizationUntilItsApplyEndsIt) {
  // The preset puts solution value 0x10111 at 0x1188 in item 0.
  qzsim("efuse 0 preset solution"); // item 0: 0x1188 = 0x10111
  qzsim("efuse 0 item 1 0x1004 0x16");
  open();
  EXPECT_TRUE(button(Page::IDC_CHECK_DEV_LOST)->isChecked());
  EXPECT_FALSE(enabled(Page::IDC_CHECK_DEV_LOST));
  // Item 1 holds the LED customization value, but the solution keeps the group from showing in
  // force.
  EXPECT_FALSE(button(Page::IDC_CHECK_LED_PATCH)->isChecked());
  EXPECT_TRUE(enabled(Page::IDC_CHECK_LED_PATCH));

  click(Page::IDC_CHECK_LED_PATCH);
  click(Page::IDC_BUTTON_LED_PATCH_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Apply LED customization successfully!", 64}}));
  // Only the missing plain 0x1188 item is burned, into item 2; item 1 already holds the LED item.
  EXPECT_EQ(itemLine(2), "0x1188 = 0x00000111");
  EXPECT_EQ(itemLine(3), "");
  for (int check : {Page::IDC_CHECK_DEV_LOST, Page::IDC_CHECK_LED_PATCH}) {
    EXPECT_TRUE(button(check)->isChecked()) << check;
    EXPECT_FALSE(enabled(check)) << check;
  }
  // The selection is the LED item's row.
  EXPECT_EQ(selectedPatchRows(), std::vector<int>{1});
}

TEST_F(RegDumpPage, LedCustomizationOverASolutionBurnsBothItemsInTurn) {
  qzsim("efuse 0 preset solution");
  open();
  click(Page::IDC_CHECK_LED_PATCH);
  click(Page::IDC_BUTTON_LED_PATCH_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Apply LED customization successfully!", 64}}));
  // The LED item goes into item 1 and the plain 0x1188 item after it into item 2.
  EXPECT_EQ(itemLine(1), "0x1004 = 0x00000016");
  EXPECT_EQ(itemLine(2), "0x1188 = 0x00000111");
  EXPECT_TRUE(button(Page::IDC_CHECK_LED_PATCH)->isChecked());
  EXPECT_TRUE(button(Page::IDC_CHECK_DEV_LOST)->isChecked());
}

TEST_F(RegDumpPage, AFailedSecondLedCustomizationBurnIsReportedAndTheViewsRenewed) {
  qzsim("efuse 0 preset solution");
  // The second patch write fails, so only the first item is burned.
  qzsim("fault 0 WRITE_EFUSE_PATCH --nth 2");
  Page& page = open();
  click(Page::IDC_CHECK_LED_PATCH);
  click(Page::IDC_BUTTON_LED_PATCH_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kError, L"Apply LED customization failed!", 16}}));
  EXPECT_EQ(itemLine(1), "0x1004 = 0x00000016");
  // The plain 0x1188 item never reached item 2.
  EXPECT_EQ(itemLine(2), "");
  // The LED item that was burned shows; the solution still holds the group off.
  EXPECT_EQ(cell(page.patchList(), 1, 1), "0x1004");
  // The LED item alone does not put the group in force while the solution is the newest 0x1188
  // item.
  EXPECT_FALSE(button(Page::IDC_CHECK_LED_PATCH)->isChecked());
  EXPECT_TRUE(enabled(Page::IDC_CHECK_LED_PATCH));

  // Applying again burns only what is missing.
  click(Page::IDC_CHECK_LED_PATCH);
  click(Page::IDC_BUTTON_LED_PATCH_APPLY);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Apply LED customization successfully!", 64}}));
  EXPECT_EQ(itemLine(2), "0x1188 = 0x00000111");
  EXPECT_EQ(itemLine(3), "");
}

// The plain 0x1188 item that ends a solution must be newer than it: a free
// item before the solution would be burned and never take effect.
TEST_F(RegDumpPage, LedCustomizationEndsASolutionOnlyWithAFreeItemAfterIt) {
  const struct {
    const char* name;
    int solutionItem;
    std::wstring caption, text;
    int type;
    // Where the plain 0x1188 item must land; -1 when the test expects none.
    int plainItem; // -1: none burned
    bool inForce;
  } cases[] = {
      {"free items after the solution", 5, kSuccess, L"Apply LED customization successfully!", 64, 6, true},
      {"free items only before it", 38, kError, L"Apply LED customization failed!", 16, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The page goes first, then the simulator is re-initialised, so the next open reads the new
    // layout.
    m_page.reset();
    DeviceCatalog::current().release();
    qzsim("init --force");
    qzsim("efuse 0 item " + std::to_string(c.solutionItem) + " 0x1188 0x10111");
    open();
    click(Page::IDC_CHECK_LED_PATCH);
    click(Page::IDC_BUTTON_LED_PATCH_APPLY);
    EXPECT_EQ(boxes(), (std::vector<Box>{{c.caption, c.text, c.type}}));
    // Item 0, the lowest free item, gets the LED item in both cases, even when the apply then
    // fails.
    EXPECT_EQ(itemLine(0), "0x1004 = 0x00000016");
    // Item 1 stays free: the plain item only lands after the solution.
    EXPECT_EQ(itemLine(1), "") << "nothing burned before the solution";
    if (c.plainItem >= 0) {
      EXPECT_EQ(itemLine(c.plainItem), "0x1188 = 0x00000111");
    }
    // The group shows in force only when the plain item was burned.
    EXPECT_EQ(button(Page::IDC_CHECK_LED_PATCH)->isChecked(), c.inForce);
  }
}

TEST_F(RegDumpPage, OnlyTheNewestDeviceStabilityItemCounts) {
  qzsim("efuse 0 preset solution");
  // A newer plain 0x111 item at 0x1188 replaces the solution in item 0.
  qzsim("efuse 0 item 1 0x1188 0x111");
  qzsim("efuse 0 item 2 0x1004 0x16");
  open();
  EXPECT_TRUE(button(Page::IDC_CHECK_DEV_LOST)->isChecked());
  // With the solution no longer newest, the LED item in item 2 puts the group in force.
  EXPECT_TRUE(button(Page::IDC_CHECK_LED_PATCH)->isChecked());
  EXPECT_FALSE(enabled(Page::IDC_CHECK_LED_PATCH));
}

TEST_F(RegDumpPage, GroupRefreshesAnswerFromThePagesLastRefresh) {
  open();
  // Configured after the page has read, so the page does not know of it yet.
  qzsim("efuse 0 preset configured");
  for (const GroupIds& group : kGroups) {
    // Group refreshes use the page's last read and still show nothing in force.
    click(group.refresh);
    EXPECT_FALSE(button(group.check)->isChecked()) << group.name;
  }
  // Only the full refresh reads the new state and ticks every group.
  click(Page::IDC_BUTTON_REFRESH);
  EXPECT_EQ(boxes(), (std::vector<Box>{{kSuccess, L"Refreh succeeded!", 64}}));
  for (const GroupIds& group : kGroups) {
    EXPECT_TRUE(button(group.check)->isChecked()) << group.name;
    EXPECT_FALSE(enabled(group.check)) << group.name;
  }
}

// ---------------------------------------------------------------------------
// Texts, sizing and pictures

TEST_F(RegDumpPage, LanguageChangesTheTableTextsAndKeepsTheFixedOnes) {
  // Restores the thread language when the test ends.
  ThreadLanguageGuard guard;
  Page& page = open();
  SetThreadUILanguage(StringTable::kChineseSimplified);
  page.UpdateLanguage();
  EXPECT_EQ(control<QGroupBox>(Page::IDC_GROUP_MAC)->title(), QString::fromWCharArray(L"MAC 地址"));
  EXPECT_EQ(control<QGroupBox>(Page::IDC_GROUP_DEV_LOST)->title(), QString::fromWCharArray(L"设备稳定性优化"));
  EXPECT_EQ(button(Page::IDC_BUTTON_WOL_APPLY)->text(), QString::fromWCharArray(L"应用"));
  EXPECT_EQ(button(Page::IDC_CHECK_ASPM)->text(), QString::fromWCharArray(L"启用"));
  EXPECT_EQ(control<QLabel>(Page::IDC_STATIC_EFUSE_HEADING)->text(), QString::fromWCharArray(L"eFuse 寄存器"));
  EXPECT_EQ(page.patchList()->horizontalHeaderItem(1)->text(), QString::fromWCharArray(L"地址"));
  EXPECT_EQ(button(Page::IDC_BUTTON_REFRESH)->toolTip(), QString::fromWCharArray(L"刷新"));
  // These titles and labels keep their fixed texts in every language.
  EXPECT_EQ(control<QGroupBox>(Page::IDC_GROUP_LED_MODE)->title(), " LED ");
  EXPECT_EQ(control<QGroupBox>(Page::IDC_GROUP_WOL)->title(), " WOL ");
  EXPECT_EQ(control<QLabel>(Page::IDC_STATIC_REGION_A)->text(), "Region A");
  EXPECT_EQ(control<QLabel>(Page::IDC_STATIC_SUBSYS_DEVICE)->text(), "Subsystem(Device) ID:");
}

TEST_F(RegDumpPage, GroupBoxesStretchWithThePageAndThePatchListKeepsItsBottomMargin) {
  Page& page = open();
  page.show();
  // Lets the event loop run so the layout has placed the controls before their geometry is read.
  QTest::qWait(0);
  const QRect group = page.GetDlgItem(Page::IDC_GROUP_MAC)->geometry();
  const QRect list = page.patchList()->geometry();
  const QRect inside = page.GetDlgItem(Page::IDC_BUTTON_MAC_WRITE)->geometry();
  const QSize size = page.size();
  // Width grows by 100 pixels and the height doubles.
  page.resize(size.width() + 100, size.height() * 2);
  QTest::qWait(0);
  // The group box stretches by the full 100 pixels while staying in place.
  EXPECT_EQ(page.GetDlgItem(Page::IDC_GROUP_MAC)->geometry(), group.adjusted(0, 0, 100, 0));
  // Controls inside the group keep their position and size.
  EXPECT_EQ(page.GetDlgItem(Page::IDC_BUTTON_MAC_WRITE)->geometry(), inside);
  const QRect stretched = page.patchList()->geometry();
  EXPECT_EQ(stretched.topLeft(), list.topLeft());
  EXPECT_EQ(stretched.width(), list.width());
  // After the resize the gap under the list is twice what it was, within 2 pixels.
  EXPECT_NEAR(page.height() - (stretched.y() + stretched.height()),
              2 * (size.height() - (list.y() + list.height())), 2);
}

TEST_F(RegDumpPage, ScreenshotsInEachLanguage) {
  ThreadLanguageGuard guard;
  qzsim("efuse 0 preset used");
  // Both presets applied, so the picture shows used items and groups in force.
  qzsim("efuse 0 preset configured");
  // Makes sure the screenshot folder exists before saving.
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const std::pair<LANGID, const char*> languages[] = {
      {StringTable::kEnglish, "en"}, {StringTable::kChineseSimplified, "zh-CN"}, {StringTable::kChineseTraditional, "zh-TW"}};
  Page& page = open();
  page.show();
  for (const auto& [id, tag] : languages) {
    SetThreadUILanguage(id);
    // Applies the language to the shown page before the picture is taken.
    page.ApplyLanguage();
    // Lets the page repaint in the new language.
    QTest::qWait(0);
    const QPixmap picture = page.grab();
    EXPECT_FALSE(picture.isNull());
    // One file per language, named by its tag.
    EXPECT_TRUE(picture.save(QStringLiteral(QZ_SCREENSHOT_DIR "/efuse-page-%1.png").arg(tag))) << tag;
  }
}

} // namespace
