// The profile functions as the INI helper and the programs rely on them.
#include "qz/win32.h"
#include "../common/CaseName.h"
#include "../common/Platform.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using qztest::readBytes;
using qztest::TempDir;
using qztest::writeBytes;

const wchar_t* orNull(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

// Where Windows' own profile functions give another result than the POSIX
// stand-ins, by design or under Wine.
enum class Differs {
  No,
  AnsiCodePage,  // an 8-bit file is UTF-8 on POSIX, the ANSI code page on Windows
  UnderWine,     // Wine departs from Windows here; the expectation is Windows'
};

// Skips a case that this platform answers differently; true when skipped.
bool skipWhere(Differs differs) {
  // A case marked AnsiCodePage expects the UTF-8 reading of 8-bit text, so it is skipped only on
  // Windows; on POSIX it runs.
  if (differs == Differs::AnsiCodePage && qztest::onWindows()) {
    return true;
  }
  // UnderWine cases carry the Windows expectation, so they run on Windows and on POSIX and are
  // skipped only when the tests run under Wine.
  return differs == Differs::UnderWine && qztest::underWine();
}

// One call of GetPrivateProfileStringW and what it must give. A null section together with a null
// key asks for the list of section names, and a null key alone asks for the key names of the
// section.
struct ReadCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  std::optional<std::wstring> section;
  std::optional<std::wstring> key;
  std::optional<std::wstring> defaultValue;
  // The buffer size in characters, passed as nSize; expectedResult is the count written without
  // the final NUL, so "0x03" in a 64-character buffer gives 4.
  DWORD size;
  DWORD expectedResult;
  std::wstring expectedBuffer;  // the first expectedBuffer.size() characters, NULs included
  Differs differs = Differs::No;
};

