// Location texts from the device list and from the driver: one shape, read whole.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "KoraDeviceInterface.h"
#include "PciLocation.h"

namespace {

// One location text with the return expected from parsing it (0 read, -1 refused) and, where it is
// 0, the bus, device and function it must yield.
struct LocationCase {
  const wchar_t* text;
  int result;
  uint8_t bus, device, function;
};

class LocationParsing : public testing::TestWithParam<LocationCase> {};

TEST_P(LocationParsing, ReadsThreeNumbersOrLeavesOutputsUntouched) {
  const LocationCase& c = GetParam();
  KoraDeviceInterface device;
  // The outputs start at values no case expects, so a refused text that still wrote any of them
  // fails the else branch.
  uint8_t bus = 0xAA, dev = 0xBB, fn = 0xCC;
  EXPECT_EQ(device.parseLocation(c.text, &bus, &dev, &fn), c.result);
  if (c.result == 0) {
    EXPECT_EQ(bus, c.bus);
    EXPECT_EQ(dev, c.device);
    EXPECT_EQ(fn, c.function);
  } else {
    EXPECT_EQ(bus, 0xAA);
    EXPECT_EQ(dev, 0xBB);
    EXPECT_EQ(fn, 0xCC);
  }
}

// Numbers wider than a byte keep their low eight bits while they fit in 32 bits (300 gives 300 -
// 256 = 44) and read 0xFF above that. The text must end right after the third number. The minus in
// "-3" counts as text before the number, so the bus reads 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, LocationParsing,
    testing::Values(LocationCase{L"PCI bus 3, device 0, function 0", 0, 3, 0, 0},
                    LocationCase{L"PCI bus 2, device 31, function 7", 0, 2, 31, 7},
                    LocationCase{L"PCI bus 300, device 0, function 1", 0, 44, 0, 1},
                    LocationCase{L"b0000000000007/d2/f1", 0, 7, 2, 1},
                    LocationCase{L"bus 99999999999999999999, device 1, function 2", 0, 0xFF, 1, 2},
                    // Beyond 32 bits Windows' C runtime gives 0xFFFFFFFF, not the number's low bits.
                    LocationCase{L"PCI bus 4294967299, device 0, function 0", 0, 0xFF, 0, 0},
                    LocationCase{L"PCI bus 3, device 0, function 0.", -1, 0, 0, 0},
                    LocationCase{L"PCI bus 3, device 0, function 0 ", -1, 0, 0, 0},
                    LocationCase{L"3 PCI bus, device 0, function 0", -1, 0, 0, 0},
                    LocationCase{L"PCI bus 3, device 0, function 0, slot 4", -1, 0, 0, 0},
                    LocationCase{L"PCI bus 3, device 0", -1, 0, 0, 0},
                    LocationCase{L"PCI bus 3 device 0 function", -1, 0, 0, 0},
                    LocationCase{L"", -1, 0, 0, 0},
                    LocationCase{L"PCI bus -3, device 0, function 0", 0, 3, 0, 0}),
    [](const testing::TestParamInfo<LocationCase>& info) {
      // Each case's name comes from its text, with "_refused" added where the parse must fail.
      return qztest::caseName(info.param.text) + (info.param.result == 0 ? "" : "_refused");
    });

// 2040 filler characters plus "1 y 2 z 3" make a 2049-character text. The three numbers are read
// from its end, and one more character after them turns it into a refusal.
TEST(LocationParsing, LongestDriverTextIsReadWithoutTrouble) {
  std::wstring text(2040, L'x');
  text += L"1 y 2 z 3";
  uint8_t bus = 0, dev = 0, fn = 0;
  EXPECT_EQ(parsePciLocation(text, &bus, &dev, &fn), 0);
  EXPECT_EQ(bus, 1);
  EXPECT_EQ(dev, 2);
  EXPECT_EQ(fn, 3);
  text += L"!";
  EXPECT_EQ(parsePciLocation(text, &bus, &dev, &fn), -1);
}

// Device fills the low five bits and function the three above them: {0,31,7} gives 31 + 7*32 =
// 0xFF, and device 0x25 loses its sixth bit to give 0x05.
TEST(LocationParsing, DevfnPacksDeviceLowAndFunctionHigh) {
  EXPECT_EQ((PciLocation{2, 0, 1}.devfn()), 0x20);
  EXPECT_EQ((PciLocation{0, 31, 7}.devfn()), 0xFF);
  EXPECT_EQ((PciLocation{0, 0x25, 0}.devfn()), 0x05);
}

// The device manager hands out bus | devfn << 8; Fuseforge's list reads it back.
TEST(LocationParsing, BusDevFnReadsBackWhatItPacked) {
  for (const PciLocation& location : {PciLocation{0, 0, 0}, PciLocation{3, 31, 7}, PciLocation{255, 1, 2}}) {
    const PciLocation back = PciLocation::fromBusDevFn(location.busDevFn());
    EXPECT_EQ(back.bus, location.bus);
    EXPECT_EQ(back.device, location.device);
    EXPECT_EQ(back.function, location.function);
  }
  // Device 31 and function 7 pack to devfn 0xFF, which is shifted above bus 3: 0xFF00 | 0x03.
  EXPECT_EQ((PciLocation{3, 31, 7}.busDevFn()), 0xFF03);
}

} // namespace
