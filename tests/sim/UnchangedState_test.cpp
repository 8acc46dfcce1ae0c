// Requests that change nothing leave the controller file alone, yet every
// request still sees the newest state: another process's writes, the model's
// clock moved by another process, and fault counters that must persist.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

// Runs body in a child process; true when it exits with status 0.
bool inChild(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t inodeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::filesystem::path controllerFile(const qztest::TempSimRoot& root) {
  return root.path() / "controllers" / "0.json";
}

TEST(SimUnchangedState, OnlyRequestsThatChangeTheStateReplaceTheFile) {
  struct Case {
    const char* name;
    uint32_t code;
    uint32_t address;
    uint32_t value;
    bool replaces;
  };
  const Case cases[] = {
      {"GMAC read", code::READ_GMAC_REG, 0x1188, 0, false},
      {"PHY read", code::READ_PHY_REG, 0x01, 0, false},
      {"eFuse byte read", code::READ_EFUSE_BYTE, 0x07, 0, false},
      {"MAC address read", code::READ_MAC_ADDRESS, 0, 0, false},
      {"GMAC write of the value it holds", code::WRITE_GMAC_REG, 0x2000, 0, false},
      {"GMAC write of a new value", code::WRITE_GMAC_REG, 0x2000, 0x5A5A, true},
      {"PHY write (logged)", code::WRITE_PHY_REG, 0x04, 0x01E1, true},
  };
  qztest::TempSimRoot root;
  // Sets register 0x2000 to 0 first, so the later write of 0 really stores the value the register
  // already holds.
  ASSERT_TRUE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text and inode are taken again for each case, so each case is judged against the file
    // the previous case left.
    const std::string before = fileText(controllerFile(root));
    const ino_t inode = inodeOf(controllerFile(root));
    SimRequest r = simtest::record();
    r.width = 4;
    r.address = c.address;
    r.value = c.value;
    ASSERT_TRUE(simtest::request(c.code, r));
    // A replacing request must swap in a new file (a new inode) and change its bytes; a request
    // that changes nothing must do neither.
    EXPECT_EQ(inodeOf(controllerFile(root)) != inode, c.replaces);
    EXPECT_EQ(fileText(controllerFile(root)) != before, c.replaces);
  }
}

TEST(SimUnchangedState, AnotherProcessWriteOfTheSameSizeIsSeenByTheNextRequest) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0x10000000));
  // Forty rounds give the reuse of inode, size and time stamp many chances to happen.
  for (uint32_t round = 1; round <= 40; ++round) {
    uint32_t value = 0;
    ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));  // this process now knows the text
    // Two quick replacements: the second may reuse the first file's inode
    // number, size and time stamp; only its content tells them apart.
    const uint32_t newest = 0x10000000 + round;
    // The two values keep the text the same length: 0x1FFFFFFF and 0x10000000 + round (at most
    // 0x10000028) both have eight hex digits. The child gets a copy of newest when it forks.
    ASSERT_TRUE(inChild([&] {
      return simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0x1FFFFFFF) &&
             simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, newest);
    }));
    ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));
    ASSERT_EQ(value, newest) << "round " << round;
  }
}

// Edits by hand go around the store's change count: the file's own marks must
// tell. Each keeps the size and puts the modification time back, after the
// text had been read often enough to be remembered.
TEST(SimUnchangedState, AnEditByHandThatKeepsSizeAndTimeIsSeenByTheNextRequest) {
  using Edit = std::function<void(const std::filesystem::path&, const std::string&)>;
  const std::pair<const char*, Edit> edits[] = {
      {"rewritten in place", [](const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }},
      {"removed and written anew",
       [](const std::filesystem::path& file, const std::string& text) {
         std::filesystem::remove(file);
         std::ofstream(file) << text;
       }},
      {"replaced by a renamed copy",
       [](const std::filesystem::path& file, const std::string& text) {
         const std::filesystem::path copy = file.string() + ".edit";
         std::ofstream(copy) << text;
         std::filesystem::rename(copy, file);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    qztest::TempSimRoot root;
    ASSERT_TRUE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0xAAAA0001));
    const std::filesystem::path file = controllerFile(root);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long past the file times' granularity
    uint32_t value = 0;
    for (int read = 0; read < 3; ++read) {
      ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));
    }
    std::string text = fileText(file);
    // The quoted "0xAAAA0001" is 12 characters, and so is its replacement "0xAAAA0002", so the
    // file keeps its size.
    const size_t at = text.find("\"0xAAAA0001\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "\"0xAAAA0002\"");
    edit(file, text);
    // utimensat takes the access time, then the modification time. Putting back the stat taken
    // after the setup write makes the edited file carry the times the requests saw before the
    // edit.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));
    EXPECT_EQ(value, 0xAAAA0002u);
  }
}

