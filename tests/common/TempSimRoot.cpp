/*
 * Makes a fresh folder with mkdtemp and points QZ6295_SIM_ROOT at it through a ScopedEnv for the
 * object's life, then removes the folder. runCommand runs a shell line through popen and collects
 * what it printed.
 */
#include "TempSimRoot.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

namespace {

std::filesystem::path makeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzsim-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::abort();
  }
  return pattern;
}

} // namespace

// m_path is declared before m_setting, so the folder exists before the variable names it.
TempSimRoot::TempSimRoot() : m_path(makeTempFolder()), m_setting("QZ6295_SIM_ROOT", m_path.c_str()) {}

TempSimRoot::~TempSimRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

int runCommand(const std::string& command, std::string& out, bool mergeStderr) {
  out.clear();
  const std::string full = mergeStderr ? command + " 2>&1" : command;
  FILE* pipe = ::popen(full.c_str(), "r");
  if (pipe == nullptr) {
    return -1;
  }
  std::array<char, 4096> chunk{};
  size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    out.append(chunk.data(), n);
  }
  const int status = ::pclose(pipe);
  // A command ended by a signal gives -1, like a popen that could not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qztest
