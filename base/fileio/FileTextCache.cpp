/*
 * Serves one cache for the whole process. read stats the name without following links, and
 * remembered gives a settled entry with the same change count and mark. Otherwise the file is read
 * through OwnFile and the result is stored. The mutex guards only the map, so two callers may read
 * the same file at once, and the later remember wins.
 */
#include "FileTextCache.h"

#include <cerrno>
#include <optional>

namespace qz::posix {

namespace {

// The state root lies where the virtual controller keeps it, on a file system
// whose times advance in ticks of milliseconds.
constexpr int64_t SETTLE_NS = 100'000'000;
constexpr size_t MAX_ENTRIES = 64;

} // namespace

FileTextCache& FileTextCache::instance() {
  static FileTextCache cache;
  return cache;
}

OwnFile::Reading FileTextCache::read(int folder, const std::string& name, const std::filesystem::path& path,
                                     uint64_t changeCount, size_t maxSize, std::string& text) {
  using Outcome = OwnFile::Reading::Outcome;
  const std::string key = path.string();
  int statErrno = 0;
  const FileMark mark = FileMark::of(folder, name, statErrno);
  const int64_t markedAt = FileMark::nowNs();
  // A stat that fails for any reason other than ENOENT skips the cache, so that OwnFile::read
  // reports what is there.
  if (mark.exists || statErrno == ENOENT) {
    if (const std::optional<bool> known = remembered(key, changeCount, mark, text)) {
      return *known ? OwnFile::Reading{Outcome::Read} : OwnFile::Reading{Outcome::Missing, ENOENT};
    }
  }
  // Settledness is judged against the clock taken right after the stat and before the read.
  Entry entry{changeCount, mark, mark.settledAt(markedAt, SETTLE_NS), {}};
  const OwnFile::Reading reading = OwnFile::read(folder, name, maxSize, entry.text);
  // Failed reads are not remembered. A file missing both at the stat and at the open is remembered
  // as missing.
  if (reading.ok() || (reading.outcome == Outcome::Missing && !mark.exists)) {
    if (reading.ok()) {
      text = entry.text;
    }
    remember(key, std::move(entry));
  }
  return reading;
}

std::optional<bool> FileTextCache::remembered(const std::string& key, uint64_t changeCount, const FileMark& mark,
                                              std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_entries.find(key);
  if (it == m_entries.end() || !it->second.settled || it->second.changeCount != changeCount ||
      !(it->second.mark == mark)) {
    return std::nullopt;
  }
  if (mark.exists) {
    text = it->second.text;
  }
  return mark.exists;
}

void FileTextCache::remember(const std::string& key, Entry entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_entries.size() >= MAX_ENTRIES && m_entries.find(key) == m_entries.end()) {
    // Past 64 names, the entry that comes first in key order is dropped, not the oldest one.
    m_entries.erase(m_entries.begin());
  }
  m_entries[key] = std::move(entry);
}

} // namespace qz::posix
