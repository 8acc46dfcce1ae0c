// A private temporary folder for the checks that need files, made at first
// use and removed with everything in it when the process ends.
#pragma once
#include <filesystem>

namespace qzfuzz {

class FuzzFolder {
public:
  static const std::filesystem::path& path();

private:
  FuzzFolder();
  ~FuzzFolder();
  std::filesystem::path m_path;
};

} // namespace qzfuzz
