// Every program carries the version resource (the version its title shows, as
// the POSIX build's embedded block) and the manifest that asks for administrator rights.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Program {
  const char* name;
  const wchar_t* product;
  const wchar_t* version;
  DWORD versionLS;
};
const Program kPrograms[] = {{"fuseforge", L"Fuseforge", L"1.0.0.5", 0x00000005u},
                             {"loopwarden", L"Loopwarden", L"1.0.0.0", 0x00000000u}};

// QZ_BIN_DIR must be defined by the build; "fuseforge" resolves to fuseforge.exe inside it.
std::filesystem::path programFile(const char* name) { return std::filesystem::path(QZ_BIN_DIR) / (std::string(name) + ".exe"); }

std::wstring queryText(const std::vector<unsigned char>& info, const wchar_t* subBlock) {
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), subBlock, &text, &length) || text == nullptr) {
    return L"<none>";
  }
  return static_cast<const wchar_t*>(text);
}

TEST(ProgramResources, VersionIsTheOneTheTitleShows) {
  for (const Program& program : kPrograms) {
    const auto file = programFile(program.name);
    if (!std::filesystem::exists(file)) {
      continue;  // not built yet
    }
    DWORD handle = 1;
    // A size of zero means the executable has no version resource at all.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    ASSERT_GT(size, 0u) << program.name;
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, info.data())) << program.name;

    void* value = nullptr;
    UINT length = 0;
    // The root block "\\" returns the fixed-size VS_FIXEDFILEINFO, which holds the numeric
    // versions.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u) << program.name;
    EXPECT_EQ(fixed->dwProductVersionLS, program.versionLS) << program.name;
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << program.name;
    EXPECT_EQ(fixed->dwFileVersionLS, program.versionLS) << program.name;

    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // One language/code-page pair: 0x0409 (US English) and 0x04B0 (Unicode), which together form
    // the "040904b0" key used by the string queries below.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04B0);
    EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\ProductVersion"), program.version) << program.name;
    EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\FileVersion"), program.version) << program.name;
    EXPECT_EQ(queryText(info, L"\\StringFileInfo\\040904b0\\ProductName"), program.product) << program.name;
  }
}

TEST(ProgramResources, ManifestAsksForAdministratorRights) {
  for (const Program& program : kPrograms) {
    const auto file = programFile(program.name);
    if (!std::filesystem::exists(file)) {
      continue;
    }
    // Mapping as a data file reads resources without running or linking the executable.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program.name;
    // Resource ID 1 is the manifest Windows applies when starting an executable.
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(resource, nullptr) << program.name;
    const DWORD size = SizeofResource(module, resource);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    ASSERT_NE(bytes, nullptr);
    // Resource data is not null-terminated, so the explicit size bounds the copy, which must
    // happen before FreeLibrary unmaps bytes.
    const std::string manifest(bytes, size);
    FreeLibrary(module);
    // Exact substring match, so attribute order and spacing in the manifest must match.
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)"), std::string::npos)
        << manifest;
  }
}

} // namespace