// Cutting follows two rules here: a value keeps size - 1 characters, so "abcdef" with size 4 gives
// "abc" and 3, while a name list keeps size - 2, so sections a, bb, c with size 5 give "a\0b\0\0"
// and 3. A list ends with an extra NUL, so "a\0b\0c\0\0" is seven characters for a result of 6.
const ReadCase kReadCases[] = {
    {"plain value", "[Device]\nBus=0x03\n", L"Device", L"Bus", L"", 64, 4, {L"0x03\0", 5}},
    {"names without regard to case", "[LED]\nS0-A00B=0xE000\n", L"led", L"s0-a00b", L"", 64, 6, {L"0xE000\0", 7}},
    {"names and value trimmed", "  [ a ]  \n  k  =  v w  \n", L"a", L"k", L"", 64, 3, {L"v w\0", 4}},
    {"first key wins", "[a]\nk=1\nk=2\n", L"a", L"k", L"", 64, 1, {L"1\0", 2}},
    {"first section wins", "[a]\nk=1\n[a]\nj=3\n", L"a", L"j", L"none", 64, 4, {L"none\0", 5}},
    {"missing key gives default without trailing blanks", "[a]\nk=1\n", L"a", L"x", L"def  ", 64, 3, {L"def\0", 4}},
    {"missing key with null default", "[a]\nk=1\n", L"a", L"x", std::nullopt, 64, 0, {L"\0", 1}},
    {"missing file gives default", std::nullopt, L"a", L"k", L"dflt", 64, 4, {L"dflt\0", 5}},
    {"quotes removed", "[a]\nk=\"quoted value\"\nj='x'\n", L"a", L"k", L"", 64, 12, {L"quoted value\0", 13}},
    {"a single quote stays", "[a]\nk=\"\n", L"a", L"k", L"", 64, 1, {L"\"\0", 2}},
    {"empty value", "[a]\nk=\n", L"a", L"k", L"d", 64, 0, {L"\0", 1}},
    {"value cut to size - 1", "[a]\nk=abcdef\n", L"a", L"k", L"", 4, 3, {L"abc\0", 4}},
    {"value filling the buffer also gives size - 1", "[a]\nk=abc\n", L"a", L"k", L"", 4, 3, {L"abc\0", 4}},
    {"size 1 holds only the NUL", "[a]\nk=abc\n", L"a", L"k", L"", 1, 0, {L"\0", 1}},
    {"CRLF line ends", "[a]\r\nk=v\r\n", L"a", L"k", L"", 64, 1, {L"v\0", 2}},
    {"last line without line end", "[a]\nk=v", L"a", L"k", L"", 64, 1, {L"v\0", 2}},
    {"keys before the first section belong to none", "k=1\n[a]\nj=2\n", L"a", L"k", L"no", 64, 2, {L"no\0", 3}},
    {"UTF-8 text", "[a]\nname=Gr\xC3\xBC\xC3\x9F" "e\n", L"a", L"name", L"", 64, 5, {L"Gr\u00FC\u00DFe\0", 6},
     Differs::AnsiCodePage},
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF[a]\nk=v\n", L"a", L"k", L"", 64, 1, {L"v\0", 2}},
    {"UTF-16LE with byte-order mark", std::string("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xFC\0\r\0\n\0", 22), L"a", L"k", L"", 64, 1,
     {L"\u00FC\0", 2}},
    {"section names", "[a]\nx=1\n[b]\n\n[c]\n", std::nullopt, std::nullopt, L"", 64, 6, {L"a\0b\0c\0\0", 7}},
    {"section names leave out an empty one", "[]\nx=1\n[LED]\nk=2\n", std::nullopt, std::nullopt, L"", 64, 4, {L"LED\0\0", 5}},
    {"section names cut to size - 2", "[a]\nx=1\n[bb]\n[c]\n", std::nullopt, std::nullopt, L"", 5, 3, {L"a\0b\0\0", 5}},
    // Wine ends the empty list with one NUL.
    {"section names of a missing file", std::nullopt, std::nullopt, std::nullopt, L"", 64, 0, {L"\0\0", 2}, Differs::UnderWine},
    {"key names skip comments and blank lines", "[a]\nx=1\n; note\n\ny=2\n[b]\nz=3\n", L"A", std::nullopt, L"", 64, 4,
     {L"x\0y\0\0", 5}},
    {"key names cut to size - 2", "[a]\nxyz=1\nw=2\n", L"a", std::nullopt, L"", 4, 2, {L"xy\0\0", 4}},
    {"key names of a missing section", "[a]\nx=1\n", L"b", std::nullopt, L"", 64, 0, {L"\0\0", 2}},
    {"names asked for with blanks around them", "[a]\nk=v\n", L" a ", L"\tk ", L"", 64, 1, {L"v\0", 2}},
    // Wine trims the names of a value's lookup only.
    {"key names asked for with blanks around the section", "[a]\nx=1\n", L" a ", std::nullopt, L"", 64, 2, {L"x\0\0", 3},
     Differs::UnderWine},
    {"a line without = gives the default", "[a]\nflag\n", L"a", L"flag", L"dflt", 64, 4, {L"dflt\0", 5}},
    {"key names leave out lines without =", "[a]\nx=1\nflag\ny=2\n", L"a", std::nullopt, L"", 64, 4, {L"x\0y\0\0", 5}},
    {"a section name ends at the last ]", "[LED]x]\nk=1\n", L"LED]x", L"k", L"", 64, 1, {L"1\0", 2}},
    {"a section name with ] is not the name before it", "[LED]x]\nk=1\n", L"LED", L"k", L"none", 64, 4, {L"none\0", 5}},
    // A NUL in the file ends the value; the line after it is read as usual.
    {"a NUL ends a value", std::string("[a]\nk=0x98\0" "66\nn=1\n", 18), L"a", L"k", L"", 64, 4, {L"0x98\0", 5}},
    {"a line after a NUL", std::string("[a]\nk=0x98\0" "66\nn=1\n", 18), L"a", L"n", L"", 64, 1, {L"1\0", 2}},
    {"a NUL in a UTF-16 value", std::string("\xFF\xFE[\0a\0]\0\n\0k\0=\0" "5\0\0\0" "6\0\n\0", 22), L"a", L"k", L"", 64, 1,
     {L"5\0", 2}},
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesValueAndResult) {
  const ReadCase& c = GetParam();
  if (skipWhere(c.differs)) {
    GTEST_SKIP();
  }
  TempDir dir;
  const std::wstring file = dir.file("t.ini");
  if (c.file) {
    writeBytes(dir.path() / "t.ini", *c.file);
  }
  // Eight '#' characters past c.size act as sentinels, so a write beyond nSize shows up without
  // touching memory outside the vector.
  std::vector<wchar_t> buffer(c.size + 8, L'#');
  const DWORD result =
      GetPrivateProfileStringW(orNull(c.section), orNull(c.key), orNull(c.defaultValue), buffer.data(), c.size, file.c_str());
  EXPECT_EQ(result, c.expectedResult);
  // Only the first expectedBuffer.size() characters are compared; what lies after them up to nSize
  // is not part of the expectation.
  EXPECT_EQ(std::wstring(buffer.data(), c.expectedBuffer.size()), c.expectedBuffer);
  // The first character past nSize must still be the sentinel, even when the value or list was cut
  // to fit.
  EXPECT_EQ(buffer[c.size], L'#') << "wrote past the buffer";
}

