// Patch configurations: what counts as in force, where new items go, and the
// progress lines of the patch manager.
#include <gtest/gtest.h>

#include "FakeEfuseDriver.h"
#include "KoraBurnScope.h"
#include "KoraEFuseManager.h"
#include "KoraPatchManager.h"
#include "StdoutCapture.h"

using qztest::FakeEfuseDriver;

namespace {

struct Item {
  uint8_t index;
  uint32_t address, value;
};

class PatchConfigTest : public ::testing::Test {
protected:
  // Seeds the fake's patch table before either initialize, since initialize reads the table; the
  // call log is then cleared so writes() and count() see only what the test itself causes. For
  // example, start({{0, 0x1000, 1}}) leaves item 0 used, so the first add in
  // ApplyAddsRefreshesAndIsThenInForce writes item 1.
  void start(const std::vector<Item>& items = {}) {
    for (const Item& item : items) {
      driver.setItem(item.index, item.address, item.value);
    }
    ASSERT_EQ(efuse.initialize(&driver), RESULT_OK);
    ASSERT_EQ(patches.initialize(&efuse), RESULT_OK);
    driver.calls.clear();
  }
  // Keeps only the logged calls that begin with "write" (rfind with position 0 is a starts-with
  // test), so expectations do not depend on how often or in what order the table is read.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const std::string& call : driver.calls) {
      if (call.rfind("write", 0) == 0) {
        out.push_back(call);
      }
    }
    return out;
  }

  FakeEfuseDriver driver;
  KoraEFuseManager efuse;
  KoraPatchManager patches;
};

// applied and solution are the expected answers of isDeviceStabilityApplied and
// hasDeviceStabilitySolution; plainItem is the index findDeviceStabilityItem should report.
struct StabilityCase {
  const char* name;
  std::vector<Item> items;
  bool applied, solution;
  int plainItem; // findDeviceStabilityItem, -1 for none
  // Makes gtest name a failing case by its name rather than dumping the struct's bytes.
  friend void PrintTo(const StabilityCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceStabilityItemTest : public PatchConfigTest, public ::testing::WithParamInterface<StabilityCase> {};

// The newest item means the highest index among the 0x1188 items. In SolutionNewest the 0x10111
// item at 9 outranks the 0x111 item at 4, so a solution is in force, yet the plain item found is
// still 4.
TEST_P(DeviceStabilityItemTest, FollowsTheNewest0x1188Item) {
  const StabilityCase& c = GetParam();
  start(c.items);
  EXPECT_EQ(efuse.isDeviceStabilityApplied(), c.applied);
  EXPECT_EQ(efuse.hasDeviceStabilitySolution(), c.solution);
  // 0xEE is a marker: when the find fails, the output must keep it, which shows a failed find
  // leaves its argument unwritten.
  uint8_t index = 0xEE;
  EXPECT_EQ(efuse.findDeviceStabilityItem(&index), c.plainItem < 0 ? RESULT_ERROR : RESULT_OK);
  EXPECT_EQ(index, c.plainItem < 0 ? 0xEE : c.plainItem);
}

// PlainOverSolution: the plain item at 6 is newer than the solution at 2, so no solution counts.
// NewestLacksBit4: the newest value 0x100 lacks 0x10, so nothing is applied, though the older
// plain item at 2 is still found.
INSTANTIATE_TEST_SUITE_P(
    PatchConfig, DeviceStabilityItemTest,
    ::testing::Values(StabilityCase{"None", {}, false, false, -1},
                      StabilityCase{"Plain", {{4, 0x1188, 0x111}}, true, false, 4},
                      StabilityCase{"SolutionNewest", {{4, 0x1188, 0x111}, {9, 0x1188, 0x10111}}, true, true, 4},
                      StabilityCase{"OtherSolution", {{2, 0x1188, 0x1003F}}, true, true, -1},
                      StabilityCase{"PlainOverSolution", {{2, 0x1188, 0x10111}, {6, 0x1188, 0x111}}, true, false, 6},
                      StabilityCase{"NewestLacksBit4", {{2, 0x1188, 0x111}, {6, 0x1188, 0x100}}, false, false, 2}),
    [](const ::testing::TestParamInfo<StabilityCase>& info) { return info.param.name; });

// Only the message is expected. No write happens, because the plain value is already the newest
// 0x1188 item.
TEST_F(PatchConfigTest, ApplyDeviceStability) {
  // The plain value in force: nothing to do.
  start({{0, 0x1188, 0x111}});
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_OK);
  EXPECT_EQ(printed.text(), "Device stability configuration already exists, do nothing!\n");
  EXPECT_TRUE(writes().empty());
}

// Items 0, 1 and 3 are used, so the plain item goes to 2. Item 2 is also after the solution at 1,
// which it must follow to win.
TEST_F(PatchConfigTest, ApplyDeviceStabilityOverASolutionAddsThePlainItem) {
  start({{0, 0x1000, 1}, {1, 0x1188, 0x10111}, {3, 0x2000, 2}});
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_OK);
  EXPECT_EQ(printed.text(), "Apply device stability configuration succeeded!\n");
  EXPECT_EQ(writes(), std::vector<std::string>{"writeEfusePatch 2"}) << "the lowest free item";
  // 39 reads per pass is one per table item (indices 0 to 38). The table is read once when the
  // burn starts and once in the refresh after the add.
  EXPECT_EQ(driver.count("readEfusePatch"), 2 * 39u) << "read when the burn starts and after the add";
  EXPECT_FALSE(efuse.hasDeviceStabilitySolution()) << "the plain item at 2 is newer than the solution at 1";
}

