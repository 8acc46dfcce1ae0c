// The qzsim tool's building blocks. Each command group lives in its own file
// and registers itself here (a static CommandRegistrar), so adding a command,
// a `set` key, a fault kind or a `show` section needs no edit elsewhere.
#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ControllerState.h"
#include "StateStore.h"

namespace qzsimtool {

// Exit statuses: 0 done, 1 the state root cannot be used, 2 bad input.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

using Args = std::vector<std::string>;

struct Command {
  std::string name;
  std::string usage;    // "show N [--json]"
  std::string summary;  // one line
  std::string details;  // more help lines, may be empty
  std::function<int(const Args& args)> run;  // args after the command name
  int order = 100;      // position in --help
  std::function<std::string()> moreDetails = {};  // help text built when asked (lists of registered items)
};
void registerCommand(Command command);
const std::vector<Command>& commands();

// `qzsim set N KEY VALUE...`: values are the words after the key.
struct SetContext {
  uint64_t nowMs;
  qzsim::StateStore::Session& session;  // the other controllers
};
struct SetKey {
  std::string name;     // exact key, or a prefix ending in '.' ("gmac.") taking the rest as an argument
  std::string values;   // "VALUE" help text
  std::string summary;
  std::function<bool(qzsim::ControllerState& state, const std::string& key, const Args& values, const SetContext& context,
                     std::string& error)>
      apply;
  // What the controller holds for the key, where hardware may keep something
  // else than was set (read-only bits, derived registers); empty: the values
  // as given.
  std::function<std::string(const qzsim::ControllerState& state, const std::string& key, uint64_t nowMs)> held = {};
};
void registerSetKey(SetKey key);
const std::vector<SetKey>& setKeys();

// Fault kinds besides control codes ("disable", "enable", ...).
struct FaultKind {
  std::string name;
  std::string summary;
};
void registerFaultKind(FaultKind kind);
const std::vector<FaultKind>& faultKinds();

// Extra sections for `qzsim show N`, after the built-in ones.
struct ShowSection {
  std::string name;
  std::function<void(const qzsim::ControllerState& state, uint64_t nowMs, std::ostream& out)> print;
};
void registerShowSection(ShowSection section);
const std::vector<ShowSection>& showSections();

template <class T>
struct Registrar {
  Registrar(T item, void (*add)(T)) { add(std::move(item)); }
};

// Helpers shared by the commands.
int usageError(const std::string& message);     // prints "qzsim: message" and the help hint; EXIT_USAGE
int failure(const std::string& message);        // prints "qzsim: message"; EXIT_FAILED
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& value);
bool parseBool(const std::string& text, bool& value);
// Opens the state root (creating it on first use); prints the error on failure.
std::optional<qzsim::StateStore::Session> openSession(bool initialize = true);
// Opens the state root (creating it on first use), loads controller N (text)
// and runs body on them, under the root's lock. Prints why when the root or
// the controller cannot be had; returns that exit status or body's.
using ControllerBody = std::function<int(qzsim::StateStore::Session& session, qzsim::ControllerState& state)>;
int withController(const std::string& text, const ControllerBody& body);
std::string macText(const qzsim::EfuseModel::Mac& mac);

} // namespace qzsimtool
