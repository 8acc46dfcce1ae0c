// What this process writes to its standard output while the capture lives: the
// C runtime's buffer and the file descriptor alike, so printf, std::cout and
// the console helpers all land in it. The output is restored by text() or, at
// the latest, when the capture ends (an assertion that leaves the test early).
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace qztest {

class TempDir;

class StdoutCapture {
public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Ends the capture and returns what was written; "" when called again.
  std::string text();

private:
  void restore();

  std::unique_ptr<TempDir> m_dir;
  std::FILE* m_file = nullptr;
  int m_saved = -1;
};

} // namespace qztest
