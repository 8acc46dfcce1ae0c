// A long randomised run of Fuseforge burns on two virtual controllers: MAC
// addresses, subsystem IDs, LED configurations and LED simulations, with bad
// input now and then, driver faults injected (`qzsim fault`) and Fuseforge
// killed (SIGKILL) at random moments of its run. After every command it reads
// both controllers back (`qzsim show`) and checks that
// - no eFuse bit was cleared,
// - a burn reported done (exit status 0) reads back,
// - a burn changed no other value (MAC address, subsystem IDs, the LED block
//   in force, the LED registers in force, the used patch items), and left its
//   own value either as it was or as asked, never a third value,
// - bad input burned nothing anywhere,
// - the other controller did not change at all.
// It prints its figures and, for every violation, the commands that lead to
// it from a fresh root; each run of commands since a fresh root is kept as a
// script in the log folder.
//
//   efuse_chaos_run [--iterations N] [--seed S] [--kill-share P] [--fault-share P] [--log DIR]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ControllerView.h"

namespace fs = std::filesystem;
using qzbench::ChildResult;
using qzbench::ControllerView;

namespace {

enum class Op { Mac, Ssid, LedApply, LedSimulate, BadInput };
const char* const OP_NAMES[] = {"MAC burn", "subsystem-ID burn", "LED burn", "LED simulation", "bad input"};
constexpr int OP_COUNT = 5;

using LedValues = std::array<uint16_t, 20>;

struct Options {
  int iterations = 600;
  unsigned seed = std::random_device{}();
  double killShare = 0.25;
  double faultShare = 0.3;
  fs::path log;
};

struct Violation {
  int iteration = 0;
  std::string kind;
  std::string detail;
  std::string script;  // the commands from a fresh root up to and including the one that failed
};

// One command of a run, as a user would type it (tools by name).
struct Planned {
  Op op = Op::Mac;
  std::vector<std::string> args;  // Fuseforge's arguments
  std::string mac;                // Op::Mac: what is asked
  std::string subsystem;          // Op::Ssid: "device 0x...., vendor 0x...."
  LedValues led{};                // Op::LedApply, Op::LedSimulate
  std::string note;               // bad input: what is bad
};

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t'\"\\$`!*?;&|<>()") == std::string::npos) {
    return arg;
  }
  std::string text = "'";
  for (char c : arg) {
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return text + "'";
}

std::string ledText(const LedValues& values) {
  std::string text;
  static const char* const groups[4] = {"S0", "S3", "S5", "Disable"};
  for (int g = 0; g < 4; ++g) {
    text += std::string(g ? " | " : "") + groups[g] + ":";
    for (int r = 0; r < 5; ++r) {
      text += " " + hex(values[static_cast<size_t>(5 * g + r)], 4);
    }
  }
  return text;
}

class ChaosRun {
public:
  explicit ChaosRun(const Options& options)
      : m_options(options), m_random(options.seed), m_files(options.log / "files") {}

  int run() {
    fs::create_directories(m_files);
    std::string pattern = (fs::temp_directory_path() / "qz-chaos-root-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 2;
    }
    m_root = pattern;
    ::setenv("QZ6295_SIM_ROOT", m_root.c_str(), 1);
    std::printf("eFuse chaos run: seed %u, %d iterations, kill share %.2f, fault share %.2f\n", m_options.seed,
                m_options.iterations, m_options.killShare, m_options.faultShare);
    std::printf("state root %s, scripts and files in %s\n\n", m_root.c_str(), m_options.log.c_str());
    std::fflush(stdout);
    freshRoot();
    for (int iteration = 1; iteration <= m_options.iterations; ++iteration) {
      step(iteration);
      if (iteration % 50 == 0) {
        std::printf("... %d iterations, %zu violations\n", iteration, m_violations.size());
        std::fflush(stdout);
      }
    }
    report();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    return m_violations.empty() ? 0 : 1;
  }

private:
  // ---- the state root ----

