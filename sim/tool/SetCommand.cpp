// set N KEY VALUE...: changes one field of a controller; the keys are
// registered by the files that know them (DeviceSetKeys.cpp, RegisterSetKeys.cpp, ...).
#include <algorithm>
#include <iostream>

#include "ToolCommand.h"

namespace qzsimtool {
namespace {

// Exact names get a full pass first, so an exact key wins over any prefix key. Prefix keys (ending
// in '.') match only when something follows the prefix, so "gmac." alone finds nothing.
const SetKey* findKey(const std::string& key) {
  for (const SetKey& k : setKeys()) {
    if (k.name == key) {
      return &k;
    }
  }
  for (const SetKey& k : setKeys()) {
    if (!k.name.empty() && k.name.back() == '.' && key.size() > k.name.size() && key.rfind(k.name, 0) == 0) {
      return &k;
    }
  }
  return nullptr;
}

std::string keyList() {
  // The vector is copied because setKeys returns the registry itself, and sorting must not reorder
  // it.
  std::vector<SetKey> keys = setKeys();
  std::sort(keys.begin(), keys.end(), [](const SetKey& a, const SetKey& b) { return a.name < b.name; });
  std::string text;
  for (const SetKey& k : keys) {
    // Prefix keys show as "gmac.X VALUE". The summary starts at column 34, or one space after a
    // longer head; a head of 20 characters gets 14 spaces.
    const std::string head = "  " + (k.name.back() == '.' ? k.name + "X" : k.name) + " " + k.values;
    text += head + std::string(head.size() < 34 ? 34 - head.size() : 1, ' ') + k.summary + "\n";
  }
  return text;
}

// Sets the key in the loaded controller and says what it holds afterwards.
int applyKey(const SetKey& key, const Args& args, qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
  // args[0] is the controller number and args[1] the key. runSet has checked for at least three
  // words, so values holds at least one.
  const Args values(args.begin() + 2, args.end());
  std::string error;
  const SetContext context{session.clock().nowMs(), session};
  // The copy is taken before apply so that the new state can be compared with the old one.
  const qzsim::ControllerState before = state;
  if (!key.apply(state, args[1], values, context, error)) {
    return usageError(args[1] + ": " + error);
  }
  // The state is saved only after apply succeeds, so a rejected value leaves the stored state as
  // it was.
  if (!session.save(state)) {
    return failure(session.error());
  }
  std::cout << "controller " << state.id << ": " << args[1];
  if (key.held) {
    const std::string held = key.held(state, args[1], context.nowMs);
    // With held, "unchanged" means the held text is the same before and after, as when a read-only
    // register keeps its own value.
    if (held == key.held(before, args[1], context.nowMs)) {
      std::cout << " unchanged, holds " << held << "\n";
    } else {
      std::cout << " = " << held << "\n";
    }
    return EXIT_OK;
  }
  // Without held, the whole states are compared, and a change is echoed as the values were given.
  if (state == before) {
    std::cout << " unchanged\n";
    return EXIT_OK;
  }
  std::string shown;
  for (const std::string& v : values) {
    shown += (shown.empty() ? "" : " ") + v;
  }
  std::cout << " = " << shown << "\n";
  return EXIT_OK;
}

int runSet(const Args& args) {
  if (args.size() < 3) {
    return usageError("set needs a controller number, a key and a value");
  }
  const SetKey* key = findKey(args[1]);
  if (key == nullptr) {
    return usageError("unknown key '" + args[1] + "' (see 'qzsim help set')");
  }
  // The key is looked up first, so an unknown key is reported without opening the state root.
  return withController(args[0], [&](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
    return applyKey(*key, args, session, state);
  });
}

Registrar<Command> set({"set", "set N KEY VALUE...", "Changes one field of controller N (keys: 'qzsim help set').",
                        "Numbers are decimal or 0x-prefixed hexadecimal. Keys ending in X take a number there\n"
                        "(gmac.0x1004 0x17). It prints what the controller holds afterwards, or 'unchanged'\n"
                        "when the change had no effect (a read-only register keeps its own value). Keys:",
                        runSet, 50, keyList},
                       registerCommand);

} // namespace

} // namespace qzsimtool
