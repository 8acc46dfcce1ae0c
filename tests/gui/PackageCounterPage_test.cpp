// The Package Counter page against the virtual controller: every counter from
// its own offset of a crafted block, Refresh and the checker it switches off,
// auto refresh and its controls, and the boxes of each failure.
#include "CDialogLoopback.h"
#include "CDialogPackageCounter.h"
#include "DeviceCatalog.h"
#include "FakeDeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "SimApi.h"
#include "SimRequest.h"
#include "SpinButtonControl.h"
#include "StateStore.h"
#include "StringTable.h"
#include "QzsimCommand.h"
#include "TempSimRoot.h"
#include "../loopback/WireFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Page = CDialogPackageCounter;
using Box = std::tuple<std::wstring, std::wstring, UINT>;
using Block = std::array<uint8_t, 344>;

// The box a failed counter read raises; it is also expected when the read succeeds but switching
// the checker off afterwards fails.
const Box kReadFailed{L"Error", L"Read PHY register failed!", MB_ICONERROR};

// Writes value little-endian, byte i taking bits 8i to 8i+7; for example, width 4 and 0x11223344
// store 44 33 22 11. There is no bounds check, so offset + width must stay within the 344 bytes.
void put(Block& block, size_t offset, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) {
    block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// A value of its own for every counter, all with the top bit set (so a signed
// reading would show them negative); the reserved words are all ones.
uint64_t craftedValue(size_t index, size_t width) {
  // Each index gives a distinct value, so a field read from a neighbour's offset shows the wrong
  // number. For example, index 2 at width 4 gives 0xF0000000 + 0x20002 = 0xF0020002, and index 1
  // at width 8 gives 0xF000000100000001.
  return width == 8 ? 0xF000000000000000ull + index * 0x0100000001ull : 0xF0000000u + index * 0x10001u;
}
// The reserved bytes 100 to 103 and 260 to 263 are filled after the fields. If any field were
// wrongly read from them, it would show 4294967295 rather than its crafted value.
Block craftedBlock() {
  Block block{};
  const auto& fields = Page::CounterFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    put(block, fields[i].offset, fields[i].width, craftedValue(i, fields[i].width));
  }
  put(block, 100, 4, 0xFFFFFFFF);
  put(block, 260, 4, 0xFFFFFFFF);
  return block;
}

// The gtest fixture is combined with PageOnController, which supplies the m_page, open() and
// closePage() used throughout.
class PackageCounterPage : public ::testing::Test, public PageOnController<CDialogPackageCounter> {
protected:
  // Re-initialising the simulator with --force gives each test a fresh controller state, so faults
  // and checker settings do not leak between tests.
  void SetUp() override { sim("init --force"); }
  void TearDown() override {
    closePage();
    // The hook's lambda captures this, so it is cleared here before the fixture is destroyed.
    qzsim::SimApi::setRequestHook(nullptr);
  }

  void sim(const std::string& arguments) {
    // ASSERT_TRUE inside a helper returns only from sim, not from the calling test.
    ASSERT_TRUE(qztest::runQzsim(arguments));
  }
  // The controller answers the counter read with a block of the test's own;
  // the counter reads and checker switches are recorded (with the value word).
  void serveBlock(const Block& block) {
    m_block = block;
    // The lambda reads m_block and m_serveBlock at request time, so later changes to either, such
    // as m_serveBlock = false, take effect without reinstalling the hook.
    qzsim::SimApi::setRequestHook([this](int, uint32_t code, qzsim::SimRequest& record) {
      if (code == qzsim::code::READ_PACKAGE_COUNTERS || code == qzsim::code::SET_PHY_UTP_CHECKER) {
        requests.emplace_back(code, record.value);
      }
      if (code == qzsim::code::READ_PACKAGE_COUNTERS && m_serveBlock) {
        // Copies all 344 bytes into the request's payload, which must be at least that large.
        std::memcpy(record.payload, m_block.data(), m_block.size());
        // Answered bypasses the simulator. Serve hands the request on, so checker writes still
        // change the stored state and injected faults still apply.
        return qzsim::SimApi::HookAnswer::Answered;
      }
      return qzsim::SimApi::HookAnswer::Serve;
    });
  }

