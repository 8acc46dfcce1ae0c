/*
 * Draws the chaos run's commands from one random engine. plan picks the op and its Fuseforge
 * arguments for a target controller, writes any input file the command needs, and records the
 * values a successful command should leave in force. planBadInput and its two helpers build
 * refused command lines, malformed values and malformed files, each with a note and, for most, a
 * draw label. freeItemBelowUsed and fault draw optional extra argument lists: a patch item burned
 * above a free one, and an injected driver fault. While ledHeld is set, the random draws pick no
 * LED burn.
 */
#include "ChaosPlanner.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "ChaosText.h"

namespace fs = std::filesystem;

namespace qzbench {

// Indexed by the Op's value, so the names must stay in the enum's order: MAC, subsystem ID, LED
// burn, LED simulation, bad input.
const char* opName(Op op) {
  static const char* const NAMES[] = {"MAC burn", "subsystem-ID burn", "LED burn", "LED simulation", "bad input"};
  return NAMES[static_cast<int>(op)];
}

// Every draw below comes from the m_random seeded here; faultShare is the chance that fault
// returns a fault.
ChaosPlanner::ChaosPlanner(unsigned seed, fs::path files, double faultShare)
    : m_random(seed), m_files(std::move(files)), m_faultShare(faultShare) {}

// Both bounds are included: uniform(1, 3) yields 1, 2 or 3.
unsigned ChaosPlanner::uniform(unsigned low, unsigned high) {
  return std::uniform_int_distribution<unsigned>(low, high)(m_random);
}

// real draws from [0, 1), so a share of 0 never hits and a share of 1 always does.
bool ChaosPlanner::chance(double share) { return real(0, 1) < share; }

double ChaosPlanner::real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

std::string ChaosPlanner::randomMac() {
  // The first octet has its two low bits forced to 10, the locally administered unicast form: 0xFF
  // becomes 0xFE and 0x01 becomes 0x02. Five more octets follow, each after a colon.
  std::string mac = hex((uniform(0, 255) & 0xFC) | 0x02, 2);
  for (int i = 0; i < 5; ++i) {
    mac += ":" + hex(uniform(0, 255), 2);
  }
  return mac;
}

LedValues ChaosPlanner::randomLed() {
  LedValues values{};
  // Each value covers the whole 16-bit range, zero included.
  for (uint16_t& value : values) {
    value = static_cast<uint16_t>(uniform(0, 0xFFFF));
  }
  return values;
}

fs::path ChaosPlanner::writeFile(const std::string& name, const std::string& bytes) {
  // A folder of its own for each file: an LED simulation keeps the file's
  // name, and the driver reads qz6295.cfg only.
  const fs::path folder = m_files / std::to_string(m_fileNumber++);
  fs::create_directories(folder);
  const fs::path path = folder / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

fs::path ChaosPlanner::ledFile(const LedValues& values, int corruptKey, int repeatedKey) {
  static const char* const groups[4] = {"S0", "S3", "S5", "Disable"};
  // Key 0 to 19 maps to group key / 5 and letter 'B' + key % 5: key 7 gives S3 and D, so
  // "S3-A00D".
  const auto keyName = [](int key) {
    return std::string(groups[key / 5]) + "-A00" + static_cast<char>('B' + key % 5);
  };
  std::string text = "[LED]\n";
  for (int key = 0; key < 20; ++key) {
    text += keyName(key) + "=0x" + hex(values[static_cast<size_t>(key)], 4);
    // A corrupt key gets a NUL and "01" right after its value, on the same line.
    if (key == corruptKey) {
      text += std::string("\0", 1) + "01";
    }
    text += "\n";
  }
  // The repeated key gets a second line after the 20, its value XORed with 0x0BBB so it always
  // differs from the first; a negative key adds nothing.
  if (repeatedKey >= 0) {
    text += keyName(repeatedKey) + "=0x" + hex(values[static_cast<size_t>(repeatedKey)] ^ 0x0BBB, 4) + "\n";
  }
  return writeFile("qz6295.cfg", text);
}

LedValues ChaosPlanner::nearZeroLed() {
  LedValues values{};
  // A burned group is S0, S3 or S5; Disable takes S0's values.
  const auto key = static_cast<size_t>(uniform(0, 14));
  values[key] = static_cast<uint16_t>(1u << uniform(0, 15));
  return values;
}

std::optional<std::pair<std::vector<std::string>, Op>> ChaosPlanner::freeItemBelowUsed(int target,
                                                                                     const ControllerView& current) {
  // Only 4% of calls draw an item at all.
  if (!chance(0.04)) {
    return std::nullopt;
  }
  // Finds the lowest free item among 0 to 23 and aims 1 to 3 items above it, so the burn leaves a
  // free item below: with items 0 to 4 used, lowestFree is 5 and the item is 6, 7 or 8. A target
  // past 23, or one already used, gives nothing.
  int lowestFree = 0;
  while (lowestFree < 24 && current.itemUsed(lowestFree)) {
    ++lowestFree;
  }
  const int item = lowestFree + static_cast<int>(uniform(1, 3));
  if (item >= 24 || current.itemUsed(item)) {
    return std::nullopt;
  }
  std::string address;
  std::string value;
  Op burn = Op::Mac;
  switch (uniform(0, 2)) {
  case 0:
    address = "0x1520";
    // The last byte gets the same low-bit adjustment as randomMac's first octet.
    value = "0x" + hex(uniform(0, 0xFFFFFF), 6) + hex((uniform(0, 255) & 0xFC) | 0x02, 2);
    break;
  case 1:
    address = "0x1524";
    // Every 16-bit half is drawn from 1, so none is zero, as in plan's subsystem IDs.
    value = "0x" + hex(uniform(1, 0xFFFF), 4);
    break;
  default:
    address = "0x2C";
    value = "0x" + hex(uniform(1, 0xFFFF), 4) + hex(uniform(1, 0xFFFF), 4);
    burn = Op::Ssid;
    break;
  }
  // The op returned with the arguments is Mac for the first two addresses and Ssid for 0x2C.
  return std::make_pair(std::vector<std::string>{"efuse", std::to_string(target), "item", std::to_string(item), address, value},
                        burn);
}

Planned ChaosPlanner::plan(int target, const ControllerView& current, bool ledBurn, bool ledHeld,
                           std::optional<Op> only) {
  Planned planned;
  // While LED burns are held back, MAC addresses and subsystem IDs fill the
  // patch items, the LED area's among them, before the first LED burn.
  unsigned pick = uniform(0, 99);
  // pick sets the shares: 0 to 31 MAC (32%), 32 to 53 subsystem ID (22%), 54 to 69 LED burn (16%),
  // 70 to 87 LED simulation (18%), 88 to 99 bad input (12%). A held LED pick is drawn again from 0
  // to 53.
  if (ledHeld && pick >= 54 && pick < 70) {
    pick = uniform(0, 53);
  }
  // ledBurn forces an LED burn, and only, applied last, overrides both: Mac gives 0, and any other
  // op gives 32, a subsystem-ID burn.
  if (ledBurn) {
    pick = 54;
  }
  if (only) {
    pick = *only == Op::Mac ? 0 : 32;
  }
  const std::string index = std::to_string(target);
  if (pick < 32) {
    planned.op = Op::Mac;
    // One MAC burn in ten asks for the address already in force, which reads back but never counts
    // as taking effect in ChaosChecks.
    planned.mac = chance(0.1) ? current.mac : randomMac();
    planned.args = {"-index", index, "-mac", planned.mac};
    // An option given twice with one value names one controller and one address.
    if (chance(0.1)) {
      // The repeated option differs from -index only in case.
      planned.args = {"-index", index, "-mac", planned.mac, chance(0.5) ? "-INDEX" : "-Index", index};
      planned.draw = "option repeated with the same value";
    }
  } else if (pick < 54) {
    planned.op = Op::Ssid;
    // Device and vendor are drawn from 1, and both the expected text and the 8-digit argument put
    // the device before the vendor.
    const unsigned device = uniform(1, 0xFFFF);
    const unsigned vendor = uniform(1, 0xFFFF);
    planned.subsystem = "device 0x" + hex(device, 4) + ", vendor 0x" + hex(vendor, 4);
    const std::string id = "0x" + hex(device, 4) + hex(vendor, 4);
    // Three in ten give the ID through an [eFuse] file rather than on the command line.
    if (chance(0.3)) {
      planned.args = {"-index", index, "-ssid", "-file",
                      writeFile("ssid.cfg", "[eFuse]\nSubsystemID=" + id + "\n").string()};
    } else {
      planned.args = {"-index", index, "-ssid", id};
    }
  } else if (pick < 70) {
    planned.op = Op::LedApply;
    planned.led = randomLed();
    // For 15% of LED burns a near-zero block replaces the random one.
    if (chance(0.15)) {
      planned.led = nearZeroLed();
      planned.draw = "near-zero LED block";
    }
    // The file is written before the copy below, so it keeps its random Disable values while
    // planned.led expects S0's values in keys 15 to 19.
    planned.args = {"-index", index, "-ledapp", "-confirm", "-file", ledFile(planned.led).string()};
    // Fuseforge burns the file's S0, S3 and S5 groups, and S0's values for Disable.
    std::copy_n(planned.led.begin(), 5, planned.led.begin() + 15);
  } else if (pick < 88) {
    planned.op = Op::LedSimulate;
    planned.led = randomLed();
    // A simulation keeps all its drawn values, Disable's included, since check compares them with
    // the LED registers in force.
    planned.args = {"-index", index, "-ledsim", "-file", ledFile(planned.led).string()};
  } else {
    planned.op = Op::BadInput;
    planBadInput(target, planned, ledHeld);
  }
  return planned;
}

void ChaosPlanner::planBadInput(int target, Planned& planned, bool ledHeld) {
  const std::string index = std::to_string(target);
  const std::string other = std::to_string(1 - target);
  static const char* const BAD_INDEXES[] = {"-1", "", "abc", "0x1", "1abc", "1.9", "1e1", "-4294967295"};
  // What a MAC text may have after its sixth field: a seventh field or
  // another address after a blank, a comma, a full-width digit.
  static const char* const MAC_TAILS[] = {"-66", " 66", ",02:11:22:33:44:66", "\xEF\xBC\x96"};
  static const char* const MISSPELT_INDEXES[] = {"--index", "-indx", "/index"};
  // A quarter of bad input is a burn beside another command, and 30% of the rest a bad command
  // line; the remainder comes from the switch below.
  if (chance(0.25)) {
    planBurnBesideCommand(index, "0x" + hex(uniform(1, 0xFFFF), 4) + hex(uniform(1, 0xFFFF), 4), planned, ledHeld);
    return;
  }
  if (chance(0.3)) {
    planLineBadInput(index, planned, ledHeld);
    return;
  }
  // The LED inputs last: while LED burns are held back they are not drawn.
  switch (uniform(0, ledHeld ? 6 : 9)) {
  // Cases 7 to 9 are the LED inputs: with ledHeld the draw stops at 6, so they are never chosen.
  case 0: {
    // Draws from the table: negative, empty, non-numeric, hex, partly numeric, fractional,
    // exponent and large negative index texts.
    const std::string bad = BAD_INDEXES[uniform(0, 7)];
    planned.args = {"-index", bad, "-mac", randomMac()};
    planned.note = "index text '" + bad + "'";
    break;
  }
  case 1: {
    // Half the time a seventh field, otherwise a trailing colon with no field.
    const std::string mac = randomMac() + (chance(0.5) ? ":" + hex(uniform(0, 255), 2) : ":");
    planned.args = {"-index", index, "-mac", mac};
    planned.note = "MAC text with more than six fields";
    break;
  }
  case 2:
    // The explicit length keeps the NUL inside the string, where a plain C-string constructor
    // would stop.
    planned.args = {"-index", index, "-ssid", "-file",
                    writeFile("ssid-nul.cfg", std::string("[eFuse]\nSubsystemID=0x98062\0" "66\n", 30)).string()};
    planned.note = "subsystem ID value holding a NUL byte";
    break;
  case 3: {
    const std::string tail = MAC_TAILS[uniform(0, 3)];
    planned.args = {"-index", index, "-mac", randomMac() + tail};
    planned.note = "MAC text followed by '" + tail + "'";
    planned.draw = "MAC text with trailing text";
    break;
  }
  case 4: {
    // The index the user meant is the other controller's: a burn of
    // controller 0 (taken when no index is given) is the wrong one too.
    const unsigned form = uniform(0, 4);
    // Forms 0 to 2 pass a misspelt option and the other index as two words; forms 3 and 4 join
    // them with = or :. In every form args[2] holds the misspelt option.
    planned.args = {"-mac", randomMac()};
    if (form < 3) {
      planned.args.push_back(MISSPELT_INDEXES[form]);
      planned.args.push_back(other);
    } else {
      planned.args.push_back((form == 3 ? "-index=" : "-index:") + other);
    }
    planned.note = "misspelt index option '" + planned.args[2] + "'";
    planned.draw = "misspelt option";
    break;
  }
  case 5:
    if (chance(0.5)) {
      // The repeats differ from the first option in case, -INDEX and -MAC, and in value.
      planned.args = {"-index", index, "-INDEX", other, "-mac", randomMac()};
      planned.note = "-index given twice with different values";
    } else {
      planned.args = {"-index", index, "-mac", randomMac(), "-MAC", randomMac()};
      planned.note = "-mac given twice with different values";
    }
    planned.draw = "option repeated with another value";
    break;
  case 6: {
    const std::string first = "0x" + hex(uniform(1, 0xFFFF), 4) + hex(uniform(1, 0xFFFF), 4);
    const std::string second = "0x" + hex(uniform(1, 0xFFFF), 4) + hex(uniform(1, 0xFFFF), 4);
    planned.args = {"-index", index, "-ssid", "-file",
                    writeFile("ssid-twice.cfg", "[eFuse]\nSubsystemID=" + first + "\nSubsystemID=" + second + "\n")
                        .string()};
    planned.note = "SubsystemID given twice in the file";
    planned.draw = "key repeated in a file";
    break;
  }
  case 7:
    planned.args = {"-index", index, "-ledapp", "-confirm", "-file",
                    ledFile(randomLed(), static_cast<int>(uniform(0, 19))).string()};
    planned.note = "LED value holding a NUL byte";
    break;
  case 8: {
    // The repeated key is limited to keys 0 to 14, the S0, S3 and S5 groups.
    const int key = static_cast<int>(uniform(0, 14));
    planned.args = {"-index", index, "-ledapp", "-confirm", "-file", ledFile(randomLed(), -1, key).string()};
    planned.note = "LED key " + std::to_string(key) + " given twice in the file";
    planned.draw = "key repeated in a file";
    break;
  }
  default: {
    // Disable's values are not burned (S0's are): a file with only those set
    // burns a block of zeros too.
    LedValues values{};
    // Seven draws in ten leave every value zero; the rest set only keys 15 to 19, the Disable
    // group.
    if (chance(0.3)) {
      for (size_t key = 15; key < 20; ++key) {
        values[key] = static_cast<uint16_t>(uniform(1, 0xFFFF));
      }
    }
    planned.args = {"-index", index, "-ledapp", "-confirm", "-file", ledFile(values).string()};
    planned.note = "LED block of zeros";
    planned.draw = "all-zero LED block";
    break;
  }
  }
}

void ChaosPlanner::planLineBadInput(const std::string& index, Planned& planned, bool ledHeld) {
  // One ID is drawn first and serves every case that needs one.
  const std::string ssid = "0x" + hex(uniform(1, 0xFFFF), 4) + hex(uniform(1, 0xFFFF), 4);
  // The default case, with its LED block, is drawn only while LED burns are not held.
  switch (uniform(0, ledHeld ? 2 : 3)) {
  case 0:
    planned.args = {"-index", index, "-mac", randomMac(), "-ssid", ssid};
    if (chance(0.5)) {
      // Swapping both option-value pairs puts -ssid and its ID before -mac.
      std::swap(planned.args[2], planned.args[4]);
      std::swap(planned.args[3], planned.args[5]);
    }
    planned.note = "two burns in one line";
    planned.draw = "two burns in one line";
    break;
  case 1:
    // The value of -mac or -ssid is an empty string.
    planned.args = {"-index", index, chance(0.5) ? "-mac" : "-ssid", ""};
    planned.note = "empty value";
    planned.draw = "empty or dash-led value";
    break;
  case 2:
    planned.args = {"-index", index};
    if (chance(0.5)) {
      planned.args.insert(planned.args.end(), {"-mac", "-" + randomMac()});
    } else {
      planned.args.insert(planned.args.end(), {"-ssid", chance(0.5) ? "-1" : "-" + ssid});
    }
    // args[3] is the dash-led value in both branches.
    planned.note = "dash-led value '" + planned.args[3] + "'";
    planned.draw = "empty or dash-led value";
    break;
  default:
    planned.args = {"-index", index, chance(0.5) ? "-mac" : "-ssid", "", "-ledapp", "-confirm", "-file",
                    ledFile(randomLed()).string()};
    // The value slot stays empty until the option is chosen, then gets a MAC or the ID to match
    // it.
    planned.args[3] = planned.args[2] == "-mac" ? randomMac() : ssid;
    planned.note = "two burns in one line, one of them an LED block";
    planned.draw = "two burns in one line";
    break;
  }
}

void ChaosPlanner::planBurnBesideCommand(const std::string& index, const std::string& ssid, Planned& planned,
                                         bool ledHeld) {
  // -mac and -ssid without a value show; the others act without burning.
  static const char* const OTHERS[] = {"-mac", "-ssid", "-ledexp", "-ledsim", "-efuse", "-listdev", "-restart"};
  std::vector<std::string> burn;
  // The LED burn, case 2, is drawn only while LED burns are not held.
  switch (uniform(0, ledHeld ? 1 : 2)) {
  case 0:
    burn = {"-mac", randomMac()};
    break;
  case 1:
    burn = chance(0.5) ? std::vector<std::string>{"-ssid", ssid}
                       : std::vector<std::string>{"-ssid", "-file",
                                                  writeFile("ssid.cfg", "[eFuse]\nSubsystemID=" + ssid + "\n").string()};
    break;
  default:
    burn = {"-ledapp", "-confirm", "-file", ledFile(randomLed()).string()};
    break;
  }
  std::string other = OTHERS[uniform(0, 6)];
  // OTHERS holds -mac and -ssid too; one that matches the burn's own option becomes -efuse, so the
  // line never names the same option twice.
  if (other == burn[0]) {
    other = "-efuse";
  }
  planned.args = {"-index", index};
  // The other command goes before or after the whole burn, half the time each.
  if (chance(0.5)) {
    planned.args.push_back(other);
    planned.args.insert(planned.args.end(), burn.begin(), burn.end());
  } else {
    planned.args.insert(planned.args.end(), burn.begin(), burn.end());
    planned.args.push_back(other);
  }
  planned.note = "burn " + burn[0] + " beside " + other;
  planned.draw = "burn beside another command";
}

std::optional<std::vector<std::string>> ChaosPlanner::fault(int target, Op op) {
  static const std::map<Op, std::vector<std::string>> KINDS = {
      {Op::Mac, {"READ_MAC_ADDRESS", "WRITE_MAC_ADDRESS", "READ_EFUSE_PATCH", "READ_EFUSE_PATCH_ALT", "READ_EFUSE_BYTE"}},
      {Op::Ssid, {"READ_PCI_INFO", "WRITE_PCI_INFO", "WRITE_PCI_INFO_EX", "READ_EFUSE_PATCH_ALT", "READ_EFUSE_BYTE"}},
      {Op::LedApply, {"WRITE_LED_MODE", "WRITE_LED_CONFIG", "READ_EFUSE_BYTE", "READ_EFUSE_PATCH", "READ_EFUSE_PATCH_ALT"}},
      {Op::LedSimulate, {"disable", "enable"}},
      {Op::BadInput, {"WRITE_MAC_ADDRESS", "WRITE_PCI_INFO", "WRITE_LED_CONFIG"}},
  };
  // Returns a fault only with probability m_faultShare; otherwise nothing is injected.
  if (!chance(m_faultShare)) {
    return std::nullopt;
  }
  const std::vector<std::string>& kinds = KINDS.at(op);
  // The kind is drawn evenly from the op's row.
  const std::string kind = kinds[uniform(0, static_cast<unsigned>(kinds.size() - 1))];
  // A restart disables and enables once: only the first call can fail.
  const unsigned nth = kind == "disable" || kind == "enable" ? 1 : uniform(1, 3);
  // The list names the target and the kind, and after --nth which call fails: 1 for disable and
  // enable, 1 to 3 otherwise.
  return std::vector<std::string>{"fault", std::to_string(target), kind, "--nth", std::to_string(nth)};
}

} // namespace qzbench
