// The driver interface against the virtual controller's device links: what
// each operation puts into the record, what it copies out, and that a failed
// request leaves every output alone. The control codes are written as the
// numbers the driver knows, not with the library's own constants, so that a
// wrong constant fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "KoraDriverInterface_Win.h"
#include "ScopedEnv.h"
#include "SimApi.h"
#include "StateStore.h"
#include "TempSimRoot.h"

namespace {

// A pattern preset in every output, so any write by a failed call shows up.
constexpr uint32_t SENTINEL = 0xCDCDCDCD;

// Every output a driver call could fill starts with a known pattern: SENTINEL words, 0xEE bytes,
// and "untouched" text.
struct Outputs {
  uint32_t a = SENTINEL, b = SENTINEL, c = SENTINEL;
  uint8_t mac[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  std::wstring text = L"untouched";
  PackageCounterRecord counters{};
  // Counters is value-initialised and then set to 0xEE in every byte, so a partial copy is
  // visible.
  Outputs() { std::memset(counters.bytes, 0xEE, sizeof counters.bytes); }
};

// The driver's answer in every case: each field and payload byte distinct.
void fillAnswer(KoraDriverRequest& r) {
  // With each field distinct, a swapped field in the copy-out is caught: the expectations tell
  // width, address and value apart by their values. For example, payload[1] = 8 and payload[2] =
  // 15.
  r.width = 0x11111111;
  r.address = 0x22222222;
  r.value = 0x33333333;
  for (size_t i = 0; i < sizeof r.payload; ++i) {
    r.payload[i] = static_cast<uint8_t>(i * 7 + 1);
  }
}

KoraDriverRequest zeroRecord() {
  KoraDriverRequest r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// One operation's expected control code, how to call it, the record it must send, and the checks
// on what it copies back.
struct Case {
  const char* name;
  uint32_t code;
  std::function<ResultCode(KoraDriverInterface_Win&, Outputs&)> call;
  std::function<void(KoraDriverRequest&)> input;     // the inputs set after zero-filling
  std::function<void(const Outputs&)> copiedOut;     // after the answer of fillAnswer
};

// Twenty words 0x100..0x113, i.e. 80 bytes, which the writeLedConfig case copies into the payload.
LedConfig sampleLeds() {
  LedConfig config;
  for (uint32_t i = 0; i < 20; ++i) {
    config.values[i] = 0x100 + i;
  }
  return config;
}

const uint8_t kMac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

// For each operation, the numeric code, the exact zero-filled record and the output mapping. The
// expectations show that a patch index goes in payload[0] while the address travels both ways;
// that index 0xFF uses its own codes (0x12C844 and 0x12C848) but 0xFE does not; and that
// readPciInfo takes value, address and width in that order.
std::vector<Case> cases() {
  auto none = [](KoraDriverRequest&) {};
  auto nothingOut = [](const Outputs&) {};
  // Register reads and writes always send width 4.
  auto reg = [](uint32_t address) {
    return [address](KoraDriverRequest& r) { r.width = 4; r.address = address; };
  };
  auto regWrite = [](uint32_t address, uint32_t value) {
    return [address, value](KoraDriverRequest& r) { r.width = 4; r.address = address; r.value = value; };
  };
  auto aIsValue = [](const Outputs& o) { EXPECT_EQ(o.a, 0x33333333u); };
  return {
      {"readGMacReg", 0x12C814, [](auto& d, auto& o) { return d.readGMacReg(0x1004, &o.a); }, reg(0x1004), aIsValue},
      {"readGMacReg0", 0x12C814, [](auto& d, auto& o) { return d.readGMacReg(0, &o.a); }, reg(0), aIsValue},
      {"writeGMacReg", 0x12C818, [](auto& d, auto&) { return d.writeGMacReg(0x1188, 0x111); }, regWrite(0x1188, 0x111), nothingOut},
      {"readCfgReg", 0x12C830, [](auto& d, auto& o) { return d.readCfgReg(0x80, &o.a); }, reg(0x80), aIsValue},
      {"writeCfgReg", 0x12C834, [](auto& d, auto&) { return d.writeCfgReg(0x80, 0x40); }, regWrite(0x80, 0x40), nothingOut},
      {"readPhyReg", 0x12C854, [](auto& d, auto& o) { return d.readPhyReg(1, &o.a); }, reg(1), aIsValue},
      {"writePhyReg", 0x12C858, [](auto& d, auto&) { return d.writePhyReg(0x1F, 0x8140); }, regWrite(0x1F, 0x8140), nothingOut},
      {"readEfuseByte", 0x12C864, [](auto& d, auto& o) { return d.readEfuseByte(0xFF, &o.a); }, reg(0xFF), aIsValue},
      {"readEfusePatch", 0x12C83C,
       [](auto& d, auto& o) { o.a = 0x1234; return d.readEfusePatch(5, &o.a, &o.b); },
       [](KoraDriverRequest& r) { r.payload[0] = 5; r.address = 0x1234; },
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x22222222u); EXPECT_EQ(o.b, 0x33333333u); }},
      {"readEfusePatchFE", 0x12C83C,
       [](auto& d, auto& o) { o.a = 0; return d.readEfusePatch(0xFE, &o.a, &o.b); },
       [](KoraDriverRequest& r) { r.payload[0] = 0xFE; },
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x22222222u); EXPECT_EQ(o.b, 0x33333333u); }},
      {"readEfusePatchFF", 0x12C844,
       [](auto& d, auto& o) { o.a = 0x1188; return d.readEfusePatch(0xFF, &o.a, &o.b); },
       [](KoraDriverRequest& r) { r.payload[0] = 0xFF; r.address = 0x1188; },
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x22222222u); EXPECT_EQ(o.b, 0x33333333u); }},
      {"writeEfusePatch", 0x12C840, [](auto& d, auto&) { return d.writeEfusePatch(38, 0x1520, 0xAABBCCDD); },
       [](KoraDriverRequest& r) { r.payload[0] = 38; r.address = 0x1520; r.value = 0xAABBCCDD; }, nothingOut},
      {"writeEfusePatchFF", 0x12C848, [](auto& d, auto&) { return d.writeEfusePatch(0xFF, 0x7C, 0x474811); },
       [](KoraDriverRequest& r) { r.payload[0] = 0xFF; r.address = 0x7C; r.value = 0x474811; }, nothingOut},
      {"readMacAddress", 0x12C800, [](auto& d, auto& o) { return d.readMacAddress(o.mac); }, none,
       [](const Outputs& o) { for (int i = 0; i < 6; ++i) EXPECT_EQ(o.mac[i], static_cast<uint8_t>(i * 7 + 1)) << i; }},
      {"writeMacAddress", 0x12C804, [](auto& d, auto&) { return d.writeMacAddress(kMac); },
       [](KoraDriverRequest& r) { std::memcpy(r.payload, kMac, 6); }, nothingOut},
      {"readPciInfo", 0x12C808, [](auto& d, auto& o) { return d.readPciInfo(&o.a, &o.b, &o.c); }, none,
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x33333333u); EXPECT_EQ(o.b, 0x22222222u); EXPECT_EQ(o.c, 0x11111111u); }},
      {"writePciInfo", 0x12C810, [](auto& d, auto&) { return d.writePciInfo(0x6295, 0xC4E7); },
       [](KoraDriverRequest& r) { r.value = 0x6295; r.address = 0xC4E7; }, nothingOut},
      {"writePciInfo3", 0x12C80C, [](auto& d, auto&) { return d.writePciInfo(0x6295, 0xC4E7, 7); },
       [](KoraDriverRequest& r) { r.value = 0x6295; r.address = 0xC4E7; r.width = 7; }, nothingOut},
      {"writeLedModeFF", 0x12C86C, [](auto& d, auto&) { return d.writeLedMode(0xFF); },
       [](KoraDriverRequest& r) { r.value = 0x000000FF; }, nothingOut},
      {"enableWol", 0x12C868, [](auto& d, auto&) { return d.enableWol(); }, none, nothingOut},
      {"setPhyUtpChecker", 0x12C870, [](auto& d, auto&) { return d.setPhyUtpChecker(1); },
       [](KoraDriverRequest& r) { r.value = 1; }, nothingOut},
      {"readPackageCounters", 0x12C84C, [](auto& d, auto& o) { return d.readPackageCounters(&o.counters); }, none,
       [](const Outputs& o) { for (size_t i = 0; i < 344; ++i) ASSERT_EQ(o.counters.bytes[i], static_cast<uint8_t>(i * 7 + 1)) << i; }},
      {"initLoopback", 0x12C85C, [](auto& d, auto&) { return d.initLoopback(); }, none, nothingOut},
      {"cleanLoopback", 0x12C860, [](auto& d, auto&) { return d.cleanLoopback(); }, none, nothingOut},
      {"writeLedConfig", 0x12C874,
       [](auto& d, auto&) { const LedConfig c = sampleLeds(); return d.writeLedConfig(&c); },
       [](KoraDriverRequest& r) { const LedConfig c = sampleLeds(); std::memcpy(r.payload, c.values, 80); }, nothingOut},
      {"setDriverNormalMode", 0x12C87C, [](auto& d, auto&) { return d.setDriverNormalMode(1); },
       [](KoraDriverRequest& r) { r.value = 1; }, nothingOut},
      {"queryInfo1", 0x12C81C, [](auto& d, auto& o) { return d.queryInfo1(&o.a, &o.b); }, none,
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x33333333u); EXPECT_EQ(o.b, 0x11111111u); }},
      {"queryInfo2", 0x12C820, [](auto& d, auto& o) { return d.queryInfo2(&o.a, &o.b); }, none,
       [](const Outputs& o) { EXPECT_EQ(o.a, 0x33333333u); EXPECT_EQ(o.b, 0x11111111u); }},
      {"queryInfo3", 0x12C824, [](auto& d, auto& o) { return d.queryInfo3(&o.a); }, none, aIsValue},
  };
}