  void freshRoot() {
    saveScript();
    ++m_epochs;
    m_script = "# fresh state root: export QZ6295_SIM_ROOT=$(mktemp -d)\nqzsim init --controllers 2 --force\n";
    m_sinceFresh = 0;
    m_ledHeldFor = chance(0.5) ? static_cast<int>(uniform(30, 70)) : 0;
    const ChildResult init = qzsim({"init", "--controllers", "2", "--force"});
    std::error_code ignored;
    fs::remove(m_root / "system32" / "drivers" / "qz6295.cfg", ignored);
    if (init.exitCode != 0) {
      std::fprintf(stderr, "qzsim init failed: %s\n", init.output.c_str());
      std::exit(2);
    }
  }

  void saveScript() {
    if (m_script.empty()) {
      return;
    }
    std::ofstream(m_options.log / ("root-" + std::to_string(m_epochs) + ".sh")) << m_script;
  }

  ChildResult qzsim(const std::vector<std::string>& args, bool logged = false) {
    std::vector<std::string> command{QZ_QZSIM};
    command.insert(command.end(), args.begin(), args.end());
    if (logged) {
      m_script += "qzsim";
      for (const std::string& arg : args) {
        m_script += " " + quoted(arg);
      }
      m_script += "\n";
    }
    return qzbench::runChild(command, std::chrono::microseconds(-1));
  }

  ControllerView show(int id) { return ControllerView::parse(qzsim({"show", std::to_string(id)}).output); }

  // ---- random values and commands ----

  unsigned uniform(unsigned low, unsigned high) { return std::uniform_int_distribution<unsigned>(low, high)(m_random); }
  bool chance(double share) { return std::uniform_real_distribution<double>(0, 1)(m_random) < share; }

  std::string randomMac() {
    std::string mac = hex((uniform(0, 255) & 0xFC) | 0x02, 2);
    for (int i = 0; i < 5; ++i) {
      mac += ":" + hex(uniform(0, 255), 2);
    }
    return mac;
  }

  LedValues randomLed() {
    LedValues values{};
    for (uint16_t& value : values) {
      value = static_cast<uint16_t>(uniform(0, 0xFFFF));
    }
    return values;
  }