  // Reads the controller's persisted state from the temporary root, which shows the checker's real
  // setting independently of the page's checkbox.
  bool checker() {
    qzsim::StateStore store{qzsim::SimRoot(m_root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    EXPECT_TRUE(session.load(0, state)) << session.error();
    return state.driver.utpChecker;
  }

  template <typename T = QWidget> T* control(int id) { return m_page->DlgItem<T>(id); }
  QAbstractButton* button(int id) { return control<QAbstractButton>(id); }
  QString text(int id) { return control<QLineEdit>(id)->text(); }
  bool enabled(int id) { return m_page->GetDlgItem(id)->isEnabled(); }

  // Returns only the boxes raised since the previous call and advances m_seen, so each assertion
  // sees just the effect of the latest action.
  std::vector<Box> boxes() {
    std::vector<Box> result;
    const auto all = m_boxes.boxes();
    for (size_t i = m_seen; i < all.size(); ++i) {
      result.emplace_back(all[i].caption, all[i].text, all[i].type);
    }
    m_seen = all.size();
    return result;
  }
  // The expected text comes from the page's own CounterValue applied to the same bytes, so this
  // checks that the shown boxes match the page's decoding of each offset.
  void expectShown(const Block& block, const std::string& context) {
    const auto& fields = Page::CounterFields();
    PackageCounterRecord record;
    std::memcpy(record.bytes, block.data(), block.size());
    for (const auto& field : fields) {
      EXPECT_EQ(text(field.editId).toStdString(), std::to_string(Page::CounterValue(record, field)))
          << context << ": " << field.label << " at " << field.offset;
    }
  }

  qztest::TempSimRoot m_root;
  RecordingMessageBoxService m_boxes;
  size_t m_seen = 0;
  Block m_block{};
  // Set to false, the hook passes counter reads to the simulator, where an injected fault can make
  // them fail.
  bool m_serveBlock = true;
  // Each entry holds a request code and its value word, in the order the hook saw them.
  std::vector<std::pair<uint32_t, uint32_t>> requests;
};

// ---------------------------------------------------------------------------
// The counters

TEST(PackageCounterFields, SixtyTwoCountersTileTheBlockAroundTheReservedWords) {
  // One flag per byte of the block; a byte claimed twice fails the overlap assertion below.
  std::vector<bool> covered(344, false);
  std::set<int> edits;
  for (const auto& field : Page::CounterFields()) {
    ASSERT_TRUE(field.width == 4 || field.width == 8) << field.label;
    ASSERT_EQ(field.offset % field.width, 0) << field.label;
    for (size_t i = field.offset; i < field.offset + field.width; ++i) {
      ASSERT_FALSE(covered[i]) << field.label;
      covered[i] = true;
    }
    edits.insert(field.editId);
  }
  // 62 distinct edit ids mean no two counters share a box.
  EXPECT_EQ(edits.size(), 62u);
  for (size_t i = 0; i < covered.size(); ++i) {
    // Every byte must be covered except the two reserved 4-byte words at 100 and 260.
    EXPECT_EQ(covered[i], (i < 100 || i >= 104) && (i < 260 || i >= 264)) << i;
  }
}

TEST_F(PackageCounterPage, BeforeTheFirstRefreshEveryCounterShowsZero) {
  serveBlock(craftedBlock());
  open();
  for (const auto& field : Page::CounterFields()) {
    EXPECT_EQ(text(field.editId), "0") << field.label;
    EXPECT_TRUE(control<QLineEdit>(field.editId)->isReadOnly()) << field.label;
  }
  // Initialisation switches the checker off and reads nothing.
  EXPECT_EQ(requests, (std::vector<std::pair<uint32_t, uint32_t>>{{qzsim::code::SET_PHY_UTP_CHECKER, 0}}));
  EXPECT_FALSE(button(Page::IDC_CHECK_PHY_UTP_COUNTER)->isChecked());
  EXPECT_FALSE(button(Page::IDC_CHECK_AUTO_REFRESH)->isChecked());
  EXPECT_EQ(text(Page::IDC_EDIT_AUTO_REFRESH), "5");
  // The clear button exists but is hidden; a later test still clicks it programmatically.
  EXPECT_TRUE(m_page->GetDlgItem(Page::IDC_BUTTON_PACKAGE_COUNTER_CLEAR)->isHidden());
}

TEST_F(PackageCounterPage, RefreshShowsEveryCounterFromItsOwnOffsetUnsigned) {
  Block allOnes;
  allOnes.fill(0xFF);
  // The all-ones block puts every counter at its maximum: 64-bit fields must show
  // 18446744073709551615 and 32-bit ones 4294967295, which proves the page formats them unsigned.
  const std::pair<const char*, Block> blocks[] = {{"crafted", craftedBlock()}, {"maximum", allOnes}};
  open();
  for (const auto& [name, block] : blocks) {
    serveBlock(block);
    button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
    EXPECT_TRUE(boxes().empty()) << name;
    expectShown(block, name);
    // The page keeps the raw record byte for byte as it was served.
    EXPECT_EQ(std::memcmp(m_page->packageCounterRecord().bytes, block.data(), block.size()), 0) << name;
  }
  // After the loop, the last block served was all ones, hence the maximum values.
  EXPECT_EQ(text(1212), "18446744073709551615");
  EXPECT_EQ(text(1243), "4294967295");
  EXPECT_EQ(text(1157), "4294967295");
}

TEST_F(PackageCounterPage, RefreshReadsFirstThenSwitchesTheCheckerOff) {
  open();
  // The checker is switched on before the hook is installed, so this write is not recorded in
  // requests.
  button(Page::IDC_CHECK_PHY_UTP_COUNTER)->click();
  EXPECT_TRUE(checker());
  EXPECT_TRUE(boxes().empty());
  serveBlock(craftedBlock());
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  // The read comes first, followed by a checker write whose value word is 0.
  EXPECT_EQ(requests, (std::vector<std::pair<uint32_t, uint32_t>>{{qzsim::code::READ_PACKAGE_COUNTERS, 0},
                                                                   {qzsim::code::SET_PHY_UTP_CHECKER, 0}}));
  EXPECT_FALSE(checker());
  EXPECT_FALSE(button(Page::IDC_CHECK_PHY_UTP_COUNTER)->isChecked());
}

// Clear zeroes only the first kPhyUtpCounters boxes, and leaves the stored record untouched.
TEST_F(PackageCounterPage, HiddenClearZeroesTheUtpCountersOnly) {
  const Block block = craftedBlock();
  serveBlock(block);
  open();
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_CLEAR)->click();
  const auto& fields = Page::CounterFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string expected = i < Page::kPhyUtpCounters ? "0" : std::to_string(craftedValue(i, fields[i].width));
    EXPECT_EQ(text(fields[i].editId).toStdString(), expected) << fields[i].label;
  }
  EXPECT_EQ(std::memcmp(m_page->packageCounterRecord().bytes, block.data(), block.size()), 0);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(PackageCounterPage, FailedReadKeepsTheShownValuesAndOnlyTheButtonSaysSo) {
  const Block first = craftedBlock();
  serveBlock(first);
  open();
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  // With the hook no longer answering, the read reaches the simulator, where the fault injected
  // for controller 0 makes it fail.
  m_serveBlock = false;
  sim("fault 0 READ_PACKAGE_COUNTERS");
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  EXPECT_EQ(boxes(), std::vector<Box>{kReadFailed});
  // The values from the first successful refresh remain on screen.
  expectShown(first, "after a failed read");
  EXPECT_EQ(std::memcmp(m_page->packageCounterRecord().bytes, first.data(), first.size()), 0);
  // A refresh driven through OnTimer raises no box, unlike the button.
  m_page->OnTimer(Page::kAutoRefreshTimerId);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(PackageCounterPage, ReadThatCannotSwitchTheCheckerOffShowsValuesButFails) {
  open();
  // The hook answers the read, so only the following checker write hits the injected fault.
  serveBlock(craftedBlock());
  sim("fault 0 SET_PHY_UTP_CHECKER");
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  EXPECT_EQ(boxes(), std::vector<Box>{kReadFailed});
  expectShown(craftedBlock(), "checker refused");
}

// A failed checker write raises its own write-failure box, leaves the checkbox ticked as the user
// set it, and leaves the controller's checker off.
TEST_F(PackageCounterPage, CheckerSwitchReportsARefusalAndKeepsTheUsersTick) {
  open();
  sim("fault 0 SET_PHY_UTP_CHECKER");
  button(Page::IDC_CHECK_PHY_UTP_COUNTER)->click();
  EXPECT_EQ(boxes(), (std::vector<Box>{{L"Error", L"Write PHY register failed!", MB_ICONERROR}}));
  EXPECT_TRUE(button(Page::IDC_CHECK_PHY_UTP_COUNTER)->isChecked());
  EXPECT_FALSE(checker());
}

// With no simulator root or fixture, the refresh button and the checkbox each raise one box while
// the timer raises none, and the boxes are owned by the page itself.
TEST(PackageCounterPageWithoutDevice, RefreshAndCheckerFailAndTheTimerStaysSilent) {
  RecordingMessageBoxService boxService;
  FakeDeviceCatalog catalog(1);
  Page page(nullptr, 0);
  page.Create();
  page.DlgItem<QPushButton>(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  page.OnTimer(Page::kAutoRefreshTimerId);
  page.DlgItem<QCheckBox>(Page::IDC_CHECK_PHY_UTP_COUNTER)->click();
  const auto all = boxService.boxes();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, L"Read PHY register failed!");
  EXPECT_EQ(all[1].text, L"Operation failed!");
  EXPECT_EQ(all[0].owner.data(), &page);
}

// ---------------------------------------------------------------------------
// Auto refresh

TEST_F(PackageCounterPage, AutoRefreshPeriodComesFromTheTypedSecondsLowSixteenBits) {
  open();
  const struct {
    const char* typed;
    int periodMs;
    const char* shown;
  } cases[] = {{"0", 5000, "5"},          {"", 5000, "5"},         {"65536", 5000, "5"},
               {"70000", 4464000, "70000"}, {"999", 999000, "999"}, {" 12s", 12000, " 12s"}};
  QAbstractButton* autoRefresh = button(Page::IDC_CHECK_AUTO_REFRESH);
  for (const auto& c : cases) {
    control<QLineEdit>(Page::IDC_EDIT_AUTO_REFRESH)->setText(c.typed);
    autoRefresh->click();
    EXPECT_TRUE(m_page->autoRefreshActive()) << c.typed;
    EXPECT_EQ(m_page->autoRefreshIntervalMs(), c.periodMs) << c.typed;
    EXPECT_EQ(text(Page::IDC_EDIT_AUTO_REFRESH), c.shown);
    // While auto refresh runs, the period edit, its spin control and the manual refresh button are
    // disabled; unticking the box re-enables all three.
    for (int id : {Page::IDC_EDIT_AUTO_REFRESH, Page::IDC_SPIN_AUTO_REFRESH, Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH}) {
      EXPECT_FALSE(enabled(id)) << id;
    }
    autoRefresh->click();
    EXPECT_FALSE(m_page->autoRefreshActive()) << c.typed;
    for (int id : {Page::IDC_EDIT_AUTO_REFRESH, Page::IDC_SPIN_AUTO_REFRESH, Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH}) {
      EXPECT_TRUE(enabled(id)) << id;
    }
  }
}

TEST_F(PackageCounterPage, ArrowsReachOneTo999) {
  open();
  auto* spin = control<SpinButtonControl>(Page::IDC_SPIN_AUTO_REFRESH);
  ASSERT_NE(spin, nullptr);
  control<QLineEdit>(Page::IDC_EDIT_AUTO_REFRESH)->setText("998");
  // The arrows clamp the value: 998 stepped up twice stops at 999, and 2 stepped down twice stops
  // at 1.
  spin->step(1);
  spin->step(1);
  EXPECT_EQ(text(Page::IDC_EDIT_AUTO_REFRESH), "999");
  control<QLineEdit>(Page::IDC_EDIT_AUTO_REFRESH)->setText("2");
  spin->step(-1);
  spin->step(-1);
  EXPECT_EQ(text(Page::IDC_EDIT_AUTO_REFRESH), "1");
}

TEST_F(PackageCounterPage, TimerRefreshesAndSwitchesTheCheckerOff) {
  open();
  button(Page::IDC_CHECK_PHY_UTP_COUNTER)->click();
  serveBlock(craftedBlock());
  button(Page::IDC_CHECK_AUTO_REFRESH)->click();
  // An id that is not the page's own is ignored, so the box still shows the initial 0.
  m_page->OnTimer(Page::kAutoRefreshTimerId + 1);  // not the page's timer
  EXPECT_EQ(text(1212), "0");
  // The page's own timer event is timer 1001.
  QTimerEvent tick(m_page->autoRefreshQtTimerId());
  // The tick is sent through Qt's event path with the page's real Qt timer id, so it reaches the
  // same handler a running timer would.
  QCoreApplication::sendEvent(m_page.get(), &tick);
  expectShown(craftedBlock(), "timer");
  // A timer-driven refresh also switches the checker off and unticks its box, without raising any
  // box.
  EXPECT_FALSE(checker());
  EXPECT_FALSE(button(Page::IDC_CHECK_PHY_UTP_COUNTER)->isChecked());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(PackageCounterPage, TextsFollowTheLanguageWhereTheTableHasThem) {
  ThreadLanguageGuard guard;
  open();
  const std::pair<LANGID, const char*> languages[] = {{StringTable::kEnglish, "en"},
                                                      {StringTable::kChineseSimplified, "zh-CN"},
                                                      {StringTable::kChineseTraditional, "zh-TW"}};
  serveBlock(craftedBlock());
  button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  // Creates the screenshot directory so that each save below can succeed.
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  for (const auto& [language, tag] : languages) {
    SetThreadUILanguage(language);
    // After the thread language changes, ApplyLanguage reloads the texts; the expected strings are
    // loaded from StringTable in that same language.
    m_page->ApplyLanguage();
    EXPECT_EQ(button(Page::IDC_CHECK_AUTO_REFRESH)->text().toStdWString(), StringTable::load(IDS_AUTO_REFRESH)) << tag;
    EXPECT_EQ(button(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->text().toStdWString(), StringTable::load(IDS_REFRESH))
        << tag;
    EXPECT_EQ(button(Page::IDC_BUTTON_PACKAGE_COUNTER_CLEAR)->text().toStdWString(), StringTable::load(IDS_CLEAR))
        << tag;
    m_page->show();
    // Processes pending events so the page is laid out and painted before grab.
    QTest::qWait(0);
    const QPixmap picture = m_page->grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(QZ_SCREENSHOT_DIR "/package-counter-%1.png").arg(tag))) << tag;
  }
}

// ---------------------------------------------------------------------------
// On the virtual wire (root): the counters follow the frames it carried

class PackageCounterOnWire : public qztest::LoopbackPlugFixture {
protected:
  void SetUp() override {
    LoopbackPlugFixture::SetUp();
    // The base SetUp may skip the test; returning early leaves counters and loopback null, and
    // TearDown resets them harmlessly.
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    // The catalog is initialised before either page is created, and TearDown releases it only
    // after both pages are destroyed.
    DeviceCatalog::current().initialize();
    counters = std::make_unique<Page>(nullptr, 0);
    counters->Create();
    loopback = std::make_unique<CDialogLoopback>(nullptr, 0);
    loopback->Create();
  }
  void TearDown() override {
    loopback.reset();
    counters.reset();
    DeviceCatalog::current().release();
    LoopbackPlugFixture::TearDown();
  }
  void runPhyTest() {
    loopback->DlgItem<QAbstractButton>(CDialogLoopback::IDC_CHECK_PHY_1000M)->setChecked(true);
    loopback->DlgItem<QAbstractButton>(CDialogLoopback::IDC_BUTTON_PHY_START)->click();
    // Waits for the loopback workers, then requires the final box to report success.
    loopback->WaitForWorkers();
    const auto all = m_boxes.boxes();
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all.back().text, L"Loopback test successfully!");
  }
  uint64_t shown(int id) {
    // toULongLong yields 0 for text that does not parse as a number.
    return counters->DlgItem<QLineEdit>(id)->text().toULongLong();
  }
  uint64_t sum(std::initializer_list<int> ids) {
    uint64_t total = 0;
    for (int id : ids) {
      total += shown(id);
    }
    return total;
  }
  void refresh() {
    counters->DlgItem<QAbstractButton>(Page::IDC_BUTTON_PACKAGE_COUNTER_REFRESH)->click();
  }

  RecordingMessageBoxService m_boxes;
  std::unique_ptr<Page> counters;
  std::unique_ptr<CDialogLoopback> loopback;
};

TEST_F(PackageCounterOnWire, DriverAndMacCountEveryFrameAndTheCheckerOnlyWhileOn) {
  // The checker is on during the first run, so the UTP counters count its frames too.
  counters->DlgItem<QAbstractButton>(Page::IDC_CHECK_PHY_UTP_COUNTER)->click();
  runPhyTest();
  refresh();
  const qzsim::WireStatus first = wireStatus();
  ASSERT_GE(first.framesIn, 200u);
  EXPECT_EQ(sum({1230, 1236, 1238}), first.framesIn);         // driver TX packages
  EXPECT_EQ(sum({1212, 1214, 1228}), first.framesReflected);  // driver RX packages
  // At least 60 bytes per transmitted frame.
  EXPECT_GE(sum({1231, 1237, 1239}), 60 * first.framesIn);    // driver TX bytes
  EXPECT_EQ(shown(1134), first.framesIn);                     // MAC good TX
  EXPECT_EQ(sum({1136, 1138, 1149}), first.framesReflected);  // MAC good RX
  EXPECT_EQ(sum({1144, 1146, 1148}), first.framesIn);         // UTP TX good
  EXPECT_EQ(sum({1128, 1130, 1132}), first.framesReflected);  // UTP RX good
  EXPECT_EQ(shown(1162), 0u);

  // The refresh switched the checker off: the next frames reach the driver's
  // and the MAC's counters only.
  const uint64_t utpTx = sum({1144, 1146, 1148});
  runPhyTest();
  refresh();
  const qzsim::WireStatus second = wireStatus();
  EXPECT_GT(second.framesIn, first.framesIn);
  EXPECT_EQ(sum({1230, 1236, 1238}), second.framesIn);
  EXPECT_EQ(shown(1134), second.framesIn);
  // The first refresh switched the checker off, so the second run leaves the UTP TX total where it
  // was.
  EXPECT_EQ(sum({1144, 1146, 1148}), utpTx);
}

} // namespace