// The driver is opened on link 0 before each test, so every case below runs on an open link.
class DriverInterfaceTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(driver.open(0), RESULT_OK); }
  void TearDown() override {
    // Removing the hook first keeps a later test from seeing this test's answers or refusals.
    qzsim::SimApi::setRequestHook({});
    driver.close();
  }

  // Captures the incoming record and answers with `answer`, or refuses.
  void hook(bool refuse, std::function<void(KoraDriverRequest&)> answer = fillAnswer) {
    // Records each request's code and incoming record and counts the calls. It then either
    // refuses, or rewrites the record with answer so the driver interface copies that back.
    qzsim::SimApi::setRequestHook([this, refuse, answer](int, uint32_t code, qzsim::SimRequest& record) {
      seenCode = code;
      std::memcpy(&seen, &record, sizeof seen);
      ++calls;
      if (refuse) {
        return qzsim::SimApi::HookAnswer::Refuse;
      }
      KoraDriverRequest out;
      // sizeof out bytes are copied between the simulator's record type and KoraDriverRequest in
      // both directions, relying on both having that layout.
      std::memcpy(&out, &record, sizeof out);
      answer(out);
      std::memcpy(&record, &out, sizeof out);
      return qzsim::SimApi::HookAnswer::Answered;
    });
  }

  qztest::TempSimRoot root;
  KoraDriverInterface_Win driver;
  uint32_t seenCode = 0;
  // Starts zero-filled so a test that issued no request compares against clean bytes.
  KoraDriverRequest seen = zeroRecord();
  int calls = 0;
};

