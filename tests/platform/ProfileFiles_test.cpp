// The profile files' parsed copies: a copy is used again only while its file
// holds the bytes it was parsed from, however large the file and wherever an
// edit that keeps the file's size and time lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProfileFiles.h"
#include "TempDir.h"

namespace {

using qz::posix::ProfileFiles;

std::wstring valueOf(const std::filesystem::path& path) {
  const ProfileFiles::Read read = ProfileFiles::instance().read(path.string());
  if (read.status != ProfileFiles::Status::Ok) {
    return L"(unread)";
  }
  return read.document->value(L"a", L"k").value_or(L"(none)");
}

// Where in a file of several 64 KiB pieces an edit lands: its first byte, both
// sides of a piece's end, its last byte.
class ProfileFilesEditInPlace : public ::testing::TestWithParam<size_t> {};

TEST_P(ProfileFilesEditInPlace, IsSeenWhereverItLies) {
  qztest::TempDir dir;
  const auto path = dir.path() / "large.ini";
  // A comment line fills the file around the key; the key comes first.
  const std::string head = "[a]\nk=1\n;";
  const size_t size = 3 * 65536 + 100;
  std::string bytes = head + std::string(size - head.size() - 1, 'x') + "\n";
  { std::ofstream(path, std::ios::binary) << bytes; }
  const auto modified = std::filesystem::last_write_time(path);
  ASSERT_EQ(valueOf(path), L"1");

  const size_t at = GetParam() < size - 1 ? GetParam() : size - 2;
  // The key's value when the edit is the key's own; else one filler byte.
  const bool onKey = at == 6;
  bytes[at] = onKey ? '2' : 'y';
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);  // same file, same size
    file.seekp(static_cast<std::streamoff>(at));
    file.put(bytes[at]);
  }
  std::filesystem::last_write_time(path, modified);  // as if within one clock tick
  const ProfileFiles::Read read = ProfileFiles::instance().read(path.string());
  ASSERT_EQ(read.status, ProfileFiles::Status::Ok);
  EXPECT_EQ(read.document->bytes(), bytes);
  EXPECT_EQ(read.document->value(L"a", L"k").value_or(L""), onKey ? L"2" : L"1");
}

INSTANTIATE_TEST_SUITE_P(Offsets, ProfileFilesEditInPlace,
                         ::testing::Values(size_t{6}, size_t{65535}, size_t{65536}, size_t{2 * 65536 + 1},
                                           size_t{1} << 30));

} // namespace
