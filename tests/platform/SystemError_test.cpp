// The system's error texts, as Fuseforge's lock line and Loopwarden's open
// failure print them: one whole with its line end, one for the middle of a line.
#include "qz/systemerror.h"

#include <gtest/gtest.h>

#include <string>

#include "qz/win32.h"

namespace {

TEST(SystemError, TheLineTextIsTheSystemsWithoutItsLineEnd) {
  for (const uint32_t code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED}) {
    std::wstring whole = qz::systemMessage(code);
    ASSERT_FALSE(whole.empty()) << code;
    const std::wstring text = qz::systemErrorText(code);
    ASSERT_LT(text.size(), whole.size()) << code;
    EXPECT_EQ(whole.substr(0, text.size()), text) << code;
    EXPECT_EQ(whole.find_first_not_of(L"\r\n ", text.size()), std::wstring::npos) << code;
    EXPECT_NE(text.back(), L' ') << code;
  }
}

TEST(SystemError, ACodeTheSystemHasNoTextForIsNamed) {
  EXPECT_EQ(qz::systemMessage(0x20001234u), L"");
  EXPECT_EQ(qz::systemErrorText(0x20001234u), L"System error 536875572.");
}

} // namespace