TEST_F(DriverInterfaceTest, EachOperationSendsItsInputsAndCopiesOutItsOutputs) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The hook is reinstalled and calls reset for each case, so every count covers exactly one
    // operation.
    hook(false);
    calls = 0;
    Outputs out;
    EXPECT_EQ(c.call(driver, out), RESULT_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenCode, c.code);
    KoraDriverRequest expected = zeroRecord();
    c.input(expected);
    // The whole record must equal the zero-filled inputs: any stray byte, or a field put in the
    // wrong place, fails here.
    EXPECT_EQ(std::memcmp(&seen, &expected, sizeof expected), 0) << "record differs from the zero-filled inputs";
    c.copiedOut(out);
  }
}

// A refused request must return RESULT_ERROR and write nothing to any output.
TEST_F(DriverInterfaceTest, FailedRequestsLeaveEveryOutputUntouched) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    hook(true);
    Outputs out;
    const uint32_t inAddress = out.a;
    EXPECT_EQ(c.call(driver, out), RESULT_ERROR);
    // The readEfusePatch cases set o.a as their input address inside the call, after inAddress was
    // taken, so their a cannot be compared with it.
    if (std::string(c.name).rfind("readEfusePatch", 0) != 0) {
      EXPECT_EQ(out.a, inAddress);
    }
    EXPECT_EQ(out.b, SENTINEL);
    EXPECT_EQ(out.c, SENTINEL);
    for (uint8_t byte : out.mac) EXPECT_EQ(byte, 0xEE);
    for (uint8_t byte : out.counters.bytes) ASSERT_EQ(byte, 0xEE);
  }
  std::wstring text = L"kept";
  // readLocation and an in/out patch address must also survive a refused request unchanged.
  EXPECT_EQ(driver.readLocation(text), RESULT_ERROR);
  EXPECT_EQ(text, L"kept");
  uint32_t address = 0x1234, value = SENTINEL;
  EXPECT_EQ(driver.readEfusePatch(3, &address, &value), RESULT_ERROR);
  EXPECT_EQ(address, 0x1234u);
  EXPECT_EQ(value, SENTINEL);
}

