// The INI files behind the profile functions, shared by their POSIX
// stand-ins and the virtual driver, which reads the LED simulation file as the
// programs do. Each read and write goes to the file, but a parsed copy of
// every file is kept and used again while the file is the one it was parsed
// from (same device, inode, size and modification time), so that a series of
// reads of a large file parses it once. A copy whose file changed so recently
// that a further change could leave the same time is checked against the
// file's bytes before it is used again.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "FileDescriptor.h"
#include "FileMark.h"
#include "IniDocument.h"

namespace qz::posix {

class ProfileFiles {
public:
  enum class Status { Ok, Missing, Failed };
  struct Read {
    Status status = Status::Failed;
    int error = 0;  // errno when not Ok
    std::shared_ptr<const IniDocument> document;
  };
  // What a change did to the document: Unchanged leaves the file as it is.
  enum class Change { Changed, Unchanged };

  static ProfileFiles& instance();

  // The parsed file at path (a POSIX path).
  Read read(const std::string& path);
  // Applies change to the file's document (an empty one when the file is
  // missing) and writes it atomically (AtomicFile), with the old file's mode.
  // Writers in one directory take turns. A missing file is created even when
  // nothing changed. A symbolic link at path is followed, so that the file it
  // names is changed; without throughLink it is refused (ELOOP), as a file a
  // program keeps for itself is. Returns 0 or the errno.
  int write(const std::string& path, const std::function<Change(IniDocument&)>& change, bool throughLink = true);

private:
  struct Entry {
    std::string path;
    FileMark identity;
    // When the file was last read or written; a change after it would show
    // in the identity unless the modification time is this recent.
    int64_t checkedNs = 0;
    std::shared_ptr<IniDocument> document;
    uint64_t lastUse = 0;
  };

  static FileDescriptor open(const std::string& path, struct stat& st, int& error, bool throughLink = true);
  // The document of the open file fd, from the cache when it is still the
  // same; null with error set when the file cannot be read.
  std::shared_ptr<IniDocument> load(const std::string& path, int fd, const struct stat& st, int& error);
  std::shared_ptr<IniDocument> cached(const std::string& path, const FileMark& identity, bool& trusted);
  void store(const std::string& path, const FileMark& identity, int64_t checkedNs, std::shared_ptr<IniDocument> document);
  // Takes a document out of the cache for a writer: its own when no reader
  // holds it, else a copy.
  std::shared_ptr<IniDocument> take(const std::string& path, std::shared_ptr<IniDocument> document);

  std::mutex m_mutex;
  std::vector<Entry> m_entries;
  uint64_t m_uses = 0;
};

} // namespace qz::posix
