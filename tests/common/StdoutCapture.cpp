#include "StdoutCapture.h"

#include <cstdlib>
#include <unistd.h>  // dup and dup2; MinGW's unistd.h has them too

#include "TempDir.h"

namespace qztest {

namespace {
std::filesystem::path capturePath(const TempDir& dir) { return dir.path() / "stdout"; }
} // namespace

StdoutCapture::StdoutCapture() : m_dir(std::make_unique<TempDir>()) {
  std::fflush(stdout);
  // Binary, so that Windows' C runtime adds no carriage returns: the text reads
  // as it does on Linux.
  m_file = std::fopen(capturePath(*m_dir).string().c_str(), "wb");
  if (m_file == nullptr) {
    std::abort();
  }
  m_saved = ::dup(::fileno(stdout));
  ::dup2(::fileno(m_file), ::fileno(stdout));
}

StdoutCapture::~StdoutCapture() { restore(); }

std::string StdoutCapture::text() {
  if (m_saved < 0) {
    return "";
  }
  restore();
  return readBytes(capturePath(*m_dir));
}

void StdoutCapture::restore() {
  if (m_saved < 0) {
    return;
  }
  std::fflush(stdout);
  ::dup2(m_saved, ::fileno(stdout));
  ::close(m_saved);
  m_saved = -1;
  std::fclose(m_file);
  m_file = nullptr;
}

} // namespace qztest