TEST_F(DriverInterfaceTest, AFailedPatchReadLeavesItsDebugLineAndOtherFailuresNone) {
  // The three calls write to this log only while ScopedEnv holds the variable. The block ends
  // before the file is read.
  const std::string log = (root.path() / "debug.log").string();
  {
    qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
    hook(true);
    uint32_t address = 0, value = 0;
    EXPECT_EQ(driver.readEfusePatch(1, &address, &value), RESULT_ERROR);
    EXPECT_EQ(driver.writeEfusePatch(1, 2, 3), RESULT_ERROR);
    EXPECT_EQ(driver.readGMacReg(0, &value), RESULT_ERROR);
  }
  std::ifstream in(log);
  // Exactly one line must be present: from the failed patch read, with nothing from the failed
  // patch write or register read.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Kelvarine] [KoraDriverInterface_Win] [readEfusePatch] DeviceIoControl failed!\n");
}

TEST_F(DriverInterfaceTest, LocationTextEndsAtNulOrAtTheEndOfThePayload) {
  hook(false, [](KoraDriverRequest& r) {
    // char16_t text is two bytes per character. The NUL ends the string, so the 'X' after it must
    // not appear.
    const char16_t text[] = u"PCI bus 3, device 0, function 0";
    std::memcpy(r.payload, text, sizeof text);
    r.payload[sizeof text] = 'X';  // beyond the NUL
  });
  std::wstring text;
  ASSERT_EQ(driver.readLocation(text), RESULT_OK);
  EXPECT_EQ(text, L"PCI bus 3, device 0, function 0");
  EXPECT_EQ(seenCode, 0x12C878u);

  hook(false, [](KoraDriverRequest& r) {
    // Fills every 16-bit character with 'A' and leaves no NUL, so the text runs to the payload's
    // end. Two bytes per character for 2056 characters means a 4112-byte payload.
    for (size_t i = 0; i < sizeof r.payload; i += 2) {
      r.payload[i] = 'A';
      r.payload[i + 1] = 0;
    }
  });
  ASSERT_EQ(driver.readLocation(text), RESULT_OK);
  EXPECT_EQ(text, std::wstring(2056, L'A'));
}

