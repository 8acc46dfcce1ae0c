// Loopwarden's modes: the word on the command line, read once into what the
// run needs, and the sub-tests each mode runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace loopwarden {

class KoraDeviceWin;

enum class ModeKind {
  Auto,   // the three cable speeds in turn
  Fixed,  // one cable speed
  Test,   // the speed the link has, without the cable preparation
  Phy,    // the PHY's internal loopback
};

struct TestMode {
  ModeKind kind;
  // Mbit/s of a fixed mode and of the PHY loopback; 0 where each sub-test
  // finds its own.
  int speed;
  const char* word;

  int subTestCount() const { return kind == ModeKind::Auto ? 3 : 1; }
};

// One sub-test: the speed in Mbit/s, whether the cable preparation and
// cleanup go around it, and the test selector.
struct SubTest {
  int speed;
  bool phySetup;
  uint32_t selector;
};

// The mode a word names, compared whole and case-sensitively; none for any
// other word.
std::optional<TestMode> parseTestMode(const std::wstring& word);

// The sub-test at `index` of an iteration; "test" reads the link's speed now.
SubTest subTestFor(const TestMode& mode, int index, KoraDeviceWin* device);

} // namespace loopwarden
