// The device-link stand-ins: CreateFileW, DeviceIoControl and CloseHandle as
// the driver interface and Loopwarden rely on them, with their error codes.
#include <gtest/gtest.h>

#include <cstring>

#include "SimApi.h"
#include "TempSimRoot.h"
#include "qz/win32.h"

namespace {

// The buffer exchanged with each request: three 32-bit fields and a 4112-byte payload make 12 +
// 4112 = 4124 bytes, and the static_assert fails the build if padding changes that size.
struct Record {
  uint32_t width, address, value;
  uint8_t payload[4112];
};
static_assert(sizeof(Record) == 4124);

constexpr DWORD READ_GMAC = 0x12C814;
constexpr DWORD READ_EFUSE_BYTE = 0x12C864;

HANDLE open(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

TEST(DeviceLink, OnlyTheControllersLinkNamesOpen) {
  qztest::TempSimRoot root;
  const struct {
    const wchar_t* name;
    // Only controller 0's two link names open, whatever their case. Other indices, extra
    // characters and other devices give ERROR_FILE_NOT_FOUND, while ordinary file paths give
    // ERROR_ACCESS_DENIED.
    DWORD error;  // 0: opens
  } cases[] = {
      {L"\\\\.\\KoraGmac0", 0},
      {L"\\\\.\\qz6295_0", 0},
      {L"\\\\.\\KORAGMAC0", 0},  // object names are case-insensitive
      {L"\\\\.\\KoraGmac1", ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\KoraGmac00", ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\KoraGmac20", ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\KoraGmac", ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\KoraGmac0x", ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\PhysicalDrive0", ERROR_FILE_NOT_FOUND},
      {L"C:\\Windows\\system32\\drivers\\qz6295.cfg", ERROR_ACCESS_DENIED},
      {L"/etc/passwd", ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    // A stale code is planted first, so a failure has to set its own code to pass.
    SetLastError(12345);
    HANDLE h = open(c.name);
    if (c.error == 0) {
      EXPECT_NE(h, INVALID_HANDLE_VALUE) << c.name;
      EXPECT_TRUE(CloseHandle(h));
    } else {
      EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.name;
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
}

TEST(DeviceLink, RequestsReportTheirFailureCodes) {
  qztest::TempSimRoot root;
  HANDLE h = open(L"\\\\.\\KoraGmac0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Record in{}, out{};
  // The output is filled with 0xEE so the checks can tell whether a call wrote into it.
  std::memset(&out, 0xEE, sizeof out);
  in.width = 4;
  in.address = 0x1188;
  DWORD returned = 99;

  ASSERT_TRUE(DeviceIoControl(h, READ_GMAC, &in, sizeof in, &out, sizeof out, &returned, nullptr));
  // A successful read reports the whole record size, 4124, even though only 4 bytes were asked
  // for.
  EXPECT_EQ(returned, 4124u);
  EXPECT_EQ(out.value, 0x111u);
  EXPECT_EQ(out.address, 0x1188u);

  // Sizes one byte short of the record are refused: input 4123 gives ERROR_INVALID_PARAMETER, and
  // output 16 gives ERROR_INSUFFICIENT_BUFFER.
  const struct {
    const char* what;
    DWORD code;
    DWORD inSize;
    DWORD outSize;
    DWORD error;
  } cases[] = {
      {"short input", READ_GMAC, 4123, 4124, ERROR_INVALID_PARAMETER},
      {"short output", READ_GMAC, 4124, 16, ERROR_INSUFFICIENT_BUFFER},
      {"unknown code", 0x12C880, 4124, 4124, ERROR_INVALID_FUNCTION},
      {"refused request", READ_EFUSE_BYTE, 4124, 4124, ERROR_GEN_FAILURE},  // address 0x1188 is beyond the eFuse
  };
  for (const auto& c : cases) {
    std::memset(&out, 0xEE, sizeof out);
    // The count is reset to 99, so a 0 afterwards proves the failing call cleared it.
    returned = 99;
    EXPECT_FALSE(DeviceIoControl(h, c.code, &in, c.inSize, &out, c.outSize, &returned, nullptr)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(returned, 0u) << c.what;
    EXPECT_EQ(out.value, 0xEEEEEEEEu) << c.what << ": the output buffer must stay untouched";
  }

  EXPECT_TRUE(CloseHandle(h));
  // Closing the same handle a second time fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A closed handle, INVALID_HANDLE_VALUE, null and a made-up value are all turned away with the
  // same error.
  for (HANDLE bad : {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(0x4242)}) {
    EXPECT_FALSE(DeviceIoControl(bad, READ_GMAC, &in, sizeof in, &out, sizeof out, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST(DeviceLink, DisablingEndsTheLinkAndEnablingNeedsANewOne) {
  qztest::TempSimRoot root;
  HANDLE before = open(L"\\\\.\\KoraGmac0");
  ASSERT_NE(before, INVALID_HANDLE_VALUE);
  // Disabling controller 0 breaks the open handle, which then gives ERROR_DEVICE_NOT_CONNECTED,
  // and a new open finds no such name.
  ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, false), qzsim::SimStatus::Ok);
  Record r{};
  r.width = 4;
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(before, READ_GMAC, &r, sizeof r, &r, sizeof r, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(open(L"\\\\.\\KoraGmac0"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // After re-enabling, the old handle stays dead and only a freshly opened one works.
  ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, true), qzsim::SimStatus::Ok);
  EXPECT_FALSE(DeviceIoControl(before, READ_GMAC, &r, sizeof r, &r, sizeof r, &returned, nullptr))
      << "a link from before the restart does not serve the new driver";
  HANDLE after = open(L"\\\\.\\KoraGmac0");
  ASSERT_NE(after, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeviceIoControl(after, READ_GMAC, &r, sizeof r, &r, sizeof r, &returned, nullptr));
  // The dead handle still has to be closed, and closing it succeeds.
  EXPECT_TRUE(CloseHandle(before));
  EXPECT_TRUE(CloseHandle(after));
}

} // namespace