// The lambda names each instance from the case's name text through caseName, so a failure names
// the case rather than an index.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases), [](const auto& info) { return qztest::caseName(info.param.name); });

struct IntCase {
  const char* text;
  UINT expected;
};

// Examples of the parse traced by the table: "0x1F" is read as hex and gives 31; "0X10" stops at
// the capital X and gives 0; "12abc" stops at the first letter and gives 12; "-1" comes back as
// UINT 0xFFFFFFFF; a value with no digits, like "abc", gives 0 rather than the default.
TEST(ProfileInt, ReadsNumbersLikeWindows) {
  const IntCase cases[] = {
      {"42", 42}, {" 17 ", 17}, {"0x1F", 31}, {"0X10", 0}, {"0o17", 15}, {"0b101", 5}, {"-1", 0xFFFFFFFFu}, {"12abc", 12}, {"abc", 0}, {"+8", 8},
  };
  TempDir dir;
  for (const IntCase& c : cases) {
    // The same n.ini is rewritten for every case, so each read must see the new bytes and not a
    // copy parsed from an earlier case.
    writeBytes(dir.path() / "n.ini", std::string("[n]\nv=") + c.text + "\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"v", 99, dir.file("n.ini").c_str()), c.expected) << c.text;
  }
  writeBytes(dir.path() / "n.ini", "[n]\nempty=\n");
  // An empty value gives the default, 99, unlike "abc", which gives 0.
  EXPECT_EQ(GetPrivateProfileIntW(L"n", L"empty", 99, dir.file("n.ini").c_str()), 99u);
  EXPECT_EQ(GetPrivateProfileIntW(L"n", L"missing", 7, dir.file("n.ini").c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileIntW(L"n", L"v", 5, dir.file("none.ini").c_str()), 5u);
}

// One call of WritePrivateProfileStringW and the file's bytes afterwards. A null value deletes the
// key, and a null key with a null value deletes the whole section.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  std::optional<std::wstring> section;
  std::optional<std::wstring> key;
  std::optional<std::wstring> value;
  // Passed through profileLines before it is compared, unless windowsAfter applies on Windows.
  std::string after;
  Differs differs = Differs::No;
  // What Windows leaves where it is not `after` with CRLF line ends: it
  // rewrites a file it changes with CRLF throughout and leaves one it does not change alone.
  std::optional<std::string> windowsAfter = std::nullopt;
};

// Names are matched without regard to case, yet the spelling found in the file is kept, as with
// "Key" written through "key". The lines it does not touch keep their bytes, including 8-bit text
// and comments. A deletion that finds nothing leaves the file as it was.
const WriteCase kWriteCases[] = {
    {"replaces in place", "[a]\nk=1\nj=2\n", L"a", L"k", L"9", "[a]\nk=9\nj=2\n"},
    {"keeps the key's spelling", "[Sec]\n  Key = 1\n", L"SEC", L"key", L"2", "[Sec]\nKey=2\n"},
        // Wine drops the blank line.
    {"appends to its section before blank lines", "[a]\nk=1\n\n[b]\nx=1\n", L"a", L"j", L"2", "[a]\nk=1\nj=2\n\n[b]\nx=1\n",
     Differs::UnderWine},
    {"appends a missing section", "[a]\nk=1\n", L"b", L"x", L"y", "[a]\nk=1\n[b]\nx=y\n"},
    {"creates a missing file", std::nullopt, L"LED", L"S0-A00B", L"0x0006", "[LED]\nS0-A00B=0x0006\n"},
    {"keeps every other line", "; top\n[a]\n; note\nflag\nk=1\n[b]\n", L"a", L"k", L"2", "; top\n[a]\n; note\nflag\nk=2\n[b]\n"},
    {"deletes a key", "[a]\nk=1\nj=2\n", L"a", L"K", std::nullopt, "[a]\nj=2\n"},
    {"deletes a section", "[a]\nk=1\n[b]\nx=1\n", L"A", std::nullopt, std::nullopt, "[b]\nx=1\n"},
    {"deleting nothing changes nothing", "[a]\nk=1\n", L"a", L"x", std::nullopt, "[a]\nk=1\n", Differs::No, "[a]\nk=1\n"},
    {"keeps CRLF line ends", "[a]\r\nk=1\r\n", L"a", L"j", L"2", "[a]\r\nk=1\r\nj=2\r\n"},
    // Wine makes no file here, and rewrites the file of the next case.
    {"empty section, no key, no value makes an empty file", std::nullopt, L"", std::nullopt, std::nullopt, "",
     Differs::UnderWine},
    {"empty section, no key, no value leaves a file alone", "[a]\nk=1", L"", std::nullopt, std::nullopt, "[a]\nk=1",
     Differs::UnderWine, "[a]\nk=1"},
    {"keeps bytes of lines it does not touch", "[a]\nname=\xE9t\xE9\nk=1\n", L"a", L"k", L"2", "[a]\nname=\xE9t\xE9\nk=2\n"},
    {"writes UTF-8", "[a]\n", L"a", L"name", L"Gr\u00FC\u00DFe", "[a]\nname=Gr\xC3\xBC\xC3\x9F" "e\n", Differs::AnsiCodePage},
    {"trims the names it is given", "[a]\nk=1\n", L" a ", L" k ", L"new", "[a]\nk=new\n"},
    // Wine keeps the blanks after a new name (it reads back the same) and
    // trims no name when it deletes.
    {"writes a new key trimmed", "[a]\nk=1\n", L"a", L" j\t", L"2", "[a]\nk=1\nj=2\n", Differs::UnderWine},
    {"writes a new section trimmed", std::nullopt, L" b ", L" k ", L"v", "[b]\nk=v\n", Differs::UnderWine},
    {"deletes a key named with blanks", "[a]\nk=1\nj=2\n", L"a ", L" k", std::nullopt, "[a]\nj=2\n", Differs::UnderWine},
    {"gives a line without = its value", "[a]\nflag\nk=1\n", L"a", L"flag", L"on", "[a]\nflag=on\nk=1\n"},
    {"keeps UTF-16LE", std::string("\xFF\xFE[\0a\0]\0\n\0", 10), L"a", L"k", L"\u00FC",
     std::string("\xFF\xFE[\0a\0]\0\n\0k\0=\0\xFC\0\n\0", 18), Differs::No,
     std::string("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xFC\0\r\0\n\0", 22)},
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, LeavesFileAsExpected) {
  const WriteCase& c = GetParam();
  if (skipWhere(c.differs)) {
    GTEST_SKIP();
  }
  TempDir dir;
  const auto path = dir.path() / "w.ini";
  if (c.before) {
    writeBytes(path, *c.before);
  }
  // Every case, deletions included, expects success. A file must exist afterwards even when none
  // did before, as the empty-section case makes an empty one.
  EXPECT_TRUE(WritePrivateProfileStringW(orNull(c.section), orNull(c.key), orNull(c.value), path.wstring().c_str()));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(readBytes(path), qztest::onWindows() && c.windowsAfter ? *c.windowsAfter : qztest::profileLines(c.after));
  // The replacement leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases), [](const auto& info) { return qztest::caseName(info.param.name); });

// The stand-ins keep a parsed copy of each file; a file changed behind their
// back, in place and at once, still reads anew.
TEST(ProfileCopies, AFileChangedInPlaceReadsAnew) {
  // Skipped on Windows, whose own functions keep no parsed copies to test.
  if (qztest::onWindows()) {
    GTEST_SKIP() << "the POSIX stand-ins' parsed copies";
  }
  TempDir dir;
  const auto path = dir.path() / "c.ini";
  writeBytes(path, "[a]\nk=1\n");
  // The first time is kept so each edit can be set back to it; with size and time both unchanged,
  // only the bytes can tell the copy is stale.
  const auto modified = std::filesystem::last_write_time(path);
  EXPECT_EQ(GetPrivateProfileIntW(L"a", L"k", 0, path.wstring().c_str()), 1u);
  // Both texts are 8 bytes, the same length as the original, so the file's size never changes.
  for (const char* text : {"[a]\nk=2\n", "[a]\nk=3\n"}) {
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);  // same file, same size
      // Opening for input and output does not truncate, so the text overwrites the old bytes in
      // place.
      file << text;
    }
    std::filesystem::last_write_time(path, modified);  // as if within one clock tick
    // text[6] is the digit after "k=", so the texts give 2 and then 3.
    EXPECT_EQ(GetPrivateProfileIntW(L"a", L"k", 0, path.wstring().c_str()), static_cast<UINT>(text[6] - '0'));
  }
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"k", L"4", path.wstring().c_str()));
  std::filesystem::rename(path, dir.path() / "old.ini");
  writeBytes(path, "[a]\nk=5\n");
  EXPECT_EQ(GetPrivateProfileIntW(L"a", L"k", 0, path.wstring().c_str()), 5u);
  std::filesystem::remove(path);
  EXPECT_EQ(GetPrivateProfileIntW(L"a", L"k", 0, path.wstring().c_str()), 0u);
}