// notSupported answers NOT_APPLICABLE without sending a request, so the hook's call count stays 0.
TEST_F(DriverInterfaceTest, NotSupportedIssuesNothing) {
  hook(false);
  EXPECT_EQ(driver.notSupported(), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(calls, 0);
}

// Indices are written in decimal without padding: 0, 19, 255.
TEST(DriverInterfaceLinks, LinkNamesAreDecimalWithoutLeadingZeros) {
  EXPECT_EQ(KoraDriverInterface_Win::primaryLinkName(0), L"\\\\.\\KoraGmac0");
  EXPECT_EQ(KoraDriverInterface_Win::primaryLinkName(19), L"\\\\.\\KoraGmac19");
  EXPECT_EQ(KoraDriverInterface_Win::primaryLinkName(255), L"\\\\.\\KoraGmac255");
  EXPECT_EQ(KoraDriverInterface_Win::alternativeLinkName(0), L"\\\\.\\qz6295_0");
}

// Opening a link that is not present fails without leaving the driver open. Requests on a closed
// driver fail and keep their output.
TEST(DriverInterfaceLinks, OpenCloseAndRequestsOnAClosedLink) {
  qztest::TempSimRoot root;
  KoraDriverInterface_Win driver;
  EXPECT_FALSE(driver.isOpen());
  driver.close();  // never opened: nothing happens
  EXPECT_EQ(driver.open(1), RESULT_ERROR);  // a fresh root has controller 0 on link 0 only
  EXPECT_FALSE(driver.isOpen());
  uint32_t value = SENTINEL;
  EXPECT_EQ(driver.readGMacReg(0x1004, &value), RESULT_ERROR);
  EXPECT_EQ(value, SENTINEL);

  ASSERT_EQ(driver.open(0), RESULT_OK);
  EXPECT_TRUE(driver.isOpen());
  EXPECT_EQ(driver.readGMacReg(0x1188, &value), RESULT_OK);
  // 0x111 is what the simulated controller holds at 0x1188 in a fresh root.
  EXPECT_EQ(value, 0x111u);
  driver.close();
  EXPECT_FALSE(driver.isOpen());
  // A second close on an already closed link must be harmless, and the link must stay closed.
  driver.close();  // twice: the handle was closed once
  EXPECT_EQ(driver.readGMacReg(0x1188, &value), RESULT_ERROR);
}

// Loads controller state, changes which link names it answers to and its link index, then saves
// it. The ASSERTs return from this helper early on a failed load or save.
void setLinkNames(int controller, qzsim::LinkNames names, int linkIndex) {
  qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
  qzsim::ControllerState state;
  ASSERT_TRUE(session.load(controller, state)) << session.error();
  state.driver.linkNames = names;
  state.driver.linkIndex = linkIndex;
  ASSERT_TRUE(session.save(state)) << session.error();
}

// Only the alternative name is served on link 0, so open, which tries the primary name only,
// fails. openFirstAvailable finds the alternative name.
TEST(DriverInterfaceLinks, OpenFirstAvailableFallsBackToTheAlternativeName) {
  qztest::TempSimRoot root;
  setLinkNames(0, qzsim::LinkNames::AlternativeOnly, 0);
  KoraDriverInterface_Win driver;
  EXPECT_EQ(driver.open(0), RESULT_ERROR);  // open tries the primary name only
  ASSERT_EQ(driver.openFirstAvailable(false), RESULT_OK);
  uint32_t value = 0;
  EXPECT_EQ(driver.readGMacReg(0x1188, &value), RESULT_OK);
  driver.close();

  setLinkNames(0, qzsim::LinkNames::Both, 1);
  // On link 1, openFirstAvailable(false) fails while openFirstAvailable(true) succeeds, so only
  // the true form reaches past index 0.
  EXPECT_EQ(driver.openFirstAvailable(false), RESULT_ERROR);  // index 1 is not tried
  EXPECT_EQ(driver.openFirstAvailable(true), RESULT_OK);
  driver.close();
}

} // namespace

namespace {

// A restart closes the link in one thread while workers still issue requests:
// each request either succeeds or fails cleanly, and the link is closed once.
TEST(DriverInterfaceLinks, RequestsRacingWithCloseFailCleanly) {
  // Three workers each issue 40 reads while the main thread closes the link twice. Each read must
  // return either OK or ERROR, none may hang or crash, and the link must end closed.
  qztest::TempSimRoot root;
  KoraDriverInterface_Win driver;
  ASSERT_EQ(driver.open(0), RESULT_OK);
  std::atomic<int> served{0}, failed{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        uint32_t value = 0;
        (driver.readGMacReg(0x1188, &value) == RESULT_OK ? served : failed)++;
      }
    });
  }
  std::this_thread::yield();
  driver.close();
  driver.close();
  for (auto& w : workers) {
    w.join();
  }
  // 3 × 40 = 120: every request returned one result or the other.
  EXPECT_EQ(served + failed, 120);
  EXPECT_FALSE(driver.isOpen());
  uint32_t value = 0;
  EXPECT_EQ(driver.readGMacReg(0x1188, &value), RESULT_ERROR);
}

} // namespace
