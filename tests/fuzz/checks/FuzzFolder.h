// A private temporary folder for the checks that need files, made at first
// use and removed with everything in it when the process ends; and the plain
// file reading and writing those checks share (through the standard streams,
// apart from the readers they check).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qzfuzz {

class FuzzFolder {
public:
  static const std::filesystem::path& path();
  // Removes the folder with everything in it now, for a process about to end
  // without its static objects' destructors (an abort).
  static void removeNow();

  // The bytes of the file at path (none when it cannot be read).
  static std::string bytesOf(const std::filesystem::path& path);
  // bytes put in place at path as an editor saves them: a new file under the name.
  static void replace(const std::filesystem::path& path, std::string_view bytes);

private:
  FuzzFolder();
  ~FuzzFolder();
  std::filesystem::path m_path;
};

} // namespace qzfuzz
