// The texts of the state root's files as this process last read them. Every
// request reads the controller's file, which nothing changed in the meantime
// far more often than not: a text is given from memory only when nothing can
// have changed the file since.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "FileMark.h"
#include "OwnFile.h"

namespace qz::posix {

class FileTextCache {
public:
  static FileTextCache& instance();

  // The text of name in the open folder `folder`, as OwnFile::read gives it
  // (path names the file, here and in the reasons). Remembered texts are
  // given only while the root's change count (raised before every write
  // through a session) is the one they were read under, and the file still
  // has the same identity, size and times, which were old enough when it was
  // read that an edit by hand within the file system's time granularity
  // cannot hide behind them.
  OwnFile::Reading read(int folder, const std::string& name, const std::filesystem::path& path, uint64_t changeCount,
                        size_t maxSize, std::string& text);

private:
  struct Entry {
    uint64_t changeCount = 0;
    FileMark mark;
    bool settled = false;
    std::string text;
  };

  // Whether the remembered file exists (its text then in text); nothing when
  // the file is not known to be unchanged.
  std::optional<bool> remembered(const std::string& key, uint64_t changeCount, const FileMark& mark, std::string& text);
  void remember(const std::string& key, Entry entry);

  std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

} // namespace qz::posix
