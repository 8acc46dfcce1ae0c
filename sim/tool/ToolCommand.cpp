/*
 * Shared plumbing for the qzsim commands: per-type registries that static Registrar objects fill,
 * error printers that return the matching exit status, number and flag parsing, and the
 * open-then-load path used by per-controller commands. withController opens a session, checks N
 * against the stored controller ids, loads that controller and then hands the session and state to
 * the body. The error printers write to stderr, so stdout carries only command output.
 */
#include "ToolCommand.h"

#include <cstdio>
#include <algorithm>
#include <iostream>
#include <optional>

#include "SimText.h"

namespace qzsimtool {

namespace {
template <class T>
std::vector<T>& registry() {
  // A function-local static is built on first use, so Registrars running during static
  // initialisation in other files find the vector ready.
  static std::vector<T> items;
  return items;
}

// Parses N and loads that controller; prints the error on failure (returns the exit status).
int loadController(qzsim::StateStore::Session& session, const std::string& text, qzsim::ControllerState& state) {
  uint64_t id = 0;
  // The 999999 bound keeps the later cast to int exact.
  if (!parseUnsigned(text, 999999, id)) {
    return usageError("'" + text + "' is not a controller number");
  }
  const std::vector<int> ids = session.controllerIds();
  // An unknown id is checked here rather than left to load, so the usage error can list the known
  // ids, or "none".
  if (std::find(ids.begin(), ids.end(), static_cast<int>(id)) == ids.end()) {
    std::string known;
    for (int k : ids) {
      known += (known.empty() ? "" : ", ") + std::to_string(k);
    }
    return usageError("no controller " + text + " (controllers: " + (known.empty() ? "none" : known) + ")");
  }
  if (!session.load(static_cast<int>(id), state)) {
    return failure(session.error());
  }
  return EXIT_OK;
}

} // namespace

void registerCommand(Command command) { registry<Command>().push_back(std::move(command)); }
const std::vector<Command>& commands() { return registry<Command>(); }
void registerSetKey(SetKey key) { registry<SetKey>().push_back(std::move(key)); }
const std::vector<SetKey>& setKeys() { return registry<SetKey>(); }
void registerFaultKind(FaultKind kind) { registry<FaultKind>().push_back(std::move(kind)); }
const std::vector<FaultKind>& faultKinds() { return registry<FaultKind>(); }
void registerShowSection(ShowSection section) { registry<ShowSection>().push_back(std::move(section)); }
const std::vector<ShowSection>& showSections() { return registry<ShowSection>(); }

int usageError(const std::string& message) {
  std::cerr << "qzsim: " << message << "\nTry 'qzsim --help'.\n";
  return EXIT_USAGE;
}

int failure(const std::string& message) {
  std::cerr << "qzsim: " << message << "\n";
  return EXIT_FAILED;
}

// On failure, value is left as it was.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  uint64_t parsed = 0;
  if (!qzsim::parseNumber(text, parsed) || parsed > max) {
    return false;
  }
  value = parsed;
  return true;
}

bool parseBool(const std::string& text, bool& value) {
  // Matching is exact and case-sensitive, so "TRUE" or "On" is rejected.
  if (text == "1" || text == "true" || text == "on" || text == "yes") {
    value = true;
    return true;
  }
  if (text == "0" || text == "false" || text == "off" || text == "no") {
    value = false;
    return true;
  }
  return false;
}

std::optional<qzsim::StateStore::Session> openSession(bool initialize) {
  qzsim::StateStore store;
  qzsim::StateStore::Session session = initialize ? store.openInitialized() : store.open();
  // A session that reports ok but carries error text is also treated as a failure, and the text is
  // printed.
  if (!session.ok() || !session.error().empty()) {
    failure(session.error());
    return std::nullopt;
  }
  return session;
}

int withController(const std::string& text, const ControllerBody& body) {
  auto session = openSession();
  if (!session) {
    return EXIT_FAILED;
  }
  qzsim::ControllerState state;
  if (const int status = loadController(*session, text, state); status != EXIT_OK) {
    return status;
  }
  return body(*session, state);
}

std::string macText(const qzsim::EfuseModel::Mac& mac) {
  char text[18];
  // Six uppercase hex pairs joined by colons make 17 characters plus the terminator, which is
  // exactly 18.
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

} // namespace qzsimtool