// The power optimisation's three items, in the order they must follow, and one of them at a place.
const Item kPowerFirst{0, 0x8BC, 0x7FF41}, kPowerMiddle{0, 0x7C, 0x474811}, kPowerLast{0, 0x8BC, 0x7FF40};
// The kPower constants hold index 0; at() copies one with the index a case needs.
Item at(Item item, uint8_t index) { return {index, item.address, item.value}; }

// middleIndex is what findPowerOptimizationItems reports: the index of the triple's middle item,
// not its first.
struct TripleCase {
  const char* name;
  std::vector<Item> items;
  int middleIndex; // -1 for not applied
  friend void PrintTo(const TripleCase& c, std::ostream* os) { *os << c.name; }
};

class PowerTripleFindTest : public PatchConfigTest, public ::testing::WithParamInterface<TripleCase> {};

// A triple counts only as first, middle and last at consecutive indices. GapInside (5, 6, 8) and
// WrongOrder fail. LastItemAtPosition1 lacks the first item. With two triples the newest wins:
// TwoTriples reports 31, not 1.
TEST_P(PowerTripleFindTest, IsFoundNewestFirst) {
  const TripleCase& c = GetParam();
  start(c.items);
  uint8_t index = 0xEE;
  EXPECT_EQ(efuse.findPowerOptimizationItems(&index), c.middleIndex < 0 ? RESULT_ERROR : RESULT_OK);
  EXPECT_EQ(index, c.middleIndex < 0 ? 0xEE : c.middleIndex);
  EXPECT_EQ(efuse.isPowerOptimizationApplied(), c.middleIndex >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    PatchConfig, PowerTripleFindTest,
    ::testing::Values(
        TripleCase{"TripleAt5To7", {at(kPowerFirst, 5), at(kPowerMiddle, 6), at(kPowerLast, 7)}, 6},
        TripleCase{"LastItemAtPosition1", {at(kPowerMiddle, 0), at(kPowerLast, 1)}, -1},
        TripleCase{"GapInside", {at(kPowerFirst, 5), at(kPowerMiddle, 6), at(kPowerLast, 8)}, -1},
        TripleCase{"WrongOrder", {at(kPowerMiddle, 5), at(kPowerFirst, 6), at(kPowerLast, 7)}, -1},
        TripleCase{"TwoTriples",
                   {at(kPowerFirst, 0), at(kPowerMiddle, 1), at(kPowerLast, 2), at(kPowerFirst, 30),
                    at(kPowerMiddle, 31), at(kPowerLast, 32)},
                   31},
        TripleCase{"TripleAtTheEnd", {at(kPowerFirst, 36), at(kPowerMiddle, 37), at(kPowerLast, 38)}, 37}),
    [](const ::testing::TestParamInfo<TripleCase>& info) { return info.param.name; });

// Each pair is an inclusive range of items the fake marks as used before start.
struct FreeRunCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> usedRanges;
  int firstItem; // -1 when no room
  friend void PrintTo(const FreeRunCase& c, std::ostream* os) { *os << c.name; }
};

class PowerTripleAddTest : public PatchConfigTest, public ::testing::WithParamInterface<FreeRunCase> {};