// The stand-ins refuse what Windows would write as given, breaking the file's lines.
TEST(ProfileWriteFailure, RefusesTextThatWouldBreakTheFile) {
  if (qztest::onWindows()) {
    GTEST_SKIP() << "Windows writes such text as given";
  }
  TempDir dir;
  const auto path = dir.path() / "w.ini";
  writeBytes(path, "[a]\nk=1\n");
  // A line break in the value would start a new section, so the call fails and sets
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(WritePrivateProfileStringW(L"a", L"k", L"1\n[evil]", path.wstring().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An '=' in the key name and a ']' plus a line break in the section name are refused as well;
  // only the first refusal's error code is checked.
  EXPECT_FALSE(WritePrivateProfileStringW(L"a", L"x=y", L"1", path.wstring().c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"a]\n[b", L"x", L"1", path.wstring().c_str()));
  // None of the three refused writes changed a byte of the file.
  EXPECT_EQ(readBytes(path), "[a]\nk=1\n");
}

TEST(ProfileWriteFailure, MissingFolderFailsWithPathNotFound) {
  TempDir dir;
  const std::wstring file = dir.file("no-such-folder/w.ini");
  // This call would make an empty file where the folder exists; here it fails with
  // ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(WritePrivateProfileStringW(L"", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(WritePrivateProfileStringW(L"a", L"k", L"v", file.c_str()));
  // A failing write makes no folder on the way.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

TEST(ProfileWriteFailure, NullSectionWithKeyIsRefused) {
  TempDir dir;
  // A key without a section fails and makes no file.
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"k", L"v", dir.file("w.ini").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "w.ini"));
}

TEST(ProfilePaths, BackslashesSeparateFolders) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  // The backslashes follow dir.path()'s own separators, so one path mixes both kinds.
  std::wstring file = dir.path().wstring() + L"\\sub\\b.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", file.c_str()));
  EXPECT_EQ(readBytes(dir.path() / "sub" / "b.ini"), qztest::profileLines("[s]\nk=v\n"));
  wchar_t buffer[16] = {};
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"", buffer, 16, file.c_str()), 1u);
  EXPECT_STREQ(buffer, L"v");
}

