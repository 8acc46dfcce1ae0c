// `qzsim wire` itself: what it builds, what it keeps quiet, and how it goes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "WireFixture.h"

namespace {

using qztest::runCommand;

// Runs commands for the tests below and hands back their output; a nonzero exit status is recorded
// as a non-fatal failure, so a test still checks whatever text came back.
class WireToolTest : public qztest::WireFixture {
protected:
  // `ip -n` points each command at the wire's namespace.
  std::string ip(const std::string& arguments) {
    std::string out;
    EXPECT_EQ(0, runCommand("ip -n " + netns() + " " + arguments, out, true)) << out;
    return out;
  }
  std::string simOutput(const std::string& arguments) {
    std::string out;
    EXPECT_EQ(0, runCommand(qzsim(arguments), out, true)) << out;
    return out;
  }
};

TEST_F(WireToolTest, ControllerEndCarriesTheControllersAddressAndName) {
  const std::string link = ip("link show kora0");
  // The newline after the alias here, and the space after the address below, make each search
  // match the whole value, not one that merely begins with the expected text.
  EXPECT_NE(std::string::npos, link.find("alias " + controllerName + "\n")) << link;
  qzsim::StateStore store{qzsim::SimRoot(root.path())};
  auto session = store.open();
  qzsim::ControllerState state;
  ASSERT_TRUE(session.load(0, state));
  const auto mac = state.efuse.macAddress();
  // Six two-digit fields and five colons take 17 characters, plus the terminating NUL: 18.
  char text[18];
  std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  EXPECT_NE(std::string::npos, link.find(std::string("link/ether ") + text + " ")) << link;
}

TEST_F(WireToolTest, TheWireHasNoAddressNoRouteAndNoIpv6) {
  const std::string addresses = ip("addr show");
  // "inet" also matches "inet6", so this one search rules out both IPv4 and IPv6 addresses.
  EXPECT_EQ(std::string::npos, addresses.find("inet")) << addresses;
  EXPECT_EQ("", ip("route show"));
  EXPECT_EQ("", ip("-6 route show"));
  // An interface enslaved to a bridge would show "master" in its link line.
  EXPECT_EQ(std::string::npos, ip("link show").find("master")) << "no bridge";
  std::string out;
  // cat prints the two files in the order given, so two lines of 1 mean IPv6 is off on both ends.
  ASSERT_EQ(0, runCommand("ip netns exec " + netns() + " cat /proc/sys/net/ipv6/conf/kora0/disable_ipv6 "
                          "/proc/sys/net/ipv6/conf/kora0-far/disable_ipv6",
                          out, true));
  EXPECT_EQ("1\n1\n", out);
}

TEST_F(WireToolTest, UpAgainKeepsTheWireAndRestoresPlainReflection) {
  // The three impairments are set first so that the second `wire up` has something to reset; its
  // output must be the namespace name the fixture already holds.
  sim("wire corrupt --offset 30");
  sim("wire drop 3");
  sim("wire foreign 2");
  EXPECT_EQ(netns() + "\n", simOutput("wire up"));
  const std::string status = simOutput("wire status");
  // Each expected line is searched for on its own, so the order of the status lines does not
  // matter.
  for (const char* line : {"wire: up\n", "mode: reflect\n", "drop next: 0\n", "foreign per frame: 0\n",
                           "corrupt offset: last byte\n"}) {
    EXPECT_NE(std::string::npos, status.find(line)) << line << status;
  }
}

TEST_F(WireToolTest, DownRemovesTheNamespaceAndMayRunTwice) {
  sim("wire down");
  struct stat info{};
  // A failing stat means /run/netns no longer holds the namespace's name; the second down must
  // then still exit 0, as sim asserts.
  EXPECT_NE(0, ::stat(("/run/netns/" + netns()).c_str(), &info));
  sim("wire down");
  EXPECT_EQ("wire: down\n", simOutput("wire status"));
  std::string out;
  EXPECT_EQ(1, runCommand(qzsim("wire open"), out, true)) << out;
  EXPECT_NE(std::string::npos, out.find("no wire is up")) << out;
}

TEST_F(WireToolTest, AWireWhoseStateRootIsGoneTakesItselfDown) {
  std::error_code ec;
  std::filesystem::remove_all(root.path(), ec);
  struct stat info{};
  // The reflector looks for its control file whenever the wire is idle for a moment.
  for (int i = 0; i < 100 && ::stat(("/run/netns/" + netns()).c_str(), &info) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(0, ::stat(("/run/netns/" + netns()).c_str(), &info));
  wire.wentDown();
}

TEST(WireToolInputTest, BadInputIsRefusedWithExitStatusTwo) {
  qztest::TempSimRoot root;
  // A plain test without the fixture: it needs no wire, only a state root of its own.
  const std::string qzsim = std::string(QZ_BIN_DIR) + "/qzsim ";
  // Each list is malformed: no subcommand, an unknown one, a missing, non-numeric or negative
  // count, a missing or oversized offset, and --netns without its value.
  for (const char* arguments : {"wire", "wire sideways", "wire drop", "wire drop many", "wire foreign -1",
                                "wire corrupt --offset", "wire corrupt --offset 70000", "wire up --netns"}) {
    std::string out;
    EXPECT_EQ(2, runCommand(qzsim + arguments, out, true)) << arguments << ": " << out;
  }
}

} // namespace