// The add needs three consecutive free items and takes the lowest such run. GapOfOne: 10 is free
// alone, so 12 to 14. GapOfTwo: 4 and 5 are too few, so 7 to 9. LastTwoOnly and Scattered have no
// run of three and must write nothing.
TEST_P(PowerTripleAddTest, GoesToTheFirstThreeFreeItemsInARow) {
  const FreeRunCase& c = GetParam();
  for (auto [from, to] : c.usedRanges) {
    driver.useItems(from, to);
  }
  start();
  if (c.firstItem < 0) {
    EXPECT_EQ(efuse.addPowerOptimizationItems(), RESULT_ERROR);
    EXPECT_TRUE(writes().empty());
    return;
  }
  ASSERT_EQ(efuse.addPowerOptimizationItems(), RESULT_OK);
  const int n = c.firstItem;
  EXPECT_EQ(writes(), (std::vector<std::string>{"writeEfusePatch " + std::to_string(n),
                                                    "writeEfusePatch " + std::to_string(n + 1),
                                                    "writeEfusePatch " + std::to_string(n + 2)}));
  // Re-reads the table so the find works from the burned items; the middle item then sits one
  // after the first.
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  uint8_t middle = 0;
  ASSERT_EQ(efuse.findPowerOptimizationItems(&middle), RESULT_OK);
  EXPECT_EQ(middle, n + 1);
}

INSTANTIATE_TEST_SUITE_P(PatchConfig, PowerTripleAddTest,
                         ::testing::Values(FreeRunCase{"Fresh", {}, 0},
                                           FreeRunCase{"GapOfOne", {{0, 9}, {11, 11}}, 12},
                                           FreeRunCase{"GapOfTwo", {{0, 3}, {6, 6}}, 7},
                                           FreeRunCase{"LastThree", {{0, 35}}, 36},
                                           FreeRunCase{"LastTwoOnly", {{0, 36}}, -1},
                                           FreeRunCase{"Scattered", {{0, 0}, {2, 2}, {4, 5}, {8, 38}}, -1}),
                         [](const ::testing::TestParamInfo<FreeRunCase>& info) { return info.param.name; });

// failPatchWriteAt = 1 makes the second write of the triple fail. The log still shows that write,
// item 0 stays burned, and the two items left do not count as the optimisation.
TEST_F(PatchConfigTest, AFailedWriteInsideTheTripleLeavesItIncomplete) {
  start();
  driver.failPatchWriteAt = 1;
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_ERROR);
  EXPECT_EQ(printed.text(), "Apply power optimization configuration failed=-1!\n");
  EXPECT_EQ(writes(), (std::vector<std::string>{"writeEfusePatch 0", "writeEfusePatch 1"}));
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  EXPECT_FALSE(efuse.isPowerOptimizationApplied());
  EXPECT_TRUE(efuse.hasPatchItem(0x8BC, 0x7FF41)) << "the first item stays burned";
}

// Unlike the stability item, any 0x1004 item counts here, whatever its value. The find reports the
// lowest index: 2, not the newer item at 5.
TEST_F(PatchConfigTest, LedInitialIsAnyMatchingItem) {
  start({{2, 0x1004, 0x16}, {5, 0x1004, 0x17}});
  EXPECT_TRUE(efuse.isLedInitialApplied());
  uint8_t index = 0;
  ASSERT_EQ(efuse.findLedInitialItem(&index), RESULT_OK);
  EXPECT_EQ(index, 2);

  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(printed.text(), "LED initial configuration already exists, do nothing!\n");
  EXPECT_TRUE(writes().empty());
}

// Item 0 is used, so the LED item takes 1 and the power triple takes 2 to 4. The repeated applies
// each print their already-exists line and add nothing.
TEST_F(PatchConfigTest, ApplyAddsRefreshesAndIsThenInForce) {
  start({{0, 0x1000, 1}});
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_OK);
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_OK);
  EXPECT_EQ(printed.text(),
            "Apply LED initial configuration succeeded!\n"
            "Apply power optimization configuration succeeded!\n"
            "LED initial configuration already exists, do nothing!\n"
            "Power optimization configuration already exists, do nothing!\n");
  EXPECT_EQ(writes(), (std::vector<std::string>{"writeEfusePatch 1", "writeEfusePatch 2", "writeEfusePatch 3",
                                                "writeEfusePatch 4"}));
}

// Holding a KoraBurnScope means the table was read when the scope began, so the apply writes item
// 0 first. Its refresh then meets the failing read at item 20 and reports the failure.
TEST_F(PatchConfigTest, RefreshFailureAfterTheAddIsReported) {
  start();
  {
    // Inside a burn that has read the table: the read after the add fails.
    const KoraBurnScope burn(efuse);
    driver.failPatchReadAt = 20;
    qztest::StdoutCapture printed;
    EXPECT_EQ(patches.applyDeviceStability(true), RESULT_ERROR);
    EXPECT_EQ(printed.text(), "Refresh eFuse failed=-1!\n");
    EXPECT_EQ(writes(), std::vector<std::string>{"writeEfusePatch 0"});
  }
  // On its own the apply reads the table first: failing there, it burns nothing.
  driver.calls.clear();
  // failPatchReadAt is still set. Without a scope the apply's own first read fails, so it stops
  // before any write.
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_ERROR);
  EXPECT_EQ(printed.text(), "Refresh eFuse failed=-1!\n");
  EXPECT_TRUE(writes().empty());
}

