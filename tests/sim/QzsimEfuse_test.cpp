// qzsim efuse: a controller whose patch table is already partly used, burned
// by the driver's rules, refused whole when they do not allow it.
#include <gtest/gtest.h>

#include <string>

#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

// Runs the built qzsim binary with these arguments and returns its captured output. The check is
// EXPECT, not ASSERT, so a wrong exit status is recorded but the caller still gets the text to
// search.
std::string qzsim(const std::string& args, int expectedStatus = 0) {
  std::string out;
  EXPECT_EQ(qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim " + args, out, true), expectedStatus)
      << "qzsim " << args << "\n" << out;
  return out;
}

// The three presets are burned one after another, so each takes the lowest items still free after
// the ones before it. "used" takes 5 items, and after all three, 11 of the 39 are used, which
// leaves 39 - 11 = 28 free.
TEST(QzsimEfuse, PresetsBurnIntoTheLowestFreeItems) {
  qztest::TempSimRoot root;
  EXPECT_NE(qzsim("efuse 0 preset used").find("controller 0: preset used burned; patch items 5 used, 34 free"),
            std::string::npos);
  qzsim("efuse 0 preset solution");
  qzsim("efuse 0 preset configured");
  // Reads the saved state of controller 0 back from the private root, so the burned items are
  // checked in the image itself and not only in qzsim's text.
  const EfuseModel efuse = simtest::loadController(0).efuse;
  EXPECT_EQ(efuse.macAddress(), (EfuseModel::Mac{0x02, 0xC4, 0xE7, 0x62, 0x95, 0x20}));
  EXPECT_EQ(efuse.item(2).address, 0x2Cu);
  EXPECT_EQ(efuse.item(4).address, 0x8BCu);
  EXPECT_EQ(efuse.item(5).value, 0x10111u);
  EXPECT_EQ(efuse.item(6).value, 0x111u);
  EXPECT_EQ(efuse.item(10).address, 0x1004u);
  EXPECT_EQ(efuse.freeItemCount(), 39 - 11);

  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("MAC address:     02:C4:E7:62:95:20 (burned)"), std::string::npos) << show;

  // "full" leaves no free item. The next preset is then refused whole with status 1 and no partial
  // burn, because status 1 is how qzsim reports what the rules forbid.
  EXPECT_NE(qzsim("efuse 0 preset full").find("39 used, 0 free"), std::string::npos);
  EXPECT_NE(qzsim("efuse 0 preset solution", 1).find("nothing burned"), std::string::npos);
}

TEST(QzsimEfuse, ItemBurnsFollowTheDriversRules) {
  qztest::TempSimRoot root;
  // Item 7 is burned here so that the refused reburn further down has a used item to hit.
  qzsim("efuse 0 item 7 0x1188 0x111");
  EXPECT_EQ(simtest::loadController(0).efuse.item(7).value, 0x111u);

  // Item 8 comes after item 7, so two items are used. The address prints as 4 hex digits and the
  // value as 8.
  EXPECT_EQ(qzsim("efuse 0 item 8 0x2000 0x5"), "controller 0: item 8 = 0x2000 0x00000005 burned; patch items 2 used, 37 free\n");

  // Snapshot of the whole image. It is compared at the end to show that the no-op burn, the
  // refusal and every bad command changed no byte.
  const auto before = simtest::loadController(0).efuse.bytes();
  // An all-zero address and value set no bit. qzsim still exits 0 but leaves item 6 free, and the
  // count stays at 2 used.
  EXPECT_EQ(qzsim("efuse 0 item 6 0 0"),
            "controller 0: item 6 = 0x0000 0x00000000 sets no bit: nothing burned, item 6 is free; patch items 2 used, 37 free\n");
  EXPECT_NE(qzsim("efuse 0 item 7 0x1188 0x10111", 1).find("refused"), std::string::npos);
  // Each of these is malformed input and must exit 2, not 1. Item indices stop at 38, addresses
  // must fit 16 bits, and a value, a known preset and a known subcommand are all required.
  for (const char* bad : {"efuse 0 item 39 0x1188 1", "efuse 0 item 1 0x10000 1", "efuse 0 item 1 0x1188",
                          "efuse 0 preset nonesuch", "efuse 0 erase", "efuse 5 item 1 2 3"}) {
    qzsim(bad, 2);
  }
  EXPECT_EQ(simtest::loadController(0).efuse.bytes(), before);
}

// The LED area line appears only when it has something to say. A used item 23 is still below the
// area.
TEST(QzsimEfuse, ShowNamesWhatTheLedAreaHolds) {
  qztest::TempSimRoot root;
  std::string show = qzsim("show 0");
  EXPECT_EQ(show.find("LED area"), std::string::npos) << show;
  qzsim("efuse 0 item 23 0x1188 0x111");
  EXPECT_EQ(qzsim("show 0").find("LED area"), std::string::npos);

  // Before LED mode 31 a used item there rules out every LED block.
  qzsim("efuse 0 item 30 0x1188 0x111");
  show = qzsim("show 0");
  EXPECT_NE(show.find("LED area:        items 24-38 hold patch items; no LED block can be burned\n"),
            std::string::npos)
      << show;
  EXPECT_NE(show.find("LED blocks:      0 of 2 burned\n"), std::string::npos) << show;
  EXPECT_NE(show.find("Patch items:     2 used, 37 free\n"), std::string::npos) << show;

  // Byte 0 of the eFuse holds the LED mode. At mode 31, items 24-38 stop counting as patch items,
  // so the count covers items 0-23 only: item 23 is used and 23 are free, and item 30 is no longer
  // listed.
  qzsim("set 0 efuse.0 31");
  show = qzsim("show 0");
  EXPECT_NE(show.find("LED area:        items 24-38 (LED mode 31: LED blocks, not patch items)\n"), std::string::npos)
      << show;
  EXPECT_NE(show.find("Patch items:     1 used, 23 free (items 0-23)\n"), std::string::npos) << show;
  EXPECT_EQ(show.find("item 30:"), std::string::npos) << show;
  // Under mode 31 a patch item inside the LED area is refused with status 1, and the message names
  // the LED area.
  EXPECT_NE(qzsim("efuse 0 item 31 0x1004 0x16", 1).find("LED area"), std::string::npos);
}

} // namespace
