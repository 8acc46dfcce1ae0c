// A file in the fuzz folder holding one input, under a name no earlier input
// had (so that a reader that keeps what it read by name never answers from
// another input's file), removed when the check is done with it.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qzfuzz {

class FuzzFile {
public:
  // stem-<number><extension>, holding bytes.
  FuzzFile(std::string_view stem, std::string_view extension, std::string_view bytes);
  ~FuzzFile();
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // Whether the file still holds exactly bytes.
  bool holds(std::string_view bytes) const;

private:
  std::filesystem::path m_path;
};

} // namespace qzfuzz