// Both steps run and print even after the first fails. The call returns the power step's code; in
// these tests a line's "failed=1" goes with RESULT_NOT_APPLICABLE and "failed=-1" with
// RESULT_ERROR.
TEST_F(PatchConfigTest, StabilityAndPowerWithAFullTableReportsBothAndReturnsThePowerCode) {
  driver.useItems(0, 38);
  start();
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyStabilityAndPower(true), RESULT_ERROR);
  EXPECT_EQ(printed.text(),
            "Apply device stability configuration failed=1!\n"
            "Apply power optimization configuration failed=-1!\n");
}

// The power triple fills 36 to 38, so power is already in force and only stability is refused.
// Without verbose nothing prints, and the stability code is returned.
TEST_F(PatchConfigTest, StabilityAndPowerWithPowerInForceAndStabilityRefusedReturnsTheStabilityCode) {
  driver.useItems(0, 38);
  start({at(kPowerFirst, 36), at(kPowerMiddle, 37), at(kPowerLast, 38)});
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyStabilityAndPower(false), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(printed.text(), "");
}

// verbose false silences every line, even though the LED and stability items are both burned.
TEST_F(PatchConfigTest, LedInitialExtendIsSilentWhenNotVerboseEvenWhileItBurnsBoth) {
  start();
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitialExtend(false), RESULT_OK);
  EXPECT_EQ(printed.text(), "");
  EXPECT_TRUE(efuse.isLedInitialApplied());
  EXPECT_TRUE(efuse.isDeviceStabilityApplied());
}

