#include "StateFileCheck.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "FuzzChoices.h"
#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "FuzzStore.h"

namespace qzfuzz {

namespace {

using qzsim::ControllerState;
using qzsim::StateStore;

const StateStore& store() {
  static const StateStore initialized = initializedStore("state");
  return initialized;
}

// A file that does not load is left as it is; one that loads is written back
// as the canonical text of its state, which loads as the same state.
std::string checkWholeFile(std::string_view input) {
  const std::filesystem::path path = store().root().controllerFile(0);
  FuzzFolder::replace(path, input);
  ControllerState loaded;
  {
    StateStore::Session session = store().open();
    if (!session.load(0, loaded)) {
      return FuzzFolder::bytesOf(path) == input ? std::string() : "a state file that does not load was changed";
    }
    if (!session.save(loaded)) {
      return "a loaded state does not save: " + session.error();
    }
  }
  const std::string written = FuzzFolder::bytesOf(path);
  if (written != loaded.toJson().dump(2) + "\n") {
    return "a loaded state was written back in another form than its canonical text";
  }
  ControllerState reloaded;
  StateStore::Session session = store().open();
  if (!session.load(0, reloaded)) {
    return "the state file written back does not load: " + session.error();
  }
  if (!(reloaded == loaded)) {
    return "the state file written back loads as another state";
  }
  return {};
}

// Each number field of a controller file with the range sim/README.md gives
// it: a 16-bit ID or PHY register, a 32-bit register, a byte for the PCI
// revision, the link index -1 to 19, a position that is no negative int.
struct FieldRange {
  const char* pointer;
  __int128 min;
  __int128 max;
};
constexpr __int128 kU16 = 0xFFFF;
constexpr __int128 kU32 = 0xFFFFFFFFu;
constexpr __int128 kU64 = std::numeric_limits<uint64_t>::max();
constexpr FieldRange kFieldRanges[] = {
    {"/driver/startCount", 0, kU64},
    {"/driver/linkIndex", -1, 19},
    {"/driver/normalMode", 0, kU32},
    {"/driver/ledInForce/0", 0, kU16},
    {"/driver/ledInForce/19", 0, kU16},
    {"/device/position", 0, std::numeric_limits<int>::max()},
    {"/efuse/factorySubsystemVendorId", 0, kU16},
    {"/efuse/factorySubsystemDeviceId", 0, kU16},
    {"/pciConfig/revision", 0, 0xFF},
    {"/pciConfig/dwords/0x0080", 0, kU32},
    {"/gmac/0x1188", 0, kU32},
    {"/phy/mii/0x04", 0, kU16},
    {"/phy/linkDelayMs", 0, kU64},
    {"/phy/linkUpAtMs", 0, kU64},
    {"/phy/resetUntilMs", 0, kU64},
    {"/phy/testMode/mode", 0, kU32},
    {"/phy/testMode/savedExt0A", 0, kU16},
};

std::string decimal(__int128 value) {
  const bool negative = value < 0;
  auto magnitude = static_cast<unsigned __int128>(negative ? -value : value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  return (negative ? "-" : "") + digits;
}

// A number as a file may give it: a JSON number, "0x..." or decimal text.
nlohmann::json numberItem(__int128 value, unsigned form) {
  const bool negative = value < 0;
  if ((negative ? -value : value) > kU64) {
    return decimal(value);  // beyond 64 bits only a decimal text holds it
  }
  const auto magnitude = static_cast<uint64_t>(negative ? -value : value);
  switch (form % 3) {
  case 0:
    if (!negative) {
      return magnitude;
    }
    if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return -static_cast<int64_t>(magnitude);
    }
    [[fallthrough]];
  case 1: return decimal(value);
  default: return (negative ? "-" : "") + hexNumber(magnitude);
  }
}

// How the state writes a number back: a JSON number or "0x..." text.
std::optional<__int128> writtenNumber(const nlohmann::json& item) {
  if (item.is_number_unsigned()) {
    return item.get<uint64_t>();
  }
  if (item.is_number_integer()) {
    return item.get<int64_t>();
  }
  if (item.is_string() && item.get<std::string>().starts_with("0x")) {
    return std::stoull(item.get<std::string>().substr(2), nullptr, 16);
  }
  return std::nullopt;
}

struct FieldEdit {
  const FieldRange* field;
  __int128 value;
  unsigned form;
};

// A factory controller's file with the fields changed loads exactly when
// every number is in its field's range, and the state then holds them.
std::string checkEdits(const std::vector<FieldEdit>& edits, int indent) {
  nlohmann::json json = ControllerState::factory(0).toJson();
  std::map<std::string, __int128> values;  // a field changed twice holds the last
  for (const FieldEdit& edit : edits) {
    json[nlohmann::json::json_pointer(edit.field->pointer)] = numberItem(edit.value, edit.form);
    values[edit.field->pointer] = edit.value;
  }
  bool inRange = true;
  std::string what;
  for (const FieldEdit& edit : edits) {
    const __int128 value = values[edit.field->pointer];
    inRange = inRange && value >= edit.field->min && value <= edit.field->max;
    what += (what.empty() ? "" : ", ") + std::string(edit.field->pointer) + " = " +
            json[nlohmann::json::json_pointer(edit.field->pointer)].dump();
  }
  const std::filesystem::path path = store().root().controllerFile(0);
  FuzzFolder::replace(path, json.dump(indent));
  ControllerState loaded;
  StateStore::Session session = store().open();
  const bool loads = session.load(0, loaded);
  if (loads != inRange) {
    return "a state file with " + what + (loads ? " loads, out of its range" : " is refused: " + session.error());
  }
  if (!loads) {
    return {};
  }
  const nlohmann::json read = loaded.toJson();
  for (const auto& [pointer, value] : values) {
    const nlohmann::json::json_pointer at(pointer);
    if (writtenNumber(read[at]) != std::optional<__int128>(value)) {
      return "a state file with " + what + " loads " + pointer + " as " + read[at].dump();
    }
  }
  return {};
}

// The input's first bytes: a field, the form of its number and its sign,
// then up to eight bytes of magnitude (least significant first), so that
// short inputs reach every field.
std::string checkFieldRange(std::string_view input) {
  if (input.size() < 3) {
    return {};
  }
  const FieldRange& field = kFieldRanges[static_cast<uint8_t>(input[0]) % std::size(kFieldRanges)];
  const auto form = static_cast<uint8_t>(input[1]);
  uint64_t magnitude = 0;
  std::memcpy(&magnitude, input.data() + 2, std::min<size_t>(input.size() - 2, sizeof magnitude));
  // Small numbers near the ends of the ranges matter most.
  if ((form & 0x10) != 0) {
    magnitude &= 0xFF;
  }
  const __int128 value = (form & 0x08) != 0 ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
  return checkEdits({{&field, value, form}}, 2);
}

// Some fields changed at once, each to a number at or beside an end of its
// range or one from the choices, in one of the forms a file may give.
std::string checkShapedEdits(FuzzChoices& choices) {
  static const int indents[] = {2, -1, 4, 0};
  const int indent = indents[choices.pick(4)];
  std::vector<FieldEdit> edits;
  for (unsigned n = choices.pick(4) + 1; n > 0; --n) {
    const FieldRange& field = kFieldRanges[choices.pick(std::size(kFieldRanges))];
    const unsigned form = choices.pick(3);
    __int128 value = 0;
    switch (choices.pick(6)) {
    case 0: value = choices.number(1); break;
    case 1: value = field.min - 1; break;
    case 2: value = field.max + 1; break;
    case 3: value = field.max; break;
    case 4: value = -static_cast<__int128>(choices.number(8)); break;
    default: value = choices.number(8); break;
    }
    edits.push_back({&field, value, form});
  }
  return checkEdits(edits, indent);
}

} // namespace

std::string checkStateFile(std::string_view input) {
  if (shapedInput(input)) {
    FuzzChoices choices(input.substr(1));
    return checkShapedEdits(choices);
  }
  if (std::string problem = checkWholeFile(input); !problem.empty()) {
    return problem;
  }
  return checkFieldRange(input);
}

} // namespace qzfuzz