  fs::path writeFile(const std::string& name, const std::string& bytes) {
    // A folder of its own for each file: an LED simulation keeps the file's
    // name, and the driver reads qz6295.cfg only.
    const fs::path folder = m_files / std::to_string(m_fileNumber++);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path ledFile(const LedValues& values, int corruptKey = -1) {
    static const char* const groups[4] = {"S0", "S3", "S5", "Disable"};
    std::string text = "[LED]\n";
    for (int g = 0; g < 4; ++g) {
      for (int r = 0; r < 5; ++r) {
        const int key = 5 * g + r;
        text += std::string(groups[g]) + "-A00" + static_cast<char>('B' + r) + "=0x" +
                hex(values[static_cast<size_t>(key)], 4);
        if (key == corruptKey) {
          text += std::string("\0", 1) + "01";
        }
        text += "\n";
      }
    }
    return writeFile("qz6295.cfg", text);
  }

  Planned plan(int target, const ControllerView& current, bool ledBurn) {
    Planned planned;
    // While LED burns are held back, MAC addresses and subsystem IDs fill the
    // patch items, the LED area's among them, before the first LED burn.
    const bool ledHeld = m_sinceFresh < m_ledHeldFor;
    unsigned pick = uniform(0, 99);
    if (ledHeld && pick >= 54 && pick < 70) {
      pick = uniform(0, 53);
    }
    if (ledBurn) {
      pick = 54;
    }
    const std::string index = std::to_string(target);
    if (pick < 32) {
      planned.op = Op::Mac;
      planned.mac = chance(0.1) ? current.mac : randomMac();
      planned.args = {"-index", index, "-mac", planned.mac};
    } else if (pick < 54) {
      planned.op = Op::Ssid;
      const unsigned device = uniform(1, 0xFFFF);
      const unsigned vendor = uniform(1, 0xFFFF);
      planned.subsystem = "device 0x" + hex(device, 4) + ", vendor 0x" + hex(vendor, 4);
      const std::string id = "0x" + hex(device, 4) + hex(vendor, 4);
      if (chance(0.3)) {
        planned.args = {"-index", index, "-ssid", "-file",
                        writeFile("ssid.cfg", "[eFuse]\nSubsystemID=" + id + "\n").string()};
      } else {
        planned.args = {"-index", index, "-ssid", id};
      }
    } else if (pick < 70) {
      planned.op = Op::LedApply;
      planned.led = randomLed();
      planned.args = {"-index", index, "-ledapp", "-confirm", "-file", ledFile(planned.led).string()};
      // Fuseforge burns the file's S0, S3 and S5 groups, and S0's values for Disable.
      std::copy_n(planned.led.begin(), 5, planned.led.begin() + 15);
    } else if (pick < 88) {
      planned.op = Op::LedSimulate;
      planned.led = randomLed();
      planned.args = {"-index", index, "-ledsim", "-file", ledFile(planned.led).string()};
    } else {
      planned.op = Op::BadInput;
      planBadInput(target, planned, ledHeld);
    }
    return planned;
  }

  // Input that names no controller or no value: nothing may be burned anywhere.
  void planBadInput(int target, Planned& planned, bool ledHeld) {
    const std::string index = std::to_string(target);
    static const char* const BAD_INDEXES[] = {"-1", "", "abc", "0x1", "1abc", "1.9", "1e1", "-4294967295"};
    switch (uniform(0, ledHeld ? 2 : 3)) {
    case 0: {
      const std::string bad = BAD_INDEXES[uniform(0, 7)];
      planned.args = {"-index", bad, "-mac", randomMac()};
      planned.note = "index text '" + bad + "'";
      break;
    }
    case 1: {
      const std::string mac = randomMac() + (chance(0.5) ? ":" + hex(uniform(0, 255), 2) : ":");
      planned.args = {"-index", index, "-mac", mac};
      planned.note = "MAC text with more than six fields";
      break;
    }
    case 2:
      planned.args = {"-index", index, "-ssid", "-file",
                      writeFile("ssid-nul.cfg", std::string("[eFuse]\nSubsystemID=0x98062\0" "66\n", 30)).string()};
      planned.note = "subsystem ID value holding a NUL byte";
      break;
    default:
      planned.args = {"-index", index, "-ledapp", "-confirm", "-file",
                      ledFile(randomLed(), static_cast<int>(uniform(0, 19))).string()};
      planned.note = "LED value holding a NUL byte";
      break;
    }
  }

  // A fault on a request the planned command may make, on its Kth such call.
  std::optional<std::vector<std::string>> plannedFault(int target, Op op) {
    static const std::map<Op, std::vector<std::string>> KINDS = {
        {Op::Mac, {"READ_MAC_ADDRESS", "WRITE_MAC_ADDRESS", "READ_EFUSE_PATCH", "READ_EFUSE_PATCH_ALT", "READ_EFUSE_BYTE"}},
        {Op::Ssid, {"READ_PCI_INFO", "WRITE_PCI_INFO", "WRITE_PCI_INFO_EX", "READ_EFUSE_PATCH_ALT", "READ_EFUSE_BYTE"}},
        {Op::LedApply, {"WRITE_LED_MODE", "WRITE_LED_CONFIG", "READ_EFUSE_BYTE", "READ_EFUSE_PATCH", "READ_EFUSE_PATCH_ALT"}},
        {Op::LedSimulate, {"disable", "enable"}},
        {Op::BadInput, {"WRITE_MAC_ADDRESS", "WRITE_PCI_INFO", "WRITE_LED_CONFIG"}},
    };
    if (!chance(m_options.faultShare)) {
      return std::nullopt;
    }
    const std::vector<std::string>& kinds = KINDS.at(op);
    const std::string kind = kinds[uniform(0, static_cast<unsigned>(kinds.size() - 1))];
    // A restart disables and enables once: only the first call can fail.
    const unsigned nth = kind == "disable" || kind == "enable" ? 1 : uniform(1, 3);
    return std::vector<std::string>{"fault", std::to_string(target), kind, "--nth", std::to_string(nth)};
  }

  // How long the kind of command usually runs, for a kill within it.
  double typicalSeconds(Op op) const {
    const std::vector<double>& seen = m_durations[static_cast<int>(op)];
    if (seen.size() < 3) {
      return op == Op::LedSimulate ? 1.2 : 0.2;
    }
    std::vector<double> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

  // ---- one iteration ----

  // A controller whose patch items have just reached the LED area (item 24
  // used, the next ones blank) while its LED mode is not 31: the edge where
  // an LED burn would land over patch items.
  static bool atLedAreaEdge(const ControllerView& view) {
    return view.ledMode != 31 && view.itemUsed(24) && !view.itemUsed(25);
  }

  void step(int iteration) {
    ControllerView before[2] = {show(0), show(1)};
    if (!before[0].valid || !before[1].valid) {
      violation(iteration, "state root unusable", "qzsim show failed before the command:\n" + before[0].text + before[1].text);
      freshRoot();
      return;
    }
    int target = static_cast<int>(uniform(0, 1));
    // At that edge an LED burn is tried more often than chance would.
    const bool edge = atLedAreaEdge(before[target]) || atLedAreaEdge(before[1 - target]);
    if (edge && !atLedAreaEdge(before[target])) {
      target = 1 - target;
    }
    const int other = 1 - target;
    const Planned planned = plan(target, before[target], edge && chance(0.5));
    if (planned.op == Op::LedApply && atLedAreaEdge(before[target])) {
      ++m_edgeLedBurns;
    }
    ++m_attempted[static_cast<int>(planned.op)];
    const std::optional<std::vector<std::string>> fault = plannedFault(target, planned.op);
    if (fault) {
      qzsim(*fault, true);
      ++m_faults;
    }
    std::optional<double> killAt;
    if (chance(m_options.killShare)) {
      killAt = std::uniform_real_distribution<double>(0, typicalSeconds(planned.op))(m_random);
    }
    std::vector<std::string> command{QZ_FUSEFORGE};
    command.insert(command.end(), planned.args.begin(), planned.args.end());
    const ChildResult result = qzbench::runChild(
        command, std::chrono::microseconds(killAt ? static_cast<long>(*killAt * 1e6) : -1L));
    std::string line = "fuseforge";
    for (const std::string& arg : planned.args) {
      line += " " + quoted(arg);
    }
    if (result.killed) {
      ++m_kills;
      char when[64];
      std::snprintf(when, sizeof when, "# killed (SIGKILL) %.0f ms after its start: ", *killAt * 1e3);
      m_script += when + line + "\n";
    } else {
      m_script += line + "   # exit " + std::to_string(result.exitCode) + "\n";
      m_durations[static_cast<int>(planned.op)].push_back(result.seconds);
    }
    ++m_sinceFresh;

    ControllerView after[2] = {show(0), show(1)};
    const size_t found = m_violations.size();
    if (!after[0].valid || !after[1].valid) {
      violation(iteration, "state root unusable", "qzsim show failed after the command:\n" + after[0].text + after[1].text);
    } else {
      check(iteration, planned, result, target, before, after);
      if (planned.op != Op::BadInput && settled(before[other].text) != settled(after[other].text)) {
        violation(iteration, "other controller changed", "controller " + std::to_string(other) + " changed:\n" +
                                                              difference(before[other].text, after[other].text));
      }
    }
    if (m_violations.size() != found) {
      for (size_t i = found; i < m_violations.size(); ++i) {
        m_violations[i].detail += "\nFuseforge said (exit " + std::to_string(result.exitCode) +
                                  (result.killed ? ", killed" : "") + "):\n" + tail(result.output);
      }
    }
    countStrayFiles();
    recover(target, fault.has_value(), after[target]);
    if (m_sinceFresh >= 100 || after[0].freeItems < 3 || after[1].freeItems < 3) {
      freshRoot();
    }
  }

  void recover(int target, bool faulted, const ControllerView& after) {
    if (faulted) {
      qzsim({"fault", "clear", std::to_string(target)}, true);
    }
    if (after.valid && !after.enabled) {
      qzsim({"set", std::to_string(target), "enabled", "on"}, true);
    }
  }

  // Temporary files of interrupted writes left in the state root.
  void countStrayFiles() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_root / "controllers", ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.empty() && name[0] == '.' && m_stray.insert(entry.path().string()).second) {
        ++m_strayFiles;
      }
    }
  }

  // ---- the checks ----

  void check(int iteration, const Planned& planned, const ChildResult& result, int target, const ControllerView before[2],
             const ControllerView after[2]) {
    for (int id = 0; id < 2; ++id) {
      for (size_t i = 0; i < 256; ++i) {
        if ((before[id].efuse[i] & ~after[id].efuse[i]) != 0) {
          violation(iteration, "eFuse bit cleared",
                    "controller " + std::to_string(id) + " byte 0x" + hex(static_cast<unsigned>(i), 2) + ": " +
                        hex(before[id].efuse[i], 2) + " -> " + hex(after[id].efuse[i], 2));
        }
      }
    }
    if (planned.op == Op::BadInput) {
      checkBadInput(iteration, planned, result, before, after);
      return;
    }
    const ControllerView& was = before[target];
    const ControllerView& now = after[target];
    const bool done = !result.killed && !result.hung && result.exitCode == 0;
    if (result.hung) {
      violation(iteration, "Fuseforge hung", "ran past the time limit");
    }
    if (done) {
      ++m_reportedDone;
    }
    // What the command asked for, and whether it reads back.
    bool readsBack = true;
    switch (planned.op) {
    case Op::Mac:
      readsBack = now.mac == planned.mac;
      valueKept(iteration, "MAC address", was.mac, now.mac, planned.mac);
      break;
    case Op::Ssid:
      readsBack = now.subsystem == planned.subsystem;
      valueKept(iteration, "subsystem IDs", was.subsystem, now.subsystem, planned.subsystem);
      break;
    case Op::LedApply:
      readsBack = now.blockInForce() == std::optional<LedValues>(planned.led);
      if (now.blockInForce() != was.blockInForce() && !readsBack) {
        violation(iteration, "value neither kept nor as asked",
                  "LED block in force: " + blockText(was) + " -> " + blockText(now) + ", asked " + ledText(planned.led));
      }
      break;
    case Op::LedSimulate:
      readsBack = now.ledInForce == planned.led && now.enabled && now.driverStart > was.driverStart;
      if (now.efuse != was.efuse) {
        violation(iteration, "LED simulation burned", "the eFuse changed:\n" + difference(was.text, now.text));
      }
      break;
    case Op::BadInput:
      break;
    }
    if (done && readsBack) {
      ++m_verified;
    } else if (done) {
      std::string detail = std::string(OP_NAMES[static_cast<int>(planned.op)]) + " reported done; reads back:\n" +
                           difference(was.text, now.text);
      if (planned.op == Op::LedSimulate) {
        detail += "\nasked " + ledText(planned.led) + "\nin force " + ledText(now.ledInForce) +
                  "\ndriver start " + std::to_string(was.driverStart) + " -> " + std::to_string(now.driverStart);
      }
      violation(iteration, "reported done, does not read back", detail);
    }
    othersKept(iteration, planned.op, was, now);
  }

  void valueKept(int iteration, const std::string& what, const std::string& was, const std::string& now,
                 const std::string& asked) {
    if (now != was && now != asked) {
      violation(iteration, "value neither kept nor as asked", what + ": " + was + " -> " + now + ", asked " + asked);
    }
  }

  // A burn of one value changes no other.
  void othersKept(int iteration, Op op, const ControllerView& was, const ControllerView& now) {
    const auto changed = [&](const std::string& what, const std::string& from, const std::string& to) {
      violation(iteration, "burn changed another value", what + ": " + from + " -> " + to);
    };
    if (op != Op::Mac && now.mac != was.mac) {
      changed("MAC address", was.mac, now.mac);
    }
    if (op != Op::Ssid && now.subsystem != was.subsystem) {
      changed("subsystem IDs", was.subsystem, now.subsystem);
    }
    if (op != Op::LedApply && now.blockInForce() != was.blockInForce()) {
      changed("LED block in force", blockText(was), blockText(now));
    }
    if ((op == Op::Mac || op == Op::Ssid) && now.ledInForce != was.ledInForce) {
      changed("LED registers in force", ledText(was.ledInForce), ledText(now.ledInForce));
    }
    if ((now.efuse[7] & 0x04) != (was.efuse[7] & 0x04)) {
      changed("Wake-on-LAN", std::to_string(was.efuse[7] >> 2 & 1), std::to_string(now.efuse[7] >> 2 & 1));
    }
    // Used patch items stay as they were, but for the LED area while the
    // mode is 31 (there they are LED blocks).
    const int items = was.ledMode == 31 || now.ledMode == 31 ? 24 : 39;
    for (int n = 0; n < items; ++n) {
      if (was.itemUsed(n) && was.item(n) != now.item(n)) {
        changed("patch item " + std::to_string(n), itemText(was, n), itemText(now, n));
      }
    }
    if (was.ledMode != 31 && now.ledMode == 31) {
      for (int n = 24; n < 39; ++n) {
        if (was.itemUsed(n)) {
          violation(iteration, "LED mode 31 over patch items",
                    "LED mode " + std::to_string(was.ledMode) + " -> 31 while patch item " + std::to_string(n) +
                        " was used (" + itemText(was, n) + ")");
          break;
        }
      }
    }
  }

  void checkBadInput(int iteration, const Planned& planned, const ChildResult& result, const ControllerView before[2],
                     const ControllerView after[2]) {
    if (!result.killed && !result.hung && result.exitCode == 0) {
      violation(iteration, "bad input accepted", planned.note + ": exit status 0");
    }
    for (int id = 0; id < 2; ++id) {
      if (before[id].efuse != after[id].efuse) {
        violation(iteration, "bad input burned", planned.note + ": controller " + std::to_string(id) + " changed:\n" +
                                                     difference(before[id].text, after[id].text));
      }
    }
  }

  static std::string itemText(const ControllerView& view, int n) {
    std::string text;
    for (uint8_t byte : view.item(n)) {
      text += hex(byte, 2);
    }
    return text;
  }

  static std::string blockText(const ControllerView& view) {
    const std::optional<LedValues> block = view.blockInForce();
    return block ? ledText(*block) : std::string("none");
  }

  // What show says but for the link, which comes up by itself once the link
  // delay after a restart has passed on the model's clock.
  static std::string settled(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("GMAC registers (0x1004", 0) != 0 && line.rfind("  Link:", 0) != 0 &&
          line.rfind("  MII: 00=", 0) != 0) {
        kept += line + "\n";
      }
    }
    return kept;
  }

  // The lines of after that are not in before (and the other way round).
  static std::string difference(const std::string& before, const std::string& after) {
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::istringstream as(before);
    std::istringstream bs(after);
    for (std::string line; std::getline(as, line);) {
      a.push_back(line);
    }
    for (std::string line; std::getline(bs, line);) {
      b.push_back(line);
    }
    std::string text;
    for (const std::string& line : a) {
      if (std::find(b.begin(), b.end(), line) == b.end()) {
        text += "  - " + line + "\n";
      }
    }
    for (const std::string& line : b) {
      if (std::find(a.begin(), a.end(), line) == a.end()) {
        text += "  + " + line + "\n";
      }
    }
    return text.empty() ? "  (no line differs)\n" : text;
  }

  static std::string tail(const std::string& output) {
    // The banner is the same every time; what follows it is what matters.
    const size_t banner = output.rfind("****\n");
    std::string text = banner == std::string::npos ? output : output.substr(banner + 5);
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) {
      text.erase(0, 1);
    }
    return text;
  }

  void violation(int iteration, const std::string& kind, const std::string& detail) {
    m_violations.push_back({iteration, kind, detail, m_script});
  }

  // ---- the figures ----

  void report() {
    saveScript();
    int attempted = 0;
    std::printf("\nFigures\n");
    std::printf("  iterations:            %d (%d fresh state roots)\n", m_options.iterations, m_epochs);
    for (int op = 0; op < OP_COUNT; ++op) {
      attempted += m_attempted[op];
      std::printf("  %-22s %d attempted\n", (std::string(OP_NAMES[op]) + ":").c_str(), m_attempted[op]);
    }
    std::printf("  commands attempted:    %d\n", attempted);
    std::printf("  reported done:         %d (exit status 0, not killed; bad input not counted)\n", m_reportedDone);
    std::printf("  verified:              %d (reported done and read back)\n", m_verified);
    std::printf("  LED burns at the edge: %d (LED mode not 31, patch item 24 used, 25 blank)\n", m_edgeLedBurns);
    std::printf("  faults injected:       %d\n", m_faults);
    std::printf("  kills:                 %d (SIGKILL while Fuseforge ran)\n", m_kills);
    std::printf("  stray temporary files: %d (left in controllers/ by killed writers)\n", m_strayFiles);
    std::printf("  violations found:      %zu\n", m_violations.size());
    std::map<std::string, int> byKind;
    for (const Violation& v : m_violations) {
      ++byKind[v.kind];
    }
    for (const auto& [kind, count] : byKind) {
      std::printf("    %-34s %d\n", kind.c_str(), count);
    }
    // Every violation with the command that met it (and the fault then in
    // force); the first of each kind with all the commands from a fresh root.
    std::map<std::string, bool> shown;
    for (const Violation& v : m_violations) {
      std::printf("\n[iteration %d] %s: %s", v.iteration, v.kind.c_str(), v.detail.c_str());
      if (!shown[v.kind]) {
        shown[v.kind] = true;
        std::printf("Reproduce (from a fresh root):\n%s", v.script.c_str());
      } else {
        std::printf("Command:\n%s", lastCommand(v.script).c_str());
      }
    }
  }

  // The script's last Fuseforge line, with the fault line right before it.
  static std::string lastCommand(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    std::string text;
    for (size_t i = lines.size(); i-- > 0;) {
      if (lines[i].find("fuseforge ") != std::string::npos) {
        if (i > 0 && lines[i - 1].rfind("qzsim fault ", 0) == 0 && lines[i - 1].find(" clear") == std::string::npos) {
          text += lines[i - 1] + "\n";
        }
        return text + lines[i] + "\n";
      }
    }
    return text;
  }

  Options m_options;
  std::mt19937 m_random;
  fs::path m_files;
  fs::path m_root;
  int m_fileNumber = 0;
  std::string m_script;
  int m_sinceFresh = 0;
  int m_ledHeldFor = 0;
  int m_edgeLedBurns = 0;
  int m_epochs = 0;
  int m_attempted[OP_COUNT] = {};
  std::vector<double> m_durations[OP_COUNT];
  int m_reportedDone = 0;
  int m_verified = 0;
  int m_faults = 0;
  int m_kills = 0;
  int m_strayFiles = 0;
  std::set<std::string> m_stray;
  std::vector<Violation> m_violations;
};

} // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--iterations") {
      options.iterations = std::atoi(value);
    } else if (option == "--seed") {
      options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (option == "--kill-share") {
      options.killShare = std::atof(value);
    } else if (option == "--fault-share") {
      options.faultShare = std::atof(value);
    } else if (option == "--log") {
      options.log = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (options.log.empty()) {
    options.log = fs::temp_directory_path() / ("efuse-chaos-" + std::to_string(options.seed));
  }
  return ChaosRun(options).run();
}
