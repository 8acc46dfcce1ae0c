// The random side of the eFuse chaos run: which command comes next, with
// which values and files, and which driver fault goes with it. One random
// engine draws everything, so that a seed gives the same run again.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ControllerView.h"

namespace qzbench {

enum class Op { Mac, Ssid, LedApply, LedSimulate, BadInput };
constexpr int OP_COUNT = 5;
const char* opName(Op op);

using LedValues = std::array<uint16_t, 20>;

// One command of a run, as a user would type it (tools by name).
struct Planned {
  Op op = Op::Mac;
  std::vector<std::string> args;  // Fuseforge's arguments
  std::string mac;                // Op::Mac: what is asked
  std::string subsystem;          // Op::Ssid: "device 0x...., vendor 0x...."
  LedValues led{};                // Op::LedApply, Op::LedSimulate
  std::string note;               // bad input: what is bad
  std::string draw;               // the kind of input drawn, when it is one of the rarer ones
};

class ChaosPlanner {
public:
  ChaosPlanner(unsigned seed, std::filesystem::path files, double faultShare);

  unsigned uniform(unsigned low, unsigned high);
  bool chance(double share);
  double real(double low, double high);

  // The next command for controller target, whose state is current. While
  // LED burns are held back none is planned; ledBurn asks for one, only for
  // a command of that kind (a MAC or subsystem-ID burn).
  Planned plan(int target, const ControllerView& current, bool ledBurn, bool ledHeld,
               std::optional<Op> only = std::nullopt);
  // Now and then, `qzsim efuse` arguments that burn a MAC or subsystem-ID
  // item above a free one on the controller, and the burn to try next.
  std::optional<std::pair<std::vector<std::string>, Op>> freeItemBelowUsed(int target, const ControllerView& current);
  // A fault on a request the planned command may make, on its Kth such call.
  std::optional<std::vector<std::string>> fault(int target, Op op);

private:
  std::string randomMac();
  LedValues randomLed();
  std::filesystem::path writeFile(const std::string& name, const std::string& bytes);
  // corruptKey: that value holds a NUL byte; repeatedKey: that key is given
  // again further down, with another value.
  std::filesystem::path ledFile(const LedValues& values, int corruptKey = -1, int repeatedKey = -1);
  // All zero but one value, which has a single bit set.
  LedValues nearZeroLed();
  // Input that names no controller or no value: nothing may be burned anywhere.
  void planBadInput(int target, Planned& planned, bool ledHeld);
  // Lines that ask for two burns, or give -mac or -ssid a value that is
  // empty or starts with a dash.
  void planLineBadInput(const std::string& index, Planned& planned, bool ledHeld);
  // A burn beside a command that shows (-mac or -ssid without a value) or
  // does something else (-ledexp, -ledsim, -efuse, -listdev, -restart).
  void planBurnBesideCommand(const std::string& index, const std::string& ssid, Planned& planned, bool ledHeld);

  std::mt19937 m_random;
  std::filesystem::path m_files;
  double m_faultShare;
  int m_fileNumber = 0;
};

} // namespace qzbench
