#include "FuzzFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qzfuzz {

FuzzFolder::FuzzFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qz-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  m_path = pattern;
}

FuzzFolder::~FuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

const std::filesystem::path& FuzzFolder::path() {
  static const FuzzFolder folder;
  return folder.m_path;
}

} // namespace qzfuzz