TEST(ProfileReplacement, KeepsTheFilesModeAndSymbolicLinks) {
  if (qztest::onWindows()) {
    GTEST_SKIP() << "POSIX file modes and symbolic links";
  }
  TempDir dir;
  const auto target = dir.path() / "real.ini";
  const auto link = dir.path() / "link.ini";
  writeBytes(target, "[a]\nk=1\n");
  // Mode 0600, so any replacement that drops the mode would show in the check below.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(target, link);

  // The write goes through the link; afterwards the link must still be a link, and only the
  // target's bytes change.
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"k", L"2", link.wstring().c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Raw bytes are compared here without profileLines, as this test never runs on Windows.
  EXPECT_EQ(readBytes(target), "[a]\nk=2\n");
  // Masking with perms::all keeps only the permission bits, leaving the file type out of the
  // comparison.
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Four threads write 50 distinct keys each, 200 keys in all, to one file. A read-modify-write of
// one thread that overwrote another's would lose keys.
TEST(ProfileConcurrency, WritersOnOneFileLoseNothing) {
  TempDir dir;
  const std::wstring file = dir.file("c.ini");
  constexpr int kWriters = 4;
  constexpr int kKeys = 50;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int k = 0; k < kKeys; ++k) {
        const std::wstring key = L"w" + std::to_wstring(w) + L"k" + std::to_wstring(k);
        // The threads' results are not checked; whether every key arrived is checked only after
        // all of them are joined.
        WritePrivateProfileStringW(L"s", key.c_str(), std::to_wstring(k).c_str(), file.c_str());
      }
    });
  }
  for (auto& t : writers) {
    t.join();
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      const std::wstring key = L"w" + std::to_wstring(w) + L"k" + std::to_wstring(k);
      // A lost key gives the default -1, which comes back as UINT 0xFFFFFFFF and can never equal
      // any k from 0 to 49.
      EXPECT_EQ(GetPrivateProfileIntW(L"s", key.c_str(), -1, file.c_str()), static_cast<UINT>(k));
    }
  }
}

} // namespace
