/*
 * Writes one input to a newly numbered file in the fuzz folder and removes that file when the
 * object goes.
 */
#include "FuzzFile.h"

#include <fstream>

#include "FuzzFolder.h"

namespace qzfuzz {

namespace {

std::filesystem::path freshPath(std::string_view stem, std::string_view extension) {
  // A process-wide counter that only grows: stem "a" with ".ini" gives a-0.ini, then a-1.ini.
  static unsigned fileNumber = 0;
  return FuzzFolder::path() / (std::string(stem) + "-" + std::to_string(fileNumber++) + std::string(extension));
}

} // namespace

FuzzFile::FuzzFile(std::string_view stem, std::string_view extension, std::string_view bytes)
    : m_path(freshPath(stem, extension)) {
  std::ofstream(m_path, std::ios::binary) << bytes;
}

FuzzFile::~FuzzFile() {
  std::error_code ignored;
  // Errors are ignored, so the destructor never throws.
  std::filesystem::remove(m_path, ignored);
}

bool FuzzFile::holds(std::string_view bytes) const { return FuzzFolder::bytesOf(m_path) == bytes; }

} // namespace qzfuzz
