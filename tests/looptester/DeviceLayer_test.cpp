// Loopwarden's device class, parameter layer and speed configuration against
// the virtual controller, with requests seen (and answered, where a test needs
// a controller that misbehaves) on their way to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StdoutCapture.h"
#include "CableLoopback.h"
#include "KoraDeviceWin.h"
#include "KoraDriverRequest.h"
#include "LoopwardenRunner.h"
#include "NicParameters.h"
#include "ProgramState.h"
#include "ScopedEnv.h"
#include "SimApi.h"

namespace {

using namespace loopwarden;

// One request as the hook saw it, recorded before any answer, so its fields are what the device
// layer sent.
struct Seen {
  uint32_t code;
  uint32_t address;
  uint32_t value;
  uint8_t payload0;
};

class DeviceLayerTest : public lwtest::ControllerFixture {
protected:
  // The verbose level and cable loopback mode are program-wide, so each test resets them; the hook
  // goes in before openDevice so that the open's own requests are recorded too.
  void SetUp() override {
    ControllerFixture::SetUp();
    g_verbose = 0;
    g_cableLoopbackMode = 0;
    // Each request is recorded, then answered by the test's `answer` when one is set; Serve lets
    // the model handle it as usual.
    qzsim::SimApi::setRequestHook([this](int, uint32_t code, qzsim::SimRequest& record) {
      seen.push_back({code, record.address, record.value, record.payload[0]});
      return answer ? answer(code, record) : qzsim::SimApi::HookAnswer::Serve;
    });
    ASSERT_TRUE(device.openDevice());
  }

  void TearDown() override {
    // The hook refers to this fixture's members, so it is removed before they are destroyed.
    qzsim::SimApi::setRequestHook({});
    g_verbose = 0;
  }

  size_t seenCount(uint32_t code) const {
    size_t n = 0;
    for (const Seen& s : seen) {
      n += s.code == code ? 1 : 0;
    }
    return n;
  }

  template <class Body>
  std::string output(Body body) {
    qztest::StdoutCapture printed;
    body();
    return printed.text();
  }

