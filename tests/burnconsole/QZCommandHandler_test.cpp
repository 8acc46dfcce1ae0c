// The command handler's burning commands against scripted managers, for the
// paths the virtual controller does not take by itself: a burn the driver
// reports as done whose read-back differs, and failures between burn and check.
#include "QZCommandHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ChildOutput.h"
#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "TempDir.h"

namespace {

// The scripted eFuse never read a table, so no burn can tell what it left in the LED area.
const std::string LED_AREA_UNCHECKED =
    "Warning, the LED area of the eFuse could not be checked: if it now holds patch items, no LED configuration can "
    "be burned on this controller any more!\n";

struct ScriptedEFuse : KoraEFuseManager {
  uint8_t mac[6] = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};
  uint32_t subsystemDevice = 0x9806;
  uint32_t subsystemVendor = 0x2066;
  bool burnSticks = true;  // false: the driver reports success, the eFuse keeps the old value
  ResultCode writeStatus = RESULT_OK;
  ResultCode refreshStatus = RESULT_OK;
  // Counts every write call, including failed ones and ones that did not stick.
  int writes = 0;

  ResultCode readMacAddress(uint8_t out[6]) override {
    std::memcpy(out, mac, 6);
    return RESULT_OK;
  }
  // The BurnRefusal pointer is ignored, so this write never refuses.
  ResultCode writeMacAddress(const uint8_t in[6], BurnRefusal*) override {
    ++writes;
    if (writeStatus == RESULT_OK && burnSticks) {
      std::memcpy(mac, in, 6);
    }
    return writeStatus;
  }
  // Both pointers are written unconditionally, so callers must pass real storage.
  ResultCode readPciInfo(uint32_t* device, uint32_t* vendor) override {
    *device = subsystemDevice;
    *vendor = subsystemVendor;
    return RESULT_OK;
  }
  ResultCode writePciInfo(const uint32_t* device, const uint32_t* vendor, BurnRefusal*) override {
    ++writes;
    if (writeStatus == RESULT_OK && burnSticks) {
      subsystemDevice = *device;
      subsystemVendor = *vendor;
    }
    return writeStatus;
  }
  // Only reports refreshStatus; no stored value changes on refresh.
  ResultCode refreshEFuse() override { return refreshStatus; }
};

struct ScriptedLed : KoraLEDManager {
  using KoraLEDManager::writeLedConfig;
  uint8_t count = 0;
  LedConfig inForce{};
  bool burnSticks = true;
  int writes = 0;

  ResultCode getLedConfigWriteCount(uint8_t* out) override {
    *out = count;
    return RESULT_OK;
  }
  // Every call succeeds and raises count even when burnSticks is false, so a later read returns
  // the previous inForce (all zero before any sticking burn) instead of the requested
  // configuration.
  ResultCode writeLedConfig(const LedConfig* config, uint8_t, LedBurnStep* failedStep, BurnRefusal*) override {
    *failedStep = LedBurnStep::None;
    ++writes;
    ++count;
    if (burnSticks) {
      inForce = *config;
    }
    return RESULT_OK;
  }
  ResultCode readLedConfig(LedConfig* config) override {
    // With no burn counted there is nothing to read back.
    if (count == 0) {
      return RESULT_NOT_APPLICABLE;
    }
    *config = inForce;
    return RESULT_OK;
  }
  // Returns the read's error code when the read fails, otherwise memcmp's result, so zero means
  // the stored configuration matches byte for byte.
  int32_t compareLedConfig(const LedConfig* config) override {
    LedConfig current{};
    const ResultCode status = readLedConfig(&current);
    return status != RESULT_OK ? status : std::memcmp(&current, config, sizeof current);
  }
};

struct ScriptedDevice : KoraDeviceInterface {
  ScriptedEFuse efuse;
  ScriptedLed led;
  KoraEFuseManager* getEFuseManager() override { return &efuse; }
  KoraLEDManager* getLEDManager() override { return &led; }
};

