/*
 * Implements the simulator's entry points on top of the state store. Link names are parsed and
 * bound to an enabled controller; each request is checked against that binding and handed to an
 * optional test hook or to RequestDispatcher; the device list and enable calls read and save
 * controller state. Every call opens its own store session and saves what it changed before
 * returning. A LinkBinding records the controller's start count when the link is opened, so a link
 * taken before a restart is answered Stale. The request hook is the one piece of process state,
 * guarded by a mutex.
 */
#include "SimApi.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

#include "DriverStartup.h"
#include "RequestDispatcher.h"
#include "SimFailure.h"
#include "StateStore.h"
#include "WireTraffic.h"

namespace qzsim {

namespace {

std::mutex g_hookMutex;
SimApi::RequestHook g_hook;

// Returns a copy taken under the lock, so the hook runs without the mutex held and may itself
// replace the hook.
SimApi::RequestHook currentHook() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return g_hook;
}

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(text[i]) != std::towlower(prefix[i])) {
      return false;
    }
  }
  return true;
}

} // namespace

const std::string& SimApi::lastError() { return lastFailure(); }

void SimApi::setFailureHook(FailureHook hook) { qzsim::setFailureHook(std::move(hook)); }

void SimApi::setRequestHook(RequestHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
}

std::filesystem::path SimApi::systemDirectory() { return SimRoot().systemDir(); }

std::filesystem::path SimApi::namedObjectDirectory() { return SimRoot().namedObjectsDir(); }

namespace {

SimApi::RootFolder rootFolder(const char* relative) {
  SimRoot::Folder folder = SimRoot().openFolder(relative, true);
  return {std::move(folder.fd), std::move(folder.failure), folder.error, folder.notOwn};
}

} // namespace

SimApi::RootFolder SimApi::openDriversDirectory() { return rootFolder(SimRoot::DRIVERS_DIR); }

SimApi::RootFolder SimApi::openNamedObjectDirectory() { return rootFolder(SimRoot::NAMED_OBJECTS_DIR); }

bool SimApi::inStateRoot(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::absolute(SimRoot().path(), ec).lexically_normal();
  const std::filesystem::path file = std::filesystem::absolute(path, ec).lexically_normal();
  // Example: root /r and file /r/a/b match on "/" and "r", leaving rootEnd at the root's end and
  // fileAt at "a", so the result is true. The root path itself leaves fileAt at the file's end and
  // gives false.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // A root given with a trailing slash ends in an empty part.
  return !ec && (rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty())) &&
         fileAt != file.end();
}

bool SimApi::parseLinkName(const std::wstring& name, int& index, bool& alternative) {
  static const std::wstring primary = L"\\\\.\\KoraGmac";
  static const std::wstring secondary = L"\\\\.\\qz6295_";
  size_t digitsAt = 0;
  if (startsWithNoCase(name, primary)) {
    alternative = false;
    digitsAt = primary.size();
  } else if (startsWithNoCase(name, secondary)) {
    alternative = true;
    digitsAt = secondary.size();
  } else {
    return false;
  }
  // The number is one or two decimal digits with no leading zero, so "7" and "12" pass, "07" does
  // not, and stoi cannot overflow.
  const std::wstring digits = name.substr(digitsAt);
  if (digits.empty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == L'0') ||
      !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    return false;
  }
  index = std::stoi(digits);
  return index <= MAX_LINK_INDEX;
}

SimStatus SimApi::openLink(const std::wstring& name, LinkBinding& binding) {
  int index = 0;
  bool alternative = false;
  if (!parseLinkName(name, index, alternative)) {
    return SimStatus::NotFound;
  }
  StateStore::Session session = StateStore().openInitialized();
  if (!session.ok()) {
    return storeFailure(session);
  }
  // A controller whose file cannot be used may be the one with that name:
  // its reason, not "no such link", is the answer when no other one has it.
  bool unusable = false;
  for (int id : session.controllerIds()) {
    ControllerState state;
    if (!session.load(id, state)) {
      unusable = noteFailure(session) == SimStatus::Unavailable || unusable;
      continue;
    }
    const LinkNames names = state.driver.linkNames;
    // A controller with PrimaryOnly answers only the KoraGmac form, one with AlternativeOnly only
    // the qz6295_ form; any other value answers both.
    const bool answers = alternative ? names != LinkNames::PrimaryOnly : names != LinkNames::AlternativeOnly;
    if (state.driver.enabled && state.driver.linkIndex == index && answers) {
      binding.controller = id;
      binding.startCount = state.driver.startCount;
      return SimStatus::Ok;
    }
  }
  return unusable ? unusableRoot() : SimStatus::NotFound;
}

