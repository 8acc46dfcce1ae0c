// A private virtual-controller state root for one test, removed afterwards.
#pragma once
#include <filesystem>
#include <string>

#include "ScopedEnv.h"

namespace qztest {

class TempSimRoot {
public:
  TempSimRoot();
  ~TempSimRoot();
  TempSimRoot(const TempSimRoot&) = delete;
  TempSimRoot& operator=(const TempSimRoot&) = delete;

  const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
  ScopedEnv m_setting;
};

// Runs a command line through the shell; returns the exit status and fills out
// with what it wrote to standard output (and standard error when mergeStderr).
int runCommand(const std::string& command, std::string& out, bool mergeStderr = false);

} // namespace qztest
