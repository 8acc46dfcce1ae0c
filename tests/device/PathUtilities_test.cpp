// The path helpers that work on path text alone, the same on every platform.
#include "KoraUtility.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Both take a backslash before a slash, as Windows takes either; the name is
// what follows a separator that has text after it.
TEST(PathSplitting, FolderAndFileName) {
  const struct {
    const wchar_t* path;
    const wchar_t* directory;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\a\\b.exe", L"C:\\a\\", L"b.exe"},
      {L"C:/a/b.exe", L"C:/a/", L"b.exe"},
      {L"/usr/bin/fuseforge", L"/usr/bin/", L"fuseforge"},
      {L"a\\b/c", L"a\\", L"b/c"},  // the backslash wins
      {L"a/b\\c.cfg", L"a/b\\", L"c.cfg"},
      {L"b.exe", L"b.exe", L"b.exe"},
      {L"", L"", L""},
      {L"C:\\a\\", L"C:\\a\\", L"C:\\a\\"},  // nothing after the last separator
      {L"/cfg/", L"/cfg/", L"/cfg/"},
      {L"a/b\\", L"a/b\\", L"b\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getDirectoryOfPath(c.path), c.directory) << narrow(c.path);
    EXPECT_EQ(getFileNameOfPath(c.path), c.name) << narrow(c.path);
  }
}

} // namespace
