// qzsim's PHY keys: the cable, the link delay and the PHY write log, with the
// test mode and the writes shown for people.
#include <gtest/gtest.h>

#include <string>

#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

namespace code = qzsim::code;

// Runs qzsim and returns its output. An exit status other than expectedStatus is recorded as a
// failure, but the run goes on.
std::string run(const std::string& args, int expectedStatus = 0) {
  std::string out;
  EXPECT_EQ(qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim " + args, out, true), expectedStatus)
      << "qzsim " << args << "\n" << out;
  return out;
}

// Reads GMAC register 0x1004 through a driver request. If the read fails, the expectation fails
// and 0xDEAD comes back, so no later comparison can pass by chance.
uint32_t macLink() {
  uint32_t value = 0xDEAD;
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1004, value));
  return value;
}

TEST(QzsimPhy, CableAndLinkDelayDecideTheLink) {
  qztest::TempSimRoot root;
  // The link delay is set before the cable, so the cable change waits the full 5000 ms before the
  // link comes up.
  run("set 0 link-delay 5000");
  run("set 0 cable partner 100");
  EXPECT_EQ(macLink(), 0u) << "the link drops when the cable changes";
  // The clock is moved forward by exactly the link delay, which is enough for the link to come up
  // again.
  run("clock advance 5000");
  EXPECT_EQ(macLink(), 0x0Fu);
  EXPECT_NE(run("show 0").find("Cable:           partner (partner up to 100 Mb/s), link delay 5000 ms"),
            std::string::npos);

  // Between cable types the link is taken down and waited out again, so each value read below
  // comes from the new cable alone.
  run("set 0 cable none");
  run("clock advance 5000");
  EXPECT_EQ(macLink(), 0u);
  run("set 0 cable loopback");
  run("clock advance 5000");
  EXPECT_EQ(macLink(), 0x17u) << "a plug answers our own advertisement";
  run("set 0 cable partner");
  run("clock advance 5000");
  EXPECT_EQ(macLink(), 0x17u) << "a partner without a speed goes up to 1000 Mb/s";
}

TEST(QzsimPhy, ShowsTheTestModeAndTheWritesUntilCleared) {
  qztest::TempSimRoot root;
  // The log is cleared first so that the listing holds only the writes that follow. They are shown
  // as register=value in hex.
  run("set 0 phy-log clear");
  run("set 0 phy.0x10 0x0002");
  run("set 0 phy.0x00 0xA100");
  std::string show = run("show 0");
  EXPECT_NE(show.find("PHY test mode: 100M\nPHY writes (oldest first):\n  10=0002 00=A100\n"), std::string::npos)
      << show;
  EXPECT_NE(run("show 0 --json").find("\"writes\": [\n"), std::string::npos);

  // Clearing the log and writing only register 0 returns the test mode to none and leaves one
  // entry in the listing.
  run("set 0 phy-log clear");
  run("set 0 phy.0x00 0x1140");
  show = run("show 0");
  EXPECT_NE(show.find("PHY test mode: none\nPHY writes (oldest first):\n  00=1140\n"), std::string::npos) << show;
}

TEST(QzsimPhy, BadValuesAreRefusedAndChangeNothing) {
  qztest::TempSimRoot root;
  // A JSON snapshot of the state. After every refused command the dump must match it byte for
  // byte.
  const std::string before = run("show 0 --json");
  for (const char* args : {"set 0 cable", "set 0 cable partner 2500", "set 0 cable loopback 100",
                           "set 0 cable plug", "set 0 link-delay soon", "set 0 link-delay 3600001",
                           "set 0 phy-log empty"}) {
    const std::string out = run(args, 2);
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // "qzsim: ".
    EXPECT_EQ(out.rfind("qzsim: ", 0), 0u) << args << "\n" << out;
  }
  EXPECT_EQ(run("show 0 --json"), before);
}

}  // namespace