SimStatus SimApi::serveRequest(const LinkBinding& binding, uint32_t code, SimRequest& record) {
  // Unknown codes are turned away before the store is opened.
  if (code::name(code) == nullptr) {
    return SimStatus::BadRequest;
  }
  StateStore::Session session = StateStore().open();
  ControllerState state;
  if (!session.ok() || !session.load(binding.controller, state)) {
    return storeFailure(session);
  }
  if (!state.driver.enabled) {
    return SimStatus::Disabled;
  }
  // DriverStartup::run raises startCount on each enable, so a link opened before it no longer
  // matches.
  if (state.driver.startCount != binding.startCount) {
    return SimStatus::Stale;
  }
  // The hook works on a copy; only an Answered record reaches the caller, and an answer from the
  // hook returns without saving the state.
  if (const RequestHook hook = currentHook()) {
    SimRequest answer = record;
    switch (hook(binding.controller, code, answer)) {
    case HookAnswer::Answered:
      record = answer;
      return SimStatus::Ok;
    case HookAnswer::Refuse:
      return SimStatus::Refused;
    case HookAnswer::Serve:
      break;
    }
  }
  if (code == code::READ_PACKAGE_COUNTERS || code == code::SET_PHY_UTP_CHECKER) {
    // Kept in the state even when the request is refused: the frames were carried.
    if (const std::string failure = foldWireTraffic(session.root().path(), binding.controller, state);
        !failure.empty()) {
      return unusableRoot(failure);
    }
  }
  // The clock is read only if a handler asks for the time, through this session.
  const RequestContext context([&session] { return session.clock().nowMs(); });
  const bool served = RequestDispatcher::serve(state, code, record, context);
  // The state is saved even when the request was refused, so traffic folded above stays in the
  // state.
  if (!session.save(state)) {
    return storeFailure(session);
  }
  return served ? SimStatus::Ok : SimStatus::Refused;
}

SimStatus SimApi::listDevices(std::vector<DeviceEntry>& entries) {
  entries.clear();
  StateStore::Session session = StateStore().openInitialized();
  if (!session.ok() || !session.loadDevices(entries)) {
    return storeFailure(session);
  }
  // Controllers are appended after the ordinary devices, and the stable sort keeps that order
  // among entries with equal positions.
  for (int id : session.controllerIds()) {
    ControllerState state;
    if (!session.load(id, state)) {
      entries.clear();
      return storeFailure(session);
    }
    entries.push_back(state.listEntry());
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DeviceEntry& a, const DeviceEntry& b) { return a.position < b.position; });
  return SimStatus::Ok;
}

SimStatus SimApi::setControllerEnabled(int controller, bool enabled) {
  StateStore::Session session = StateStore().openInitialized();
  ControllerState state;
  if (!session.ok() || !session.load(controller, state)) {
    return storeFailure(session);
  }
  // An injected failure still saves the state, then answers Refused without changing the enabled
  // flag.
  if (state.faults.shouldFail(enabled ? "enable" : "disable")) {
    return session.save(state) ? SimStatus::Refused : storeFailure(session);
  }
  // Start-up runs only when a disabled controller is enabled; if it fails, nothing is saved and
  // the controller stays as stored.
  if (std::string failure;
      enabled && !state.driver.enabled && !DriverStartup::run(state, session.root(), session.clock().nowMs(), failure)) {
    return unusableRoot(failure);
  }
  state.driver.enabled = enabled;
  return session.save(state) ? SimStatus::Ok : storeFailure(session);
}

} // namespace qzsim
