// Console colours: ANSI sequences on a terminal, nothing at all when redirected,
// and text written through printf and writeConsoleText kept in order.
#include "qz/win32.h"
#include "../common/ChildOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using qztest::childOutput;
using qztest::Sink;

// Runs body with standard output going to the chosen sink, a terminal or a pipe, and returns the
// bytes that reached descriptor 1.
std::string stdoutOf(Sink sink, const std::function<void()>& body) { return childOutput(sink, STDOUT_FILENO, body); }

// Used only by tests that expect escape sequences; the redirected-output tests run everywhere.
#define REQUIRE_TERMINAL()                                       \
  if (!qztest::terminalAvailable()) {                            \
    GTEST_SKIP() << "no pseudo-terminal on this machine";        \
  }

// A coloured line the way the console programs print one: remember, colour, print, restore.
void colouredLine(WORD colour, const char* text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // The restore is skipped when the attributes cannot be read. When redirected, the read fails and
  // returns 0 with error 6, so no restore sequence is sent.
  const BOOL haveInfo = GetConsoleScreenBufferInfo(out, &info);
  SetConsoleTextAttribute(out, colour);
  std::printf("%s", text);
  if (haveInfo) {
    SetConsoleTextAttribute(out, info.wAttributes);
  }
}

TEST(ConsoleColour, ColouredLineRestoresTheDefault) {
  REQUIRE_TERMINAL();
  // Red plus green is attribute 6, which gives yellow 33. Restoring the default 7 emits only the
  // reset sequence.
  const std::string out = stdoutOf(Sink::Terminal, [] { colouredLine(FOREGROUND_RED | FOREGROUND_GREEN, "Operation succeeded!\n"); });
  EXPECT_EQ(out, "\x1b[0;33mOperation succeeded!\n\x1b[0m");
}

TEST(ConsoleColour, ColouredLineRestoresABlueBackground) {
  REQUIRE_TERMINAL();
  const std::string out = stdoutOf(Sink::Terminal, [] {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    // Blue background with white text is 0x10|7, which is 23. It shows only as background 44,
    // because foreground 7 adds no code. Green alone then clears the background, and the restore
    // brings 44 back, which the later query confirms as 23.
    SetConsoleTextAttribute(console, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    colouredLine(FOREGROUND_GREEN, "ok\n");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::printf("attributes=%u\n", info.wAttributes);
  });
  EXPECT_EQ(out, "\x1b[0;44m\x1b[0;32mok\n\x1b[0;44mattributes=23\n");
}

TEST(ConsoleColour, AttributesBecomeAnsiColours) {
  REQUIRE_TERMINAL();
  struct Case {
    WORD attributes;
    const char* sequence;
  };
  // Foreground bits 1, 2 and 4 are blue, green and red, and 8 lifts the colour into the 90s. The
  // same bits shifted by four give the background: 0x1F is blue background with bright white text,
  // and 0xC0 is bright red background.
  const Case cases[] = {
      {7, "\x1b[0m"},                                     // the console default: the terminal's own colours
      {4, "\x1b[0;31m"},    {2, "\x1b[0;32m"},    {6, "\x1b[0;33m"},  // red, green, yellow
      {1, "\x1b[0;34m"},    {14, "\x1b[0;93m"},   {12, "\x1b[0;91m"}, // intensity gives the bright colours
      {10, "\x1b[0;92m"},   {15, "\x1b[0;97m"},   {0x1F, "\x1b[0;97;44m"},
      {0xC0 | 7, "\x1b[0;101m"},
  };
  for (const Case& c : cases) {
    // The body writes nothing but the attribute change, so the output is exactly the one sequence.
    const std::string out = stdoutOf(Sink::Terminal, [&] { SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), c.attributes); });
    EXPECT_EQ(out, c.sequence) << "attributes " << c.attributes;
  }
}

TEST(ConsoleColour, RedirectedOutputCarriesNoColourBytes) {
  const std::string out = stdoutOf(Sink::Pipe, [] {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const BOOL gotInfo = GetConsoleScreenBufferInfo(console, &info);
    // Each error is read straight after its call, before the next call can overwrite it.
    const DWORD infoError = GetLastError();
    const BOOL set = SetConsoleTextAttribute(console, FOREGROUND_RED);
    const DWORD setError = GetLastError();
    colouredLine(FOREGROUND_GREEN | FOREGROUND_INTENSITY, "Success, done\n");
    std::printf("%d %u %d %u\n", gotInfo, infoError, set, setError);
  });
  EXPECT_EQ(out, "Success, done\n0 6 0 6\n");
}

TEST(ConsoleText, EightBitAndWideTextKeepTheirOrder) {
  const std::string out = stdoutOf(Sink::Pipe, [] {
    std::printf("a");
    // The wide text comes out as UTF-8 bytes (C3 A9) between the printf bytes, not ahead of or
    // behind them.
    qz::writeConsoleText(L"\u00E9");
    std::printf("c");
    qz::printConsole(L"%ls=%d", L"n", 5);
    std::printf("\n");
  });
  EXPECT_EQ(out, "a\xC3\xA9" "cn=5\n");
}

TEST(ConsoleText, ALongWideLineComesWhole) {
  // 5000 wide characters give 10000 bytes, so this checks that long formatted output is not cut
  // short.
  const std::wstring body(5000, L'\u00E9');
  const std::string out = stdoutOf(Sink::Pipe, [&] { qz::printConsole(L"%ls|%d\n", body.c_str(), 7); });
  std::string expected;
  for (size_t i = 0; i < body.size(); ++i) {
    expected += "\xC3\xA9";
  }
  EXPECT_EQ(out, expected + "|7\n");
}

TEST(ConsoleText, ColoursInterleaveWithBothKindsOfText) {
  REQUIRE_TERMINAL();
  const std::string out = stdoutOf(Sink::Terminal, [] {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    std::printf("1000M ");
    SetConsoleTextAttribute(console, FOREGROUND_INTENSITY | FOREGROUND_GREEN);
    qz::writeConsoleText(L"PASS");
    SetConsoleTextAttribute(console, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    std::printf(" done\n");
  });
  // Green with intensity is 10, which gives 92. Setting 7 resets, and the printf text on both
  // sides keeps its place.
  EXPECT_EQ(out, "1000M \x1b[0;92mPASS\x1b[0m done\n");
}

TEST(ConsoleHandles, StandardHandlesAreDistinctAndOthersInvalid) {
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), INVALID_HANDLE_VALUE);
  // Only the standard handle numbers are accepted; 5 gives an invalid handle, and the input handle
  // takes no colour.
  EXPECT_EQ(GetStdHandle(5), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SetConsoleTextAttribute(GetStdHandle(STD_INPUT_HANDLE), 7));
}

} // namespace
