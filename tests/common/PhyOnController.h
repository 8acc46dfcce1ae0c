// The PHY and GMAC managers over the virtual controller's real driver link,
// with the model's cable, link delay, clock and PHY write log at hand.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ControllerState.h"
#include "KoraDriverInterface_Win.h"
#include "KoraGMacManager.h"
#include "OstrelManager.h"
#include "ScopedEnv.h"
#include "StateStore.h"
#include "TempSimRoot.h"

namespace qztest {

class PhyOnController : public ::testing::Test {
protected:
  using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

  void SetUp() override {
    ASSERT_EQ(driver.open(0), RESULT_OK);
    ASSERT_EQ(phy.initialize(&driver), RESULT_OK);
    ASSERT_EQ(gmac.initialize(&driver), RESULT_OK);
  }
  void TearDown() override {
    phy.release();
    gmac.release();
    driver.close();
  }

  // Loads, changes and saves controller 0 under the store's lock; `change`
  // gets the state and the model time.
  template <class Change>
  void edit(Change change) {
    qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
    qzsim::ControllerState state;
    ASSERT_TRUE(session.load(0, state)) << session.error();
    change(state, session.clock().nowMs());
    ASSERT_TRUE(session.save(state)) << session.error();
  }
  qzsim::ControllerState state() {
    qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
    qzsim::ControllerState s;
    EXPECT_TRUE(session.load(0, s)) << session.error();
    return s;
  }
  void advance(int64_t ms) {
    qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
    ASSERT_TRUE(session.setClockOffset(session.clock().offsetMs() + ms));
  }
  void setCable(qzsim::PhyModel::Cable cable, qzsim::LinkRate top = qzsim::LinkRate::M1000) {
    edit([&](qzsim::ControllerState& s, uint64_t now) { s.phy.setCable(cable, top, now); });
  }
  void setLinkDelay(uint64_t ms) {
    edit([&](qzsim::ControllerState& s, uint64_t) { s.phy.setLinkDelayMs(ms); });
  }
  void setExt(uint32_t reg, uint16_t value) {
    edit([&](qzsim::ControllerState& s, uint64_t now) { s.phy.writeExt(reg, value, now); });
  }
  void clearWrites() {
    edit([](qzsim::ControllerState& s, uint64_t) { s.phy.clearWriteLog(); });
  }
  Writes writes() {
    Writes out;
    for (const auto& w : state().phy.writeLog().writes()) {
      out.emplace_back(w.reg, w.value);
    }
    return out;
  }
  uint32_t mii(uint32_t reg) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(phy.readReg(reg, &value), RESULT_OK);
    return value;
  }
  uint32_t ext(uint32_t reg) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(phy.readExtReg(reg, &value), RESULT_OK);
    return value;
  }
  uint32_t macLink() {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(gmac.readReg(0x1004, &value), RESULT_OK);
    return value;
  }

  // Model time moves only when a test or a poll's Sleep moves it, so states
  // that last a few model milliseconds can be observed on a loaded machine.
  ScopedEnv frozenClock{"QZ6295_SIM_CLOCK", "frozen"};
  ScopedEnv virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
  TempSimRoot root;
  KoraDriverInterface_Win driver;
  OstrelManager phy;
  KoraGMacManager gmac;
};

} // namespace qztest
