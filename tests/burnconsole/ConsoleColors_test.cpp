/*
 * Runs each colour print helper in a child whose standard output is a terminal or a pipe, and
 * compares the bytes captured. On a terminal each coloured text is wrapped in a colour escape and
 * a reset. Through a pipe only the plain text arrives.
 */
#include "ConsoleColors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChildOutput.h"
#include "qz/win32.h"

namespace {

using qztest::childOutput;
using qztest::Sink;

// Reads the console's attributes in the child; a failed query returns the zero-initialised value.
WORD currentAttributes() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
  return info.wAttributes;
}

TEST(ConsoleColors, EachPrinterColoursItsLineAndRestoresTheConsole) {
  struct Case {
    void (*print)();
    const char* expected;
  };
  const Case cases[] = {
      {[] { fuseforge::printRed("Operation failed=%d!\n", -1); }, "\x1b[0;31mOperation failed=-1!\n\x1b[0m"},
      {[] { fuseforge::printGreen("Operation succeeded!\n"); }, "\x1b[0;32mOperation succeeded!\n\x1b[0m"},
      {[] { fuseforge::printYellow(" %02X", 15); }, "\x1b[0;33m 0F\x1b[0m"},
      {[] { fuseforge::wprintYellow(L"[Index:%u] %ls -Not Available\n", 1u, L"K\u00e9lvarine"); },
       "\x1b[0;33m[Index:1] K\xc3\xa9lvarine -Not Available\n\x1b[0m"},
  };
  for (const Case& c : cases) {
    // Text printed before and after shows that the reset follows the coloured text at once and
    // nothing is lost around it.
    const std::string out = childOutput(Sink::Terminal, 1, [&] {
      std::printf("before ");
      c.print();
      std::printf("after");
    });
    EXPECT_EQ(out, std::string("before ") + c.expected + "after");
  }
}

TEST(ConsoleColors, KeepsABlueBackgroundAfterAColouredLine) {
  const std::string out = childOutput(Sink::Terminal, 1, [] {
    const WORD blue = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | BACKGROUND_BLUE;
    SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), blue);
    fuseforge::printGreen("Operation succeeded!\n");
    std::printf("%s", currentAttributes() == blue ? "kept" : "lost");
  });
  EXPECT_EQ(out.substr(out.size() - 4), "kept");
  // The blue background comes back to the terminal as its own escape (44) before "kept".
  EXPECT_NE(out.find("\x1b[0;44mkept"), std::string::npos);
}

TEST(ConsoleColors, RedirectedOutputCarriesNoColourBytes) {
  const std::string out = childOutput(Sink::Pipe, 1, [] {
    fuseforge::printRed("red %d\n", 1);
    fuseforge::print("plain ");
    fuseforge::wprint(L"%ls\n", L"wide");
    fuseforge::wprintYellow(L"yellow\n");
    fuseforge::printGreen("green\n");
  });
  // Narrow and wide prints reach the pipe in order, with no escape bytes.
  EXPECT_EQ(out, "red 1\nplain wide\nyellow\ngreen\n");
}

} // namespace
