// Wide text formatted whole, however long: the C runtimes differ in how
// vswprintf reports a buffer that is too short.
#include "qz/platform.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

std::wstring format(const wchar_t* text, ...) {
  va_list args;
  va_start(args, text);
  std::wstring result = qz::formatWide(text, args);
  va_end(args);
  return result;
}

TEST(FormatWide, TextOfEveryLengthComesWhole) {
  for (size_t length : {0u, 1u, 510u, 511u, 512u, 513u, 2000u, 70000u}) {
    const std::wstring long_text(length, L'x');
    const std::wstring text = format(L"[%ls|%d]", long_text.c_str(), 42);
    EXPECT_EQ(text, L"[" + long_text + L"|42]") << length;
  }
}

} // namespace
