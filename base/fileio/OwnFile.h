// A file a program keeps for itself, read whole from a folder it holds open:
// never through a symbolic link, never waiting on what is no file (a FIFO, a
// device), and never more than such a file can hold, so that whatever someone
// else put in its place is refused at once.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace qz::posix {

class OwnFile {
public:
  struct Reading {
    enum class Outcome { Read, Missing, NotAFile, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    int error = 0;       // the errno of a failed read
    mode_t type = 0;     // what sits at the name when it is no regular file (S_IFLNK for a link)
    bool ok() const { return outcome == Outcome::Read; }
    // Why the file at path was not read as `wanted` ("a state file"): "<path>
    // is a FIFO, not a state file", or the system's reason.
    std::string reason(const std::filesystem::path& path, const std::string& wanted) const;
  };

  // The bytes of name, below the open folder `folder`, when it is a regular
  // file of at most maxSize bytes.
  static Reading read(int folder, const std::string& name, size_t maxSize, std::string& bytes);
};

} // namespace qz::posix
