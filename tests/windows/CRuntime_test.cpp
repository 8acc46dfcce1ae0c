// The C runtime formats and scans as C99 says: the system's text code relies
// on length modifiers that the old Windows runtime reads otherwise (hh writes
// a whole int there, %s in a wide format takes a wide string).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

TEST(CRuntime, ScansIntoBytesWithHh) {
  unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(std::sscanf("12", "%hhx", &bytes[1]), 1);
  EXPECT_EQ(bytes[0], 0xAA);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(bytes[2], 0xAA) << "wrote past the byte";

  unsigned char wide[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(std::swscanf(L"0a-3e", L"%hhx-%hhx", &wide[1], &wide[2]), 2);
  EXPECT_EQ(wide[0], 0xAA);
  EXPECT_EQ(wide[1], 0x0A);
  EXPECT_EQ(wide[2], 0x3E);
  EXPECT_EQ(wide[3], 0xAA) << "wrote past the byte";
}

TEST(CRuntime, FormatsC99LengthModifiersAndWideStrings) {
  char text[64];
  std::snprintf(text, sizeof text, "%hhu %zu %lld %llx %jd", static_cast<unsigned char>(300 & 0xFF),
                static_cast<size_t>(4000000000u), -9000000000LL, 0x123456789ABCDEFULL, static_cast<intmax_t>(-1));
  EXPECT_STREQ(text, "44 4000000000 -9000000000 123456789abcdef -1");

  wchar_t wide[64];
  std::swprintf(wide, 64, L"%ls|%s|%hhx|%zu", L"wide", "narrow", 0x1FF, static_cast<size_t>(7));
  EXPECT_STREQ(wide, L"wide|narrow|ff|7");
}

// C99 makes a short buffer a failure; MinGW's runtime returns the full length
// as snprintf does. Callers take either as "too short" (n < 0 || n >= size)
// and rely on the cut text staying inside the buffer.
TEST(CRuntime, ShortWideBufferIsReportedAndStaysInside) {
  wchar_t wide[8] = {L'#', L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
  const int n = std::swprintf(wide, 4, L"%ls", L"too long");
  EXPECT_TRUE(n < 0 || n >= 4) << n;
  EXPECT_EQ(wide[4], L'#') << "wrote past the buffer";
}

} // namespace
