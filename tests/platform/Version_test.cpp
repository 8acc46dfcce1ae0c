// Version information read from program files: the block the build embeds,
// and the failures of files without one.
#include "qz/win32.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace {

// Full path of a helper program built for these tests under QZ_TEST_HELPER_DIR.
std::wstring helper(const char* name) { return (std::filesystem::path(QZ_TEST_HELPER_DIR) / name).wstring(); }

// Reads a file's whole version block, or gives an empty vector when either the size query or the
// read fails.
std::vector<unsigned char> versionInfo(const std::wstring& file) {
  // Starts at 1 so that the check below proves the size call sets the handle to zero.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) {
    return {};
  }
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) {
    return {};
  }
  return info;
}

std::wstring queryText(const std::vector<unsigned char>& info, const wchar_t* subBlock) {
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), subBlock, &text, &length)) {
    // A missing key gives a marker text, so callers can compare it like any other value.
    return L"<none>";
  }
  // The reported length counts characters including the terminating NUL, for example 8 for
  // 1.0.2.8.
  EXPECT_EQ(length, std::wcslen(static_cast<const wchar_t*>(text)) + 1) << subBlock;
  return static_cast<const wchar_t*>(text);
}

TEST(VersionInfo, EmbeddedBlockCarriesTheProjectVersion) {
  const auto info = versionInfo(helper("qz_version_probe_standard"));
  ASSERT_FALSE(info.empty());

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD holds two version parts, high word first: 0x00010000 is 1.0 and 0x00020008 is 2.8,
  // matching the text 1.0.2.8.
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00020008u);

  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Four bytes are one language and code-page pair, the two WORDs that together form the 040904b0
  // key used below.
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);

  EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\ProductVersion"), L"1.0.2.8");
  EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904B0\\productversion"), L"1.0.2.8");  // keys without regard to case
  EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\ProductName"), L"Version Probe");
  EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\CompanyLogo"), L"<none>");
  // A translation the block does not carry yields nothing, even for a key that exists under
  // 040904b0.
  EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040704e4\\ProductVersion"), L"<none>");
}

TEST(VersionInfo, EveryProgramCarriesTheVersionItsTitleShows) {
  const struct {
    const char* program;
    const wchar_t* version;
  } programs[] = {{"fuseforge", L"1.0.0.5"}, {"loopwarden", L"1.0.0.0"}, {"netvise", L"1.0.2.8"}};
  for (const auto& [program, version] : programs) {
    const std::filesystem::path file = std::filesystem::path(QZ_BIN_DIR) / program;
    if (!std::filesystem::exists(file)) {
      continue;  // not built in this configuration
    }
    const auto info = versionInfo(file.wstring());
    ASSERT_FALSE(info.empty()) << program;
    EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\ProductVersion"), version) << program;
  }
}

// Each way of having no block gives its own last-error code: a program without a version resource,
// a missing file, and a file that is not a program.
TEST(VersionInfo, FilesWithoutABlockGiveTheirCodes) {
  qztest::TempDir dir;
  qztest::writeBytes(dir.path() / "text.txt", "not a program");
  const struct {
    std::wstring file;
    DWORD error;
  } cases[] = {
      {helper("qz_version_probe_none"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {dir.file("missing"), ERROR_FILE_NOT_FOUND},
      {dir.file("text.txt"), ERROR_BAD_FORMAT},
  };
  for (const auto& c : cases) {
    DWORD handle = 0;
    // Cleared first, so that a code left by an earlier call cannot pass the check.
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(c.file.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(VersionInfo, BrokenBlockHasASizeButCannotBeRead) {
  const std::wstring file = helper("qz_version_probe_broken");
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> info(size);
  // The size query succeeds on this helper, but the read refuses the block as invalid data.
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size, info.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST(VersionInfo, TooSmallABufferIsRefused) {
  const std::wstring file = helper("qz_version_probe_standard");
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  ASSERT_GT(size, 8u);
  std::vector<unsigned char> info(size);
  // Eight bytes short of the reported size is enough for the read to refuse.
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size - 8, info.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace
