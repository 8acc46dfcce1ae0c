// The path helpers that work on path text alone, the same on every platform.
#include "KoraUtility.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryOfPath, KeepsUpToTheLastSeparator) {
  const struct {
    const wchar_t* path;
    const wchar_t* directory;
  } cases[] = {
      {L"C:\\a\\b.exe", L"C:\\a\\"}, {L"C:/a/b.exe", L"C:/a/"}, {L"a\\b/c", L"a\\"},  // the backslash wins
      {L"b.exe", L"b.exe"},          {L"", L""},                {L"C:\\a\\", L"C:\\a\\"},
      {L"/usr/bin/fuseforge", L"/usr/bin/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getDirectoryOfPath(c.path), c.directory) << c.path;
  }
}

} // namespace