  // Members are built in declaration order, so the environment setting is in place before device
  // is constructed and outlives it.
  qztest::ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
  KoraDeviceWin device;
  std::vector<Seen> seen;
  // Empty in most tests; a test that sets it can refuse a request, answer it itself by changing
  // the record, or let it through.
  std::function<qzsim::SimApi::HookAnswer(uint32_t, qzsim::SimRequest&)> answer;
};

TEST_F(DeviceLayerTest, ClosedLinkFailsWithoutARequestAndLeavesOutputs) {
  device.closeDevice();
  EXPECT_FALSE(device.isDeviceOpen());
  // Sentinel values: if they are unchanged afterwards, the failed calls wrote nothing.
  uint32_t value = 0xABCD;
  uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(device.ioctlReadGmacReg(0x1004, &value));
  EXPECT_FALSE(device.ioctlReadPhyReg(1, &value));
  EXPECT_FALSE(device.ioctlReadMacAddr(mac, 6));
  EXPECT_FALSE(device.ioctlDiagStart(0));
  EXPECT_EQ(0xABCDu, value);
  EXPECT_EQ(1, mac[0]);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DeviceLayerTest, RequestsCarryTheirFieldsAndBringTheAnswersBack) {
  uint8_t mac[6] = {};
  ASSERT_TRUE(device.ioctlReadMacAddr(mac, 6));
  const uint8_t factory[6] = {0x00, 0xC4, 0xE7, 0x62, 0x95, 0x10};
  EXPECT_EQ(0, std::memcmp(factory, mac, 6));

  uint32_t address = 0x1520;
  uint32_t value = 0;
  device.ioctlReadEfusePatch(0xFF, &address, &value);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(IOCTL_KORA_READ_EFUSE_PATCH_ALT, seen.back().code);
  EXPECT_EQ(0xFF, seen.back().payload0);

  ASSERT_TRUE(device.ioctlWriteGmacReg(0x1188, 0x222));
  ASSERT_TRUE(device.ioctlReadGmacReg(0x1188, &value));
  EXPECT_EQ(0x222u, value);
  // The low two bits at config offset 0x80 read 2 on a fresh controller; the ASPM test below saves
  // and restores these bits.
  ASSERT_TRUE(device.ioctlReadPciCfg(0x80, &value));
  EXPECT_EQ(2u, value & 3);
}

TEST_F(DeviceLayerTest, ReopeningClosesTheFirstLink) {
  ASSERT_TRUE(device.openDevice());
  // SetUp already opened the device, so these are its second and third opens; the link must still
  // answer afterwards.
  ASSERT_TRUE(device.openDevice());
  uint32_t value = 0;
  EXPECT_TRUE(device.ioctlReadGmacReg(0x1004, &value));
}

TEST_F(DeviceLayerTest, FailedOpenPrintsTheSystemText) {
  // With no link index the open fails and prints the error number and its system text, \r\n
  // included.
  lwtest::qzsim("set 0 link-index none");
  KoraDeviceWin other;
  std::string out = output([&] { EXPECT_FALSE(other.openDevice()); });
  EXPECT_EQ("cannot open device, error=2, \nErrno 2: The system cannot find the file specified.\r\n\n", out);
  EXPECT_FALSE(other.isDeviceOpen());
}

TEST_F(DeviceLayerTest, GetParamChecksSizesAndKeepsTheCallersSize) {
  HwParameters& record = device.hwParameters();
  uint8_t out[8] = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
  char mtu[] = "MTU";
  // An input size of 4 is "MTU" with its terminator; an output size of 1 is refused with the error
  // text, and out is left untouched.
  std::string text = output([&] { EXPECT_EQ(1, NicCtrl(device, &record, NIC_CTRL_GET_PARAM, mtu, 4, out, 1)); });
  EXPECT_EQ("Parameter error in NicGetParam()", text);
  EXPECT_EQ(0x77, out[0]);

  int size = 4;
  // A 4-byte buffer is too small for the 6-byte address: the call returns 0 and sets size to 6 but
  // writes nothing, as out[0] shows.
  EXPECT_EQ(0, NicGetParam(device, &record, "MacAddr", out, &size));
  EXPECT_EQ(6, size);
  EXPECT_EQ(0x77, out[0]);
  char macName[] = "MacAddr";
  // 8 is "MacAddr" with its terminator; 4 bytes of output again leave out untouched.
  EXPECT_EQ(0, NicCtrl(device, &record, NIC_CTRL_GET_PARAM, macName, 8, out, 4));
  EXPECT_EQ(0x77, out[0]);

  uint16_t value = 0;
  size = 2;
  EXPECT_EQ(0, NicGetParam(device, &record, "RxBufBlockSize", &value, &size));
  EXPECT_EQ(1644, value);
  size = 2;
  EXPECT_EQ(0, NicGetParam(device, &record, "NoSuchName", &value, &size));
}

TEST_F(DeviceLayerTest, ControlCodesAndSetParameters) {
  HwParameters& record = device.hwParameters();
  NicSetParamRecord linkCap{"LinkCap", 16};
  // An input size of 8 is refused with 1 and no text, and LinkCap keeps its 0.
  std::string text = output([&] { EXPECT_EQ(1, NicCtrl(device, &record, NIC_CTRL_SET_PARAM, &linkCap, 8, nullptr, 0)); });
  EXPECT_EQ("", text);
  EXPECT_EQ(0, record.LinkCap);

  // An unknown control code returns 0 but prints the code in hex.
  text = output([&] { EXPECT_EQ(0, NicCtrl(device, &record, 0x40, nullptr, 0, nullptr, 0)); });
  EXPECT_EQ("error CtrlCode 40, please check it.\n ", text);

  struct LinkCase {
    uint16_t mode;
    uint32_t value;
    uint8_t code;
  };
  // linkCode depends on mode and value together: value 16 gives 0x10 in mode 2, 0x70 in mode 0 and
  // 1 in mode 1; in mode 2, a value outside the table such as 99 gives 0x20.
  for (const LinkCase c : {LinkCase{2, 16, 0x10}, LinkCase{0, 16, 0x70}, LinkCase{0, 2, 0x80}, LinkCase{1, 2, 4},
                           LinkCase{1, 16, 1}, LinkCase{1, 8, 2}, LinkCase{2, 2, 0x40}, LinkCase{2, 99, 0x20}}) {
    record.mode = c.mode;
    NicSetParamRecord set{"LinkCap", c.value};
    EXPECT_EQ(0, NicCtrl(device, &record, NIC_CTRL_SET_PARAM, &set, NIC_SET_PARAM_RECORD_SIZE, nullptr, 0));
    EXPECT_EQ(c.code, record.linkCode) << "mode " << c.mode << " value " << c.value;
  }
  // Mode 5 appears in no case, and the set leaves linkCode as it was.
  record.mode = 5;
  record.linkCode = 0x33;
  NicSetParamRecord set{"LinkCap", 16};
  NicCtrl(device, &record, NIC_CTRL_SET_PARAM, &set, NIC_SET_PARAM_RECORD_SIZE, nullptr, 0);
  EXPECT_EQ(0x33, record.linkCode);
  text = output([&] { NicSetParam(&record, {"Speed", 1}); });
  EXPECT_EQ("Don't know the parameter name.\n", text);

  NicRegisterRecord reg{1, 0x1188, 0};
  // A record size of 8 is refused with 1; the full record size succeeds and fills in 0x111 from
  // the model.
  EXPECT_EQ(1, NicCtrl(device, &record, NIC_CTRL_MAC_REG, &reg, 8, nullptr, 0));
  EXPECT_EQ(0, NicCtrl(device, &record, NIC_CTRL_MAC_REG, &reg, NIC_REGISTER_RECORD_SIZE, nullptr, 0));
  EXPECT_EQ(0x111u, reg.value);
}

TEST_F(DeviceLayerTest, DiagStartInModeZeroAsksNothingOfTheDriver) {
  // Mode 0 returns a record without a DIAG_START request; mode 2 sends exactly one, and the record
  // then holds linkCode 16 and pciRevision 1.
  EXPECT_NE(nullptr, device.diagStart(0x6295, 0));
  EXPECT_EQ(0u, seenCount(IOCTL_KORA_DIAG_START));
  HwParameters* record = device.diagStart(0x6295, 2);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(1u, seenCount(IOCTL_KORA_DIAG_START));
  EXPECT_EQ(16, record->linkCode);
  EXPECT_EQ(1, record->pciRevision);
}

TEST_F(DeviceLayerTest, PhyLoopbackWaitsForTheLink) {
  // The port is left empty, yet link code 16 still configures and reports success; PHY register 0
  // then reads 0x4140.
  lwtest::qzsim("set 0 cable none");
  EXPECT_TRUE(device.configPhyLoopback(16));
  uint32_t control = 0;
  ASSERT_TRUE(device.ioctlReadPhyReg(0, &control));
  EXPECT_EQ(0x4140u, control);
  EXPECT_TRUE(device.configPhyLoopback(8)) << "other link codes configure nothing";
}

// --- the speed configuration of the cable sub-tests --------------------------

struct SpeedCase {
  const char* what;
  long speed;
  uint32_t macStatus;  // answered for GMAC 0x1004; 0: the model's own
  // The hook refuses the GMAC 0x1004 read.
  bool failMacRead;
  // The hook refuses the read of PHY register 1.
  bool failPhyStatusRead;
  int result;
  const char* level2Line;  // expected at verbose level 2, empty for none
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.what; }

class SpeedTest : public DeviceLayerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, PassesOnlyALinkAtTheForcedSpeed) {
  const SpeedCase& c = GetParam();
  lwtest::qzsim("set 0 cable loopback");
  // The hook captures the case by reference; the object GetParam returns lives for the whole test.
  answer = [&c](uint32_t code, qzsim::SimRequest& record) {
    if (code == IOCTL_KORA_READ_GMAC_REG && record.address == 0x1004) {
      if (c.failMacRead) {
        return qzsim::SimApi::HookAnswer::Refuse;
      }
      if (c.macStatus != 0) {
        record.value = c.macStatus;
        return qzsim::SimApi::HookAnswer::Answered;
      }
    }
    if (code == IOCTL_KORA_READ_PHY_REG && record.address == 1 && c.failPhyStatusRead) {
      return qzsim::SimApi::HookAnswer::Refuse;
    }
    return qzsim::SimApi::HookAnswer::Serve;
  };
  g_verbose = 2;
  int result = -1;
  const std::string out = output([&] { result = configEphyCableLoopbackSpeed(&device, c.speed); });
  EXPECT_EQ(c.result, result);
  // At level 2 a failing case prints one known line, found anywhere in the output; a passing case,
  // and a refused PHY status read, print nothing.
  if (*c.level2Line != '\0') {
    EXPECT_NE(std::string::npos, out.find(c.level2Line)) << out;
  } else {
    EXPECT_EQ("", out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SpeedTest,
    ::testing::Values(
        SpeedCase{"link_at_1000", 1000, 0, false, false, 0, ""},
        SpeedCase{"link_at_100", 100, 0, false, false, 0, ""},
        SpeedCase{"link_at_10", 10, 0, false, false, 0, ""},
        SpeedCase{"mac_at_100_for_1000", 1000, 0x0A, false, false, 1,
                  "configEphyCableLoopbackSpeed, Warning MAC status is LINKUP, but NOT match phy speed of 1000, mac=100, "
                  "val=0xa.\n"},
        SpeedCase{"mac_read_fails", 1000, 0, true, false, 1,
                  "configEphyCableLoopbackSpeed, wait for Ethernet phy status linkup timeout, speed 1000"},
        SpeedCase{"phy_status_read_fails", 100, 0, false, true, 1, ""},
        SpeedCase{"mac_never_links", 100, 0x08, false, false, 1,
                  "configEphyCableLoopbackSpeed, wait for Ethernet phy status linkup timeout, speed 100, val=0x8.\n"}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.what); });

TEST_F(DeviceLayerTest, SpeedRefusesWhatItCannotForce) {
  // 2500 is not a speed it can force, and a null device is refused as well.
  EXPECT_EQ(1, configEphyCableLoopbackSpeed(&device, 2500));
  EXPECT_EQ(1, configEphyCableLoopbackSpeed(nullptr, 1000));
  answer = [](uint32_t code, qzsim::SimRequest&) {
    // With every PHY write refused, the write to register 0 fails, and its line and the speed
    // error are printed.
    return code == IOCTL_KORA_WRITE_PHY_REG ? qzsim::SimApi::HookAnswer::Refuse : qzsim::SimApi::HookAnswer::Serve;
  };
  g_verbose = 2;
  const std::string out = output([&] { EXPECT_EQ(1, configEphyCableLoopbackSpeed(&device, 1000)); });
  EXPECT_EQ("WritePhyReg 0x0 failed\nError, Set PHY speed failed!\n", out);
}

TEST_F(DeviceLayerTest, AspmBitsGoBackAsTheyWere) {
  // 0x142 has bits 1:0 = 2: saved holds 2, and disable_aspm clears those bits to give 0x140 and
  // returns the 2 it cleared; 0x540 then changes other bits, and the write-back gives 0x542, with
  // bits 1:0 from saved and the rest as read.
  lwtest::qzsim("set 0 cfg.0x80 0x00000142");
  const std::optional<uint32_t> saved = get_current_aspm_cfg_reg(&device);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(2u, *saved);
  EXPECT_EQ(std::optional<uint32_t>(2u), disable_aspm(&device)) << "the bits it cleared";
  uint32_t value = 0;
  ASSERT_TRUE(device.ioctlReadPciCfg(0x80, &value));
  EXPECT_EQ(0x140u, value);
  ASSERT_TRUE(device.ioctlWritePciCfg(0x80, 0x540));
  write_back_aspm_cfg_reg(&device, *saved);
  ASSERT_TRUE(device.ioctlReadPciCfg(0x80, &value));
  EXPECT_EQ(0x542u, value) << "bits 1:0 as saved, every other bit as read";
}

// The driver's location text is UTF-16: a character beyond the first 65536
// comes as a surrogate pair and is read as the one character it is, as the
// device library reads the same answer.
TEST_F(DeviceLayerTest, LocationTextJoinsSurrogatePairs) {
  // The last character lies beyond 16 bits, so the UTF-16 string holds it as two units, and
  // units.size() counts both.
  const std::u16string units = u"PCI bus 3, device 0, function 0 \U0001F600";
  answer = [&units](uint32_t code, qzsim::SimRequest& record) {
    if (code != IOCTL_KORA_READ_LOCATION) {
      return qzsim::SimApi::HookAnswer::Serve;
    }
    // Zeroing first leaves a zero unit after the text; each unit then goes in low byte first.
    std::memset(record.payload, 0, sizeof record.payload);
    for (size_t i = 0; i < units.size(); ++i) {
      record.payload[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
      record.payload[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return qzsim::SimApi::HookAnswer::Answered;
  };
  std::wstring text;
  ASSERT_TRUE(device.ioctlReadLocation(text));
  // On this platform wchar_t is 32 bits wide, so the pair must come back as one element.
  EXPECT_EQ(L"PCI bus 3, device 0, function 0 \U0001F600", text);
}

} // namespace
