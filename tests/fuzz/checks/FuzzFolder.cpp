/*
 * Owns one temporary folder per process, made by mkdtemp on the first path() call and removed with
 * everything in it by the static's destructor, or earlier by removeNow. It also provides
 * byte-exact reading, and a replace that writes a sibling ".edit" file and renames it over the
 * target.
 */
#include "FuzzFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qzfuzz {

FuzzFolder::FuzzFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qz-fuzz-XXXXXX").string();
  // mkdtemp fills in the Xs in place, which is why it takes pattern.data(). Without a folder no
  // check can run, so a failure aborts.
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
  // A function-local static, made on the first call and destroyed at normal exit.
  static const FuzzFolder folder;
  return folder.m_path;
}

void FuzzFolder::removeNow() {
  std::error_code ignored;
  std::filesystem::remove_all(path(), ignored);
}

std::string FuzzFolder::bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, the same as an empty file.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FuzzFolder::replace(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path next = path.string() + ".edit";
  std::ofstream(next, std::ios::binary) << bytes;
  // rename replaces an existing target and throws on failure.
  std::filesystem::rename(next, path);
}

} // namespace qzfuzz