// Room for the LED item only: the stability step fails silently and the extend line says so.
TEST_F(PatchConfigTest, LedInitialExtendWithRoomForTheLedItemOnlySaysTheExtendFailed) {
  // Items 0 to 37 used leaves only item 38: enough for the LED item, none for the stability one.
  driver.useItems(0, 37);
  start();
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitialExtend(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(printed.text(),
            "Apply LED initial configuration succeeded!\n"
            "Apply LED initial extend configuration failed=1!\n");
}

// With no free item, the LED step fails first and the extend stops there, printing no extend line
// and writing nothing.
TEST_F(PatchConfigTest, LedInitialExtendEndsAtAFailedLedStepWithItsOwnLineOnly) {
  driver.useItems(0, 38);
  start();
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitialExtend(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(printed.text(), "Apply LED initial configuration failed=1!\n");
  EXPECT_EQ(driver.count("write"), 0u);
}

// initialize(nullptr) is refused. Every apply then returns RESULT_ERROR and prints nothing, even
// with verbose set.
TEST(PatchManager, WithoutAnEFuseManagerEveryApplyFails) {
  KoraPatchManager patches;
  EXPECT_EQ(patches.initialize(nullptr), RESULT_ERROR);
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyLedInitialExtend(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyStabilityAndPower(true), RESULT_ERROR);
  EXPECT_EQ(printed.text(), "");
}

// Where an add may put its items: never into the LED area while the LED mode
// is 31, and never before the item it overrides.
struct AddCase {
  // The case name, which PrintTo shows and the instantiation uses as the test's name.
  const char* name;
  uint8_t byte0;            // LED mode in bits 4:0
  uint8_t usedFirst, usedLast; // a run of used items (first > last: none)
  std::vector<Item> items;
  // The add to test, called on the fixture's eFuse manager through the member pointer at the call
  // site.
  ResultCode (KoraEFuseManager::*add)();
  ResultCode status;
  std::vector<std::string> writes;
  friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class PatchAddTest : public PatchConfigTest, public ::testing::WithParamInterface<AddCase> {};

// byte0 goes into the fake's eFuse byte 0 before start, so initialize reads that LED mode. 0x1F
// and 0x3F both give mode 31 in bits 4:0, and 0x05 gives mode 5.
TEST_P(PatchAddTest, ItemsGoWhereTheyTakeEffect) {
  const AddCase& c = GetParam();
  driver.efuse[0] = c.byte0;
  if (c.usedFirst <= c.usedLast) {
    driver.useItems(c.usedFirst, c.usedLast);
  }
  start(c.items);
  EXPECT_EQ((efuse.*c.add)(), c.status);
  EXPECT_EQ(writes(), c.writes);
}

// The no-room code of the stability and LED-initial adds. The power add reports no room as
// RESULT_ERROR instead, as the cases below show.
const ResultCode NONE_FREE = RESULT_NOT_APPLICABLE;

// In mode 31 items from 24 on are not taken: the stability add fails with 0 to 23 used, and the
// power triple fits only as 21 to 23. The stability item must follow the solution at 5, and the
// LED item the 0x1004 item at 9, even with lower items free.
INSTANTIATE_TEST_SUITE_P(
    PatchConfig, PatchAddTest,
    ::testing::Values(
        AddCase{"StabilityInLedModeCustomWithItems0To23Used", 0x1F, 0, 23, {}, &KoraEFuseManager::addDeviceStabilityItem,
                NONE_FREE, {}},
        AddCase{"StabilityInAnotherLedModeTakesItem24", 0x05, 0, 23, {}, &KoraEFuseManager::addDeviceStabilityItem,
                RESULT_OK, {"writeEfusePatch 24"}},
        AddCase{"LedInitialInLedModeCustomTakesItem23", 0x3F, 0, 22, {}, &KoraEFuseManager::addLedInitialItem, RESULT_OK,
                {"writeEfusePatch 23"}},
        AddCase{"PowerOptimizationInLedModeCustomEndsAtItem23", 0x1F, 0, 20, {},
                &KoraEFuseManager::addPowerOptimizationItems, RESULT_OK,
                {"writeEfusePatch 21", "writeEfusePatch 22", "writeEfusePatch 23"}},
        AddCase{"PowerOptimizationInLedModeCustomWithTwoFreeItems", 0x1F, 0, 21, {},
                &KoraEFuseManager::addPowerOptimizationItems, RESULT_ERROR, {}},
        AddCase{"StabilityGoesAfterTheSolutionItOverrides", 0x00, 2, 4, {{5, 0x1188, 0x10111}},
                &KoraEFuseManager::addDeviceStabilityItem, RESULT_OK, {"writeEfusePatch 6"}},
        AddCase{"StabilityWithNoFreeItemAfterTheSolution", 0x00, 6, 38, {{5, 0x1188, 0x10111}},
                &KoraEFuseManager::addDeviceStabilityItem, NONE_FREE, {}},
        AddCase{"LedInitialGoesAfterANewerItemForItsRegister", 0x00, 0, 0, {{9, 0x1004, 0x2}},
                &KoraEFuseManager::addLedInitialItem, RESULT_OK, {"writeEfusePatch 10"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.name; });

// failByteReadAt = 0 fails the read of byte 0. start still succeeds, but with the LED mode unknown
// each add refuses and writes nothing.
TEST_F(PatchConfigTest, AnAddChoosesNothingWhileTheLedModeIsUnreadable) {
  driver.failByteReadAt = 0;
  start();
  EXPECT_EQ(efuse.addDeviceStabilityItem(), RESULT_ERROR);
  EXPECT_EQ(efuse.addPowerOptimizationItems(), RESULT_ERROR);
  EXPECT_TRUE(writes().empty());
}

// Items 0 to 4 are free but all older than the solution at 5. The apply writes nothing, and the
// solution stays in force.
TEST_F(PatchConfigTest, ApplyOverASolutionWithoutANewerFreeItemFails) {
  driver.useItems(6, 38);
  start({{5, 0x1188, 0x10111}});
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(printed.text(), "Apply device stability configuration failed=1!\n");
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(efuse.hasDeviceStabilitySolution());
}

// patchWritesLost makes writes go missing from the table, so each apply's check after its refresh
// finds the item not in force and reports failure.
TEST_F(PatchConfigTest, AnApplyNotInForceAfterTheRefreshIsNotDone) {
  start();
  driver.patchWritesLost = true;
  const struct {
    ResultCode (KoraPatchManager::*apply)(bool);
    const char* text;
  } cases[] = {
      {&KoraPatchManager::applyDeviceStability, "Apply device stability configuration failed=-1!\n"},
      {&KoraPatchManager::applyPowerOptimization, "Apply power optimization configuration failed=-1!\n"},
      {&KoraPatchManager::applyLedInitial, "Apply LED initial configuration failed=-1!\n"},
  };
  for (const auto& c : cases) {
    qztest::StdoutCapture printed;
    EXPECT_EQ((patches.*c.apply)(true), RESULT_ERROR) << c.text;
    EXPECT_EQ(printed.text(), c.text);
  }
}

} // namespace
