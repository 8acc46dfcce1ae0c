/*
 * Keeps the reason for each thread's last failed call and passes it to one process-wide hook.
 * noteFailure records a session's error and picks the status. storeFailure and unusableRoot also
 * call the hook, which setFailureHook may replace from any thread.
 */
#include "SimFailure.h"

#include <mutex>

namespace qzsim {

namespace {

thread_local std::string t_lastFailure;

// Made on first use: the platform installs its hook before main, perhaps
// before this file's own statics are made.
struct Hook {
  std::mutex mutex;
  SimApi::FailureHook hook;
};

Hook& failureHook() {
  static Hook hook;
  return hook;
}

} // namespace

SimStatus noteFailure(const StateStore::Session& session) {
  t_lastFailure = session.error();
  // NotFound needs both ok() and missing(); every other combination is Unavailable.
  return session.ok() && session.missing() ? SimStatus::NotFound : SimStatus::Unavailable;
}

SimStatus storeFailure(const StateStore::Session& session) {
  const SimStatus status = noteFailure(session);
  return status == SimStatus::Unavailable ? unusableRoot() : status;
}

SimStatus unusableRoot() {
  SimApi::FailureHook hook;
  {
    std::lock_guard<std::mutex> lock(failureHook().mutex);
    // The hook is copied under the lock and called after the lock is released, so a hook that
    // calls setFailureHook does not deadlock.
    hook = failureHook().hook;
  }
  if (hook) {
    hook(t_lastFailure);
  }
  return SimStatus::Unavailable;
}

SimStatus unusableRoot(const std::string& reason) {
  t_lastFailure = reason;
  return unusableRoot();
}

const std::string& lastFailure() { return t_lastFailure; }

void setFailureHook(SimApi::FailureHook hook) {
  std::lock_guard<std::mutex> lock(failureHook().mutex);
  failureHook().hook = std::move(hook);
}

} // namespace qzsim
