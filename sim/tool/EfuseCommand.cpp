// efuse: burns patch items the way the driver does, alone or as a prepared
// table, so that a controller can start with part of its table already used.
#include <functional>
#include <iostream>
#include <vector>

#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

using qzsim::EfuseModel;

// An address/value pair with no index. burnItems picks the index when the item is burned.
struct PlainItem {
  uint32_t address;
  uint32_t value;
};

struct Preset {
  const char* name;
  const char* summary;
  // Returns false when the model refuses a burn. Callers treat that as refusing the whole preset.
  bool (*burn)(EfuseModel& efuse);
};

// Each item goes to the lowest free index at that moment, so a list fills consecutive free items.
// It stops at the first refusal, leaving earlier items burned in the model it was given.
bool burnItems(EfuseModel& efuse, const std::vector<PlainItem>& items) {
  for (const PlainItem& item : items) {
    const int index = efuse.lowestFreeItem();
    if (index < 0 || !efuse.burnItem(index, item.address, item.value)) {
      return false;
    }
  }
  return true;
}

const Preset PRESETS[] = {
    {"used", "a burned MAC address and subsystem IDs, register 0x0008 and a lone first power-optimization item",
     [](EfuseModel& efuse) {
       return efuse.burnMacAddress({0x02, 0xC4, 0xE7, 0x62, 0x95, 0x20}) && efuse.burnSubsystemIds(0x6295, 0xC4E7) &&
              burnItems(efuse, {{0x0008, 0x00000001}, {0x08BC, 0x0007FF41}});
     }},
    {"configured", "device stability, power optimization and LED initial in force",
     [](EfuseModel& efuse) {
       return burnItems(efuse, {{0x1188, 0x111}, {0x08BC, 0x7FF41}, {0x007C, 0x474811}, {0x08BC, 0x7FF40}, {0x1004, 0x16}});
     }},
    {"solution", "a device-stability solution value (0x1188 = 0x10111) in force",
     [](EfuseModel& efuse) { return burnItems(efuse, {{0x1188, 0x10111}}); }},
    {"full", "every free item used (registers 0x3000 and up)",
     [](EfuseModel& efuse) {
       // Loops until lowestFreeItem reports none. Each item gets address 0x3000 + 4 × index and
       // value index + 1. For example, index 5 gets address 0x3014 and value 6.
       for (int index = efuse.lowestFreeItem(); index >= 0; index = efuse.lowestFreeItem()) {
         if (!efuse.burnItem(index, 0x3000 + 4 * static_cast<uint32_t>(index), static_cast<uint32_t>(index) + 1)) {
           return false;
         }
       }
       return true;
     }},
};

std::string presetList() {
  std::string text;
  for (const Preset& preset : PRESETS) {
    const std::string head = std::string("  ") + preset.name;
    // Pads the two-space-indented name to 16 columns so that summaries line up. A head already 16
    // or more characters long gets a single space.
    text += head + std::string(head.size() < 16 ? 16 - head.size() : 1, ' ') + preset.summary + "\n";
  }
  return text;
}

// Burns on a copy, so a refused burn leaves the controller as it was.
// request names the burn asked for; held, where given, what the eFuse holds
// for it afterwards.
int burnAndSave(qzsim::StateStore::Session& session, qzsim::ControllerState& state,
                const std::function<bool(EfuseModel&)>& burn, const std::string& request,
                const std::function<std::string(const EfuseModel&)>& held) {
  EfuseModel efuse = state.efuse;
  if (!burn(efuse)) {
    return failure("controller " + std::to_string(state.id) + ": " + request +
                   " refused (an item that is not blank, too few free items, a free item below the one it would"
                   " override, an item in the LED area or an address above 0xFFFF); nothing burned");
  }
  // A burn can succeed without setting any new bit. The comparison detects that case so it skips
  // the save and reports it.
  const bool changed = !(efuse == state.efuse);
  state.efuse = efuse;
  if (changed && !session.save(state)) {
    return failure(session.error());
  }
  std::cout << "controller " << state.id << ": ";
  if (changed) {
    // held, set only for the item action, reads back what the item now holds. Presets print their
    // request text instead.
    std::cout << (held ? held(efuse) : request) << " burned";
  } else {
    std::cout << request << " sets no bit: nothing burned" << (held ? ", " + held(efuse) : "");
  }
  // The used count is derived as total items minus free items. For example, 39 items with 34 free
  // gives 5 used.
  std::cout << "; patch items " << (efuse.patchItemCount() - efuse.freeItemCount()) << " used, " << efuse.freeItemCount()
            << " free\n";
  return EXIT_OK;
}

// Every argument is checked and the burn is prepared before the controller is opened. A bad
// argument therefore never reaches stored state.
int runEfuse(const Args& args) {
  if (args.size() < 2) {
    return usageError("efuse needs a controller number and 'item' or 'preset'");
  }
  const std::string& action = args[1];
  const Args values(args.begin() + 2, args.end());
  std::function<bool(EfuseModel&)> burn;
  std::string request;
  std::function<std::string(const EfuseModel&)> held;
  if (action == "item") {
    uint64_t index = 0, address = 0, value = 0;
    // The index must be below PATCH_ITEMS and the address at most ITEM_ADDRESS_MAX. The value must
    // fit in 32 bits.
    if (values.size() != 3 || !parseUnsigned(values[0], EfuseModel::PATCH_ITEMS - 1, index) ||
        !parseUnsigned(values[1], EfuseModel::ITEM_ADDRESS_MAX, address) || !parseUnsigned(values[2], 0xFFFFFFFF, value)) {
      return usageError("efuse N item takes INDEX (0-38) ADDRESS (0-0xFFFF) VALUE (32 bits)");
    }
    burn = [index, address, value](EfuseModel& efuse) {
      return efuse.burnItem(static_cast<int>(index), static_cast<uint32_t>(address), static_cast<uint32_t>(value));
    };
    request = "item " + std::to_string(index) + " = " + qzsim::hex(static_cast<uint32_t>(address), 4) + " " +
              qzsim::hex(static_cast<uint32_t>(value), 8);
    held = [index](const EfuseModel& efuse) {
      const EfuseModel::Item item = efuse.item(static_cast<int>(index));
      const std::string name = "item " + std::to_string(index);
      return item.isFree() ? name + " is free" : name + " = " + qzsim::hex(item.address, 4) + " " + qzsim::hex(item.value, 8);
    };
  } else if (action == "preset") {
    const Preset* found = nullptr;
    for (const Preset& preset : PRESETS) {
      // The size check sits inside the loop, so any number of values other than one leaves found
      // null.
      if (values.size() == 1 && values[0] == preset.name) {
        found = &preset;
      }
    }
    if (found == nullptr) {
      return usageError("efuse N preset takes one of the names in 'qzsim help efuse'");
    }
    burn = found->burn;
    request = std::string("preset ") + found->name;
  } else {
    return usageError("efuse: unknown action '" + action + "' (item or preset)");
  }

  // The lambda captures burn, request and held by reference. They stay alive because
  // withController returns before runEfuse does.
  return withController(args[0], [&](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
    return burnAndSave(session, state, burn, request, held);
  });
}

Registrar<Command> efuse({"efuse", "efuse N item INDEX ADDRESS VALUE | preset NAME",
                          "Burns patch items into controller N's eFuse as the driver would (used bits stay used).",
                          "A preset burns its items into the lowest free items; a refused burn changes nothing.\n"
                          "Presets:",
                          runEfuse, 55, presetList},
                         registerCommand);

} // namespace
} // namespace qzsimtool