class Command : public ::testing::Test {
protected:
  // Runs one command in a child process; returns its output followed by "=> status".
  static std::string run(ScriptedDevice& device,
                         int (QZCommandHandler::*command)(KoraDeviceInterface*, const QZCommandHandler::Parser&),
                         std::initializer_list<const wchar_t*> args) {
    // argv[0] is a program name, so the parser finds the command's own arguments from index 1.
    std::vector<std::wstring> storage{L"fuseforge"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<wchar_t*> argv;
    for (std::wstring& arg : storage) {
      argv.push_back(arg.data());
    }
    // A null entry ends argv as in a C main; the count passed to parse leaves it out.
    argv.push_back(nullptr);
    // The command runs in a forked child, so whatever it changes in device (write counts, burned
    // values) stays in the child's copy, and the caller's device keeps its scripted state for the
    // next run.
    return qztest::childOutput(qztest::Sink::Pipe, 1, [&] {
      QZCommandHandler::Parser parser(L'/', L'-', false);
      parser.parse(static_cast<int>(storage.size()), argv.data());
      QZCommandHandler handler;
      const int status = (handler.*command)(&device, parser);
      // The status line comes after release, so any output release makes lands before "=> status".
      handler.release();
      std::printf("=> %d", status);
      std::fflush(stdout);
    });
  }
};

// Cases, in order: the burn sticks and verifies (0, then the LED warning); the driver reports
// success but the old MAC 0A:3E:51:7C:D2:94 reads back (1); the write fails with RESULT_ERROR,
// printed as failed=-1 with no verify; the refresh fails after a good burn (-1, no verify).
TEST_F(Command, MacBurnIsReportedOnlyWhenItReadsBack) {
  struct Case {
    bool sticks;
    ResultCode write;
    ResultCode refresh;
    std::string expected;
  };
  const Case cases[] = {
      {true, RESULT_OK, RESULT_OK,
       "Success, Burn MAC address 02:11:22:33:44:55!\nVerify MAC address 02:11:22:33:44:55 succeeded!\n" +
           LED_AREA_UNCHECKED + "=> 0"},
      {false, RESULT_OK, RESULT_OK,
       "Success, Burn MAC address 02:11:22:33:44:55!\nError, Verify MAC address 02:11:22:33:44:55 failed!\n"
       "Current MAC address: 0A:3E:51:7C:D2:94\n=> 1"},
      {true, RESULT_ERROR, RESULT_OK, "Error, Burn MAC address 02:11:22:33:44:55 failed=-1!\n=> -1"},
      {true, RESULT_OK, RESULT_ERROR,
       "Success, Burn MAC address 02:11:22:33:44:55!\nError, refresh eFuse failed!\n=> -1"},
  };
  for (const Case& c : cases) {
    // A fresh device per case keeps one case's scripting from reaching the next.
    ScriptedDevice device;
    device.efuse.burnSticks = c.sticks;
    device.efuse.writeStatus = c.write;
    device.efuse.refreshStatus = c.refresh;
    EXPECT_EQ(run(device, &QZCommandHandler::burnMacAddress, {L"-mac", L"02:11:22:33:44:55"}), c.expected);
  }
}

// The first run's burn does not stick, so verification fails with -1. The second run makes refresh
// fail with -3, and that code appears both in the message and as the exit status.
TEST_F(Command, SubsystemBurnIsReportedOnlyWhenItReadsBack) {
  ScriptedDevice device;
  device.efuse.burnSticks = false;
  EXPECT_EQ(run(device, &QZCommandHandler::burnSubsystemId, {L"-ssid", L"0x12345678"}),
            "Success, Burn subsystem ID 0x12345678!\nError, verify subsystem information failed!\n=> -1");
  device.efuse.burnSticks = true;
  device.efuse.refreshStatus = -3;
  EXPECT_EQ(run(device, &QZCommandHandler::burnSubsystemId, {L"-ssid", L"0x12345678"}),
            "Success, Burn subsystem ID 0x12345678!\nError, refresh eFuse failed=-3!\n=> -3");
}

// A MAC with the non-hex "9G" is refused before any burn. A MAC and tag containing "%n" are burned
// and printed literally, not taken as format directives. Subsystem IDs "0x1234567Z8" and the
// unprefixed "123456789" are refused as typed. "0x2066" is refused and shown zero-padded as
// 0x00002066.
TEST_F(Command, ValuesThatAreNotWhatWasTypedAreNeverBurned) {
  struct Case {
    int (QZCommandHandler::*command)(KoraDeviceInterface*, const QZCommandHandler::Parser&);
    std::initializer_list<const wchar_t*> args;
    std::string expected;
  };
  const Case cases[] = {
      {&QZCommandHandler::burnMacAddress, {L"-mac", L"02:11:22:33:44:9G"},
       "Error, MAC address 02:11:22:33:44:9G is not available!\n=> -1"},
      {&QZCommandHandler::burnMacAddress, {L"-mac", L"02%n11%n22%n33%n44%n55", L"-tag", L"%n"},
       "Success, Burn MAC address 02%n11%n22%n33%n44%n55!\nVerify MAC address 02%n11%n22%n33%n44%n55 succeeded!\n" +
           LED_AREA_UNCHECKED + "=> 0"},
      {&QZCommandHandler::burnSubsystemId, {L"-ssid", L"0x1234567Z8"},
       "Error, Sybsystem ID 0x1234567Z8 is not available.\n=> -1"},
      {&QZCommandHandler::burnSubsystemId, {L"-ssid", L"123456789"},
       "Error, Sybsystem ID 123456789 is not available.\n=> -1"},
      {&QZCommandHandler::burnSubsystemId, {L"-ssid", L"0x2066"},
       "Error, Sybsystem ID 0x00002066 is not available.\n=> -1"},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    const std::string out = run(device, c.command, c.args);
    EXPECT_EQ(out, c.expected);
  }
}

// The print helpers and the burn's lines share one formatter: whatever the
// separator holds (several characters, a format sign, none, a NUL byte), each
// field is two upper-case digits.
TEST_F(Command, MacAddressesArePrintedAsTheEFuseHoldsThem) {
  // The last byte 0x04 checks that a leading zero is kept, giving "04" rather than "4".
  const uint8_t mac[6] = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x04};
  // Each print runs in its own child, so only that call's standard output is captured.
  const auto printed = [&](const std::function<void(QZCommandHandler&)>& print) {
    return qztest::childOutput(qztest::Sink::Pipe, 1, [&] {
      QZCommandHandler handler;
      print(handler);
      std::fflush(stdout);
    });
  };
  // Wide separators of one character, none, two characters and a format sign.
  const std::pair<std::wstring, std::string> wide[] = {
      {L":", "0A:3E:51:7C:D2:04\n"},
      {L"", "0A3E517CD204\n"},
      {L"--", "0A--3E--51--7C--D2--04\n"},
      {L"%n", "0A%n3E%n51%n7C%nD2%n04\n"},
  };
  for (const auto& [separator, expected] : wide) {
    EXPECT_EQ(printed([&](QZCommandHandler& handler) { handler.printMacAddress(mac, separator); }), expected);
  }
  // The NUL case expects 18 bytes: six two-digit fields (12), five NUL separators (5) and the
  // newline (1). The explicit length is needed because a C-string constructor would stop at the
  // first NUL.
  const std::pair<char, std::string> narrow[] = {
      {'-', "0A-3E-51-7C-D2-04\n"},
      {'%', "0A%3E%51%7C%D2%04\n"},
      {'\0', std::string("0A\0" "3E\0" "51\0" "7C\0" "D2\0" "04\n", 18)},
  };
  for (const auto& [separator, expected] : narrow) {
    EXPECT_EQ(printed([&](QZCommandHandler& handler) { handler.printMacAddressChar(mac, separator); }), expected);
  }
}

TEST_F(Command, LedBurnIsReportedOnlyWhenItReadsBack) {
  qztest::TempDir dir;
  // Builds 15 entries, groups S0, S3 and S5 times registers A00B to A00F, each set to 0x0006.
  std::string content = "[LED]\n";
  for (const char* group : {"S0", "S3", "S5"}) {
    for (const char* reg : {"A00B", "A00C", "A00D", "A00E", "A00F"}) {
      content += std::string(group) + "-" + reg + "=0x0006\n";
    }
  }
  qztest::writeBytes(dir.path() / "led.cfg", content);
  const std::wstring file = dir.file("led.cfg");
  ScriptedDevice device;
  // The apply is accepted but inForce stays all zero, so the configuration read back differs from
  // the file's and verification fails with -1.
  device.led.burnSticks = false;
  EXPECT_EQ(run(device, &QZCommandHandler::applyLedConfig, {L"-ledapp", L"-file", file.c_str()}),
            "Success, apply LED configuration!\nError, verify LED setting failed!\n=> -1");
}

} // namespace
