// A private temporary folder for one test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <string>

namespace qztest {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // A path inside the folder, as the wide text the Windows services take.
  std::wstring file(const std::string& name) const { return (m_path / name).wstring(); }

private:
  std::filesystem::path m_path;
};

// Whole-file helpers for tests that check bytes on disk.
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace qztest
