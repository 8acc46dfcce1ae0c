// Paths and files: module path, system directory under the state root, copy,
// delete and existence, with '\' accepted as a separator.
#include "qz/win32.h"
#include "../common/ScopedEnv.h"
#include "../common/TempDir.h"
#include "../common/TempSimRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qztest::readBytes;
using qztest::TempDir;
using qztest::writeBytes;

TEST(SystemDirectory, IsSystem32UnderTheStateRootWithDrivers) {
  qztest::TempSimRoot root;
  const std::wstring expected = (root.path() / "system32").wstring();

  wchar_t path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_SYSTEM, TRUE));
  EXPECT_EQ(std::wstring(path), expected);
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "system32" / "drivers"));

  wchar_t buffer[MAX_PATH] = {};
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), expected.size());
  EXPECT_EQ(std::wstring(buffer), expected);
  // Too small a buffer: the size needed, NUL included, and nothing written.
  wchar_t small[4] = {L'#', L'#', L'#', L'#'};
  EXPECT_EQ(GetSystemDirectoryW(small, 4), expected.size() + 1);
  EXPECT_EQ(small[0], L'#');
}

TEST(SystemDirectory, OtherFoldersAreNotKnown) {
  qztest::TempSimRoot root;
  wchar_t path[MAX_PATH] = {};
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x001a, TRUE));
}

TEST(SystemDirectory, FailsWhenTheRootCannotBeMade) {
  TempDir dir;
  writeBytes(dir.path() / "file", "x");
  qztest::ScopedEnv sim("QZ6295_SIM_ROOT", (dir.path() / "file" / "root").c_str());
  wchar_t path[MAX_PATH] = {};
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_SYSTEM, TRUE));
  EXPECT_EQ(GetSystemDirectoryW(path, MAX_PATH), 0u);
}

TEST(ModuleFileName, IsTheRunningProgram) {
  char self[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::wstring expected = std::filesystem::path(self).wstring();

  wchar_t path[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), expected.size());
  EXPECT_EQ(std::wstring(path), expected);

  // Cut to size - 1 characters, ended, result size, ERROR_INSUFFICIENT_BUFFER.
  wchar_t small[5] = {};
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(small), expected.substr(0, 4));
}

TEST(Files, ExistenceCopyAndDeleteWithEitherSeparator) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "drivers");
  writeBytes(dir.path() / "qz6295.cfg", "[LED]\nS0-A00B=0x0006\n");
  const std::wstring base = dir.path().wstring();
  const std::wstring source = base + L"\\qz6295.cfg";
  const std::wstring target = base + L"\\drivers\\qz6295.cfg";

  EXPECT_TRUE(PathFileExistsW(source.c_str()));
  EXPECT_TRUE(PathFileExistsW((base + L"\\drivers").c_str()));
  EXPECT_FALSE(PathFileExistsW(target.c_str()));

  ASSERT_TRUE(CopyFileW(source.c_str(), target.c_str(), FALSE));
  EXPECT_EQ(readBytes(dir.path() / "drivers" / "qz6295.cfg"), "[LED]\nS0-A00B=0x0006\n");

  writeBytes(dir.path() / "qz6295.cfg", "new");
  EXPECT_FALSE(CopyFileW(source.c_str(), target.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(readBytes(dir.path() / "drivers" / "qz6295.cfg"), "[LED]\nS0-A00B=0x0006\n");
  ASSERT_TRUE(CopyFileW(source.c_str(), target.c_str(), FALSE));
  EXPECT_EQ(readBytes(dir.path() / "drivers" / "qz6295.cfg"), "new");

  ASSERT_TRUE(DeleteFileW(target.c_str()));
  EXPECT_FALSE(PathFileExistsW(target.c_str()));
  EXPECT_FALSE(DeleteFileW(target.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Nothing but the two files was ever left in the folders.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "drivers"));
}

// A source that is no regular file is refused at once, as Windows copies no
// pipe, device or folder: a FIFO nobody writes would hold the copy for good,
// a device never end.
TEST(Files, CopyFailuresGiveTheirCodes) {
  TempDir dir;
  writeBytes(dir.path() / "a.cfg", "a");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.cfg").c_str(), 0600), 0);
  for (const std::wstring& source : {dir.file("fifo.cfg"), std::wstring(L"/dev/zero"), dir.path().wstring()}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyFileW(source.c_str(), dir.file("b.cfg").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.cfg"));
  }
  EXPECT_FALSE(CopyFileW(dir.file("missing.cfg").c_str(), dir.file("b.cfg").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileW(dir.file("a.cfg").c_str(), dir.file("no/b.cfg").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(CopyFileW(dir.file("a.cfg").c_str(), dir.path().wstring().c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(dir.file("no/b.cfg").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The open descriptors of this process, as the kernel lists them.
size_t openDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

TEST(Files, CopyLeavesNoDescriptorOpenWhateverItsEnd) {
  TempDir dir;
  writeBytes(dir.path() / "a.cfg", "a");
  writeBytes(dir.path() / "b.cfg", "b");
  std::filesystem::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.cfg").c_str(), 0600), 0);
  const struct {
    const char* from;
    const char* to;
    BOOL failIfExists;
    BOOL copied;
  } cases[] = {
      {"a.cfg", "c.cfg", FALSE, TRUE},   // copied
      {"folder", "d.cfg", FALSE, FALSE}, // the source is a folder
      {"fifo.cfg", "d.cfg", FALSE, FALSE}, // the source is a FIFO
      {"a.cfg", "b.cfg", TRUE, FALSE},   // the target is there
      {"a.cfg", "folder", FALSE, FALSE}, // the target is a folder
      {"a.cfg", "no/e.cfg", FALSE, FALSE}, // the copy cannot be made
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const size_t before = openDescriptors();
    EXPECT_EQ(CopyFileW(dir.file(c.from).c_str(), dir.file(c.to).c_str(), c.failIfExists), c.copied);
    EXPECT_EQ(openDescriptors(), before);
  }
}

TEST(Files, SetDllDirectoryAcceptsAFolderAndNull) {
  EXPECT_TRUE(SetDllDirectoryW(L"C:\\Windows\\System32\\Npcap"));
  EXPECT_TRUE(SetDllDirectoryW(nullptr));
}

// What an opened file is, as GetFileType says; a FIFO nobody writes opens and
// reads at once, and the profile functions find no file in it, as Windows
// finds none in a pipe: no reader waits on one for good.
TEST(Files, FileTypesAndFifosThatNeverHoldTheReader) {
  TempDir dir;
  writeBytes(dir.path() / "a.cfg", "[LED]\nS0-A00B=0x0001\n");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.cfg").c_str(), 0600), 0);
  const struct {
    std::wstring path;
    DWORD type;
  } cases[] = {
      {dir.file("a.cfg"), FILE_TYPE_DISK},
      {L"/dev/null", FILE_TYPE_CHAR},
      {dir.file("fifo.cfg"), FILE_TYPE_PIPE},
  };
  for (const auto& c : cases) {
    const HANDLE file = CreateFileW(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), c.type);
    char byte = 0;
    DWORD read = 1;
    EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));
    EXPECT_EQ(read, c.type == FILE_TYPE_DISK ? 1u : 0u);
    CloseHandle(file);
  }
  EXPECT_EQ(GetFileType(nullptr), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  wchar_t value[16] = {};
  EXPECT_EQ(GetPrivateProfileStringW(L"LED", L"S0-A00B", L"none", value, 16, dir.file("fifo.cfg").c_str()), 4u);
  EXPECT_EQ(std::wstring(value), L"none");
}

} // namespace
