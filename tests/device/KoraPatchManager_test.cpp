// Patch configurations: what counts as in force, where new items go, and the
// progress lines of the patch manager.
#include <gtest/gtest.h>

#include "FakeEfuseDriver.h"
#include "KoraEFuseManager.h"
#include "KoraPatchManager.h"

using qztest::FakeEfuseDriver;

namespace {

struct Item {
  uint8_t index;
  uint32_t address, value;
};

class PatchConfigTest : public ::testing::Test {
protected:
  void start(const std::vector<Item>& items = {}) {
    for (const Item& item : items) {
      driver.setItem(item.index, item.address, item.value);
    }
    ASSERT_EQ(efuse.initialize(&driver), RESULT_OK);
    ASSERT_EQ(patches.initialize(&efuse), RESULT_OK);
    driver.calls.clear();
  }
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

TEST_F(PatchConfigTest, DeviceStabilityFollowsTheNewest0x1188Item) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    bool applied, solution;
    int plainItem; // findDeviceStabilityItem, -1 for none
  };
  const Case cases[] = {
      {"none", {}, false, false, -1},
      {"plain", {{4, 0x1188, 0x111}}, true, false, 4},
      {"solution newest", {{4, 0x1188, 0x111}, {9, 0x1188, 0x10111}}, true, true, 4},
      {"other solution", {{2, 0x1188, 0x1003F}}, true, true, -1},
      {"plain over solution", {{2, 0x1188, 0x10111}, {6, 0x1188, 0x111}}, true, false, 6},
      {"newest lacks bit 4", {{2, 0x1188, 0x111}, {6, 0x1188, 0x100}}, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEfuseDriver fake;
    for (const Item& item : c.items) {
      fake.setItem(item.index, item.address, item.value);
    }
    KoraEFuseManager manager;
    ASSERT_EQ(manager.initialize(&fake), RESULT_OK);
    EXPECT_EQ(manager.isDeviceStabilityApplied(), c.applied);
    EXPECT_EQ(manager.hasDeviceStabilitySolution(), c.solution);
    uint8_t index = 0xEE;
    EXPECT_EQ(manager.findDeviceStabilityItem(&index), c.plainItem < 0 ? RESULT_ERROR : RESULT_OK);
    EXPECT_EQ(index, c.plainItem < 0 ? 0xEE : c.plainItem);
  }
}

TEST_F(PatchConfigTest, ApplyDeviceStability) {
  // The plain value in force: nothing to do.
  start({{0, 0x1188, 0x111}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Device stability configuration already exists, do nothing!\n");
  EXPECT_TRUE(writes().empty());
}

TEST_F(PatchConfigTest, ApplyDeviceStabilityOverASolutionAddsThePlainItem) {
  start({{0, 0x1000, 1}, {1, 0x1188, 0x10111}, {3, 0x2000, 2}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Apply device stability configuration succeeded!\n");
  EXPECT_EQ(writes(), std::vector<std::string>{"writeEfusePatch 2"}) << "the lowest free item";
  EXPECT_EQ(driver.count("readEfusePatch"), 39u) << "refreshed after the add";
  EXPECT_FALSE(efuse.hasDeviceStabilitySolution()) << "the plain item at 2 is newer than the solution at 1";
}

TEST_F(PatchConfigTest, PowerOptimizationTripleIsFoundNewestFirst) {
  const Item first{0, 0x8BC, 0x7FF41}, middle{0, 0x7C, 0x474811}, last{0, 0x8BC, 0x7FF40};
  const auto at = [](Item item, uint8_t index) { return Item{index, item.address, item.value}; };
  struct Case {
    const char* name;
    std::vector<Item> items;
    int middleIndex; // -1 for not applied
  };
  const Case cases[] = {
      {"triple at 5..7", {at(first, 5), at(middle, 6), at(last, 7)}, 6},
      {"last item at position 1", {at(middle, 0), at(last, 1)}, -1},
      {"gap inside", {at(first, 5), at(middle, 6), at(last, 8)}, -1},
      {"wrong order", {at(middle, 5), at(first, 6), at(last, 7)}, -1},
      {"two triples", {at(first, 0), at(middle, 1), at(last, 2), at(first, 30), at(middle, 31), at(last, 32)}, 31},
      {"triple at the end", {at(first, 36), at(middle, 37), at(last, 38)}, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEfuseDriver fake;
    for (const Item& item : c.items) {
      fake.setItem(item.index, item.address, item.value);
    }
    KoraEFuseManager manager;
    ASSERT_EQ(manager.initialize(&fake), RESULT_OK);
    uint8_t index = 0xEE;
    EXPECT_EQ(manager.findPowerOptimizationItems(&index), c.middleIndex < 0 ? RESULT_ERROR : RESULT_OK);
    EXPECT_EQ(index, c.middleIndex < 0 ? 0xEE : c.middleIndex);
    EXPECT_EQ(manager.isPowerOptimizationApplied(), c.middleIndex >= 0);
  }
}

TEST_F(PatchConfigTest, PowerOptimizationTripleGoesToTheFirstThreeFreeItemsInARow) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> usedRanges;
    int firstItem; // -1 when no room
  };
  const Case cases[] = {
      {"fresh", {}, 0},
      {"gap of one", {{0, 9}, {11, 11}}, 12},
      {"gap of two", {{0, 3}, {6, 6}}, 7},
      {"last three", {{0, 35}}, 36},
      {"last two only", {{0, 36}}, -1},
      {"scattered", {{0, 0}, {2, 2}, {4, 5}, {8, 38}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEfuseDriver fake;
    for (auto [from, to] : c.usedRanges) {
      fake.useItems(from, to);
    }
    KoraEFuseManager manager;
    ASSERT_EQ(manager.initialize(&fake), RESULT_OK);
    fake.calls.clear();
    if (c.firstItem < 0) {
      EXPECT_EQ(manager.addPowerOptimizationItems(), RESULT_ERROR);
      EXPECT_TRUE(fake.calls.empty());
      continue;
    }
    ASSERT_EQ(manager.addPowerOptimizationItems(), RESULT_OK);
    const int n = c.firstItem;
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"writeEfusePatch " + std::to_string(n),
                                                    "writeEfusePatch " + std::to_string(n + 1),
                                                    "writeEfusePatch " + std::to_string(n + 2)}));
    ASSERT_EQ(manager.refreshEFuse(), RESULT_OK);
    uint8_t middle = 0;
    ASSERT_EQ(manager.findPowerOptimizationItems(&middle), RESULT_OK);
    EXPECT_EQ(middle, n + 1);
  }
}

TEST_F(PatchConfigTest, AFailedWriteInsideTheTripleLeavesItIncomplete) {
  start();
  driver.failPatchWriteAt = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Apply power optimization configuration failed=-1!\n");
  EXPECT_EQ(writes(), (std::vector<std::string>{"writeEfusePatch 0", "writeEfusePatch 1"}));
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  EXPECT_FALSE(efuse.isPowerOptimizationApplied());
  EXPECT_TRUE(efuse.hasPatchItem(0x8BC, 0x7FF41)) << "the first item stays burned";
}

TEST_F(PatchConfigTest, LedInitialIsAnyMatchingItem) {
  start({{2, 0x1004, 0x16}, {5, 0x1004, 0x17}});
  EXPECT_TRUE(efuse.isLedInitialApplied());
  uint8_t index = 0;
  ASSERT_EQ(efuse.findLedInitialItem(&index), RESULT_OK);
  EXPECT_EQ(index, 2);

  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LED initial configuration already exists, do nothing!\n");
  EXPECT_TRUE(writes().empty());
}

TEST_F(PatchConfigTest, ApplyAddsRefreshesAndIsThenInForce) {
  start({{0, 0x1000, 1}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_OK);
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_OK);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Apply LED initial configuration succeeded!\n"
            "Apply power optimization configuration succeeded!\n"
            "LED initial configuration already exists, do nothing!\n"
            "Power optimization configuration already exists, do nothing!\n");
  EXPECT_EQ(writes(), (std::vector<std::string>{"writeEfusePatch 1", "writeEfusePatch 2", "writeEfusePatch 3",
                                                "writeEfusePatch 4"}));
}

TEST_F(PatchConfigTest, RefreshFailureAfterTheAddIsReported) {
  start();
  driver.failPatchReadAt = 20;
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Refresh eFuse failed=-1!\n");
  EXPECT_EQ(writes(), std::vector<std::string>{"writeEfusePatch 0"});
}

TEST_F(PatchConfigTest, StabilityAndPowerWithAFullTableReportsBothAndReturnsThePowerCode) {
  driver.useItems(0, 38);
  start();
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyStabilityAndPower(true), RESULT_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Apply device stability configuration failed=1!\n"
            "Apply power optimization configuration failed=-1!\n");

  // Power in force, stability refused: the stability code comes back.
  FakeEfuseDriver fake;
  fake.useItems(0, 38);
  fake.setItem(36, 0x8BC, 0x7FF41);
  fake.setItem(37, 0x7C, 0x474811);
  fake.setItem(38, 0x8BC, 0x7FF40);
  KoraEFuseManager manager;
  KoraPatchManager patchManager;
  ASSERT_EQ(manager.initialize(&fake), RESULT_OK);
  ASSERT_EQ(patchManager.initialize(&manager), RESULT_OK);
  testing::internal::CaptureStdout();
  EXPECT_EQ(patchManager.applyStabilityAndPower(false), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PatchConfigTest, LedInitialExtend) {
  // Silent when not verbose, even while it burns both configurations.
  start();
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyLedInitialExtend(false), RESULT_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(efuse.isLedInitialApplied());
  EXPECT_TRUE(efuse.isDeviceStabilityApplied());

  // Room for the LED item only: the stability step fails silently and the extend line says so.
  FakeEfuseDriver fake;
  fake.useItems(0, 37);
  KoraEFuseManager manager;
  KoraPatchManager patchManager;
  ASSERT_EQ(manager.initialize(&fake), RESULT_OK);
  ASSERT_EQ(patchManager.initialize(&manager), RESULT_OK);
  testing::internal::CaptureStdout();
  EXPECT_EQ(patchManager.applyLedInitialExtend(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Apply LED initial configuration succeeded!\n"
            "Apply LED initial extend configuration failed=1!\n");

  // A failed LED step ends it with its own line only.
  FakeEfuseDriver full;
  full.useItems(0, 38);
  ASSERT_EQ(manager.initialize(&full), RESULT_OK);
  full.calls.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(patchManager.applyLedInitialExtend(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Apply LED initial configuration failed=1!\n");
  EXPECT_EQ(full.count("write"), 0u);
}

TEST(PatchManager, WithoutAnEFuseManagerEveryApplyFails) {
  KoraPatchManager patches;
  EXPECT_EQ(patches.initialize(nullptr), RESULT_ERROR);
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyPowerOptimization(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyLedInitial(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyLedInitialExtend(true), RESULT_ERROR);
  EXPECT_EQ(patches.applyStabilityAndPower(true), RESULT_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Where an add may put its items: never into the LED area while the LED mode
// is 31, and never before the item it overrides.
struct AddCase {
  const char* name;
  uint8_t byte0;            // LED mode in bits 4:0
  uint8_t usedFirst, usedLast; // a run of used items (first > last: none)
  std::vector<Item> items;
  ResultCode (KoraEFuseManager::*add)();
  ResultCode status;
  std::vector<std::string> writes;
  friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class PatchAddTest : public PatchConfigTest, public ::testing::WithParamInterface<AddCase> {};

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

const ResultCode NONE_FREE = RESULT_NOT_APPLICABLE;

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

TEST_F(PatchConfigTest, AnAddChoosesNothingWhileTheLedModeIsUnreadable) {
  driver.failByteReadAt = 0;
  start();
  EXPECT_EQ(efuse.addDeviceStabilityItem(), RESULT_ERROR);
  EXPECT_EQ(efuse.addPowerOptimizationItems(), RESULT_ERROR);
  EXPECT_TRUE(writes().empty());
}

TEST_F(PatchConfigTest, ApplyOverASolutionWithoutANewerFreeItemFails) {
  driver.useItems(6, 38);
  start({{5, 0x1188, 0x10111}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Apply device stability configuration failed=1!\n");
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(efuse.hasDeviceStabilitySolution());
}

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
    testing::internal::CaptureStdout();
    EXPECT_EQ((patches.*c.apply)(true), RESULT_ERROR) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
}

} // namespace
