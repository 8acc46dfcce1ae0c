// Sets an environment variable (or, given no value, clears it) for the life of
// the object and puts back what was there before.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace qztest {

class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* previous = std::getenv(name)) {
      m_previous = previous;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_previous) {
      ::setenv(m_name.c_str(), m_previous->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

} // namespace qztest