TEST(SimUnchangedState, AFaultOnTheNthCallCountsReadsOfEveryProcess) {
  qztest::TempSimRoot root;
  // The fault matches on both code and address, so only READ_GMAC_REG calls at 0x1188 move its
  // count toward the third.
  Fault fault;
  fault.kind = "request";
  fault.code = code::READ_GMAC_REG;
  fault.address = 0x1188;
  fault.nth = 3;
  // The fault is stored in the controller file, so calls from a forked child count as well.
  simtest::editController(0, [&](ControllerState& s) { s.faults.add(fault); });
  uint32_t value = 0;
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value));
  // The second matching call is made in a child. The parent's next call can fail only if the
  // child's call was counted in the file.
  EXPECT_TRUE(inChild([&] { return simtest::readReg(code::READ_GMAC_REG, 0x1188, value); }));
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value)) << "another address is no matching call";
  EXPECT_FALSE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value)) << "the third matching call fails";
  EXPECT_TRUE(inChild([&] { return simtest::readReg(code::READ_GMAC_REG, 0x1188, value); }));
  // Four matching calls in all: parent, child, parent (failed) and child. The read at 0x2000 adds
  // nothing, and the fourth call succeeds, so the fault fires only on the third.
  EXPECT_EQ(simtest::loadController(0).faults.faults().at(0).calls, 4u);
}

TEST(SimUnchangedState, ChangesDrivenByTheClockAppearWhenAnotherProcessMovesIt) {
  struct Read {
    const char* name;
    uint32_t code, address, mask;
    uint32_t before, after;
  };
  const Read reads[] = {
      {"GMAC link status", code::READ_GMAC_REG, 0x1004, 0xFF, 0x00, 0x17},
      {"PHY status link bit", code::READ_PHY_REG, 0x01, 0x0004, 0x0000, 0x0004},
  };
  qztest::TempSimRoot root;
  // Starting the offset at zero makes the later 61000 a known jump of the model's clock.
  ASSERT_TRUE(StateStore().open().setClockOffset(0));
  // A 60000 ms link delay: the first reads fall well inside it, and the 61000 ms offset set later
  // passes it.
  simtest::editController(0, [](ControllerState& s) { s.phy.setLinkDelayMs(60000); });
  ASSERT_TRUE(simtest::writeReg(code::WRITE_PHY_REG, 0x00, 0x1140));  // restarts the link
  auto readAll = [&](bool after) {
    for (const Read& r : reads) {
      uint32_t value = 0;
      ASSERT_TRUE(simtest::readReg(r.code, r.address, value)) << r.name;
      EXPECT_EQ(value & r.mask, after ? r.after : r.before) << r.name << (after ? " after" : " before");
    }
  };
  readAll(false);
  // Only the child moves the clock, so the parent's next reads must take the new offset from the
  // stored state to see the link up.
  ASSERT_TRUE(inChild([] { return StateStore().open().setClockOffset(61000); }));
  readAll(true);
}

TEST(SimUnchangedState, AFileInAnotherFormIsRewrittenInOursByTheNextRequest) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0xCAFE));
  const std::string ours = fileText(controllerFile(root));
  { std::ofstream(controllerFile(root)) << nlohmann::json::parse(ours).dump() << "\n"; }
  uint32_t value = 0;
  ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));
  EXPECT_EQ(value, 0xCAFEu);
  // The read restored the exact original text, so the same state always gives the same file.
  EXPECT_EQ(fileText(controllerFile(root)), ours);
}

} // namespace
