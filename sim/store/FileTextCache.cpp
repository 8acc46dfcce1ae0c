/*
 * Remembers the text of files read through it, keyed by path, so an unchanged file is not read
 * again. A cached text is trusted only when it is settled, the caller's change count matches, and
 * a fresh stat gives an equal Mark. A missing file is remembered too. One mutex guards the map,
 * which holds at most 64 paths.
 */
#include "FileTextCache.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <sys/stat.h>

#include "AtomicFile.h"

namespace qzsim {

namespace {

// File times advance in ticks of a few milliseconds: a file changed less than
// this before it was read could change again with the same times.
constexpr int64_t SETTLE_NS = 100'000'000;
constexpr size_t MAX_ENTRIES = 64;

int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

int64_t wallClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

} // namespace

FileTextCache& FileTextCache::instance() {
  static FileTextCache cache;
  return cache;
}

FileTextCache::Mark FileTextCache::markOf(const std::filesystem::path& path, int& statErrno) {
  struct stat info {};
  Mark mark;
  statErrno = 0;
  if (::stat(path.c_str(), &info) != 0) {
    statErrno = errno;
    return mark;
  }
  mark.exists = true;
  mark.device = info.st_dev;
  mark.inode = info.st_ino;
  mark.size = info.st_size;
  mark.modifiedNs = nanoseconds(info.st_mtim);
  mark.changedNs = nanoseconds(info.st_ctim);
  return mark;
}

bool FileTextCache::read(const std::filesystem::path& path, uint64_t changeCount, std::string& text) {
  const std::string key = path.string();
  int statErrno = 0;
  const Mark mark = markOf(path, statErrno);
  // Taken after the stat. A file whose newest time is within SETTLE_NS of this moment may still
  // change with the same times, so it is not settled.
  const int64_t markedAt = wallClockNs();
  // Any other stat error skips the cache and reads the file directly.
  if (mark.exists || statErrno == ENOENT) {
    if (const std::optional<bool> known = remembered(key, changeCount, mark, text)) {
      errno = *known ? 0 : ENOENT;
      return *known;
    }
  }
  Entry entry{changeCount, mark, false, {}};
  if (!AtomicFile::read(path, entry.text)) {
    const int readErrno = errno;
    if (readErrno == ENOENT && !mark.exists) {
      entry.settled = true;  // a missing file has no times to doubt
      remember(key, std::move(entry));
    }
    errno = readErrno;
    return false;
  }
  // Example: modified at 5.00 s and read at 5.05 s gives 5.10 > 5.05. The entry is stored but not
  // trusted, so the next call reads the file again.
  entry.settled = mark.exists && std::max(mark.modifiedNs, mark.changedNs) + SETTLE_NS < markedAt;
  text = entry.text;
  remember(key, std::move(entry));
  return true;
}

std::optional<bool> FileTextCache::remembered(const std::string& key, uint64_t changeCount, const Mark& mark,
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
    // At 64 paths, a new path drops the entry with the smallest key, which is the map's first.
    m_entries.erase(m_entries.begin());
  }
  m_entries[key] = std::move(entry);
}

} // namespace qzsim
