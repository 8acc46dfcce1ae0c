/*
 * Prints formatted text to standard output, either plain or in a colour held for the duration of
 * one call. The colour is set by a scoped guard that saves the console attributes and puts them
 * back. Narrow text goes through the C stdio buffer, while wide text is first formatted into a
 * string and then written with qz::writeConsoleText.
 */
#include "ConsoleColors.h"

#include <cstdio>

#include "qz/win32.h"

namespace fuseforge {
namespace {

// Sets the colour for the lifetime of the object and puts the previous
// attributes back afterwards. Standard output is flushed around each change
// so that buffered text keeps the colour it was written in.
class ConsoleColour {
public:
  explicit ConsoleColour(WORD colour) : m_output(GetStdHandle(STD_OUTPUT_HANDLE)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // If standard output is not a console, this query fails and m_active stays false. Neither the
    // constructor nor the destructor then changes any attributes, so the text is printed
    // uncoloured.
    if (GetConsoleScreenBufferInfo(m_output, &info)) {
      m_previous = info.wAttributes;
      m_active = true;
      // The flush happens before the colour changes, so text buffered earlier is not shown in the
      // new colour.
      std::fflush(stdout);
      SetConsoleTextAttribute(m_output, colour);
    }
  }
  ~ConsoleColour() {
    if (m_active) {
      std::fflush(stdout);
      SetConsoleTextAttribute(m_output, m_previous);
    }
  }
  ConsoleColour(const ConsoleColour&) = delete;
  ConsoleColour& operator=(const ConsoleColour&) = delete;

private:
  HANDLE m_output;
  WORD m_previous = 0;
  bool m_active = false;
};

void vprintColoured(WORD colour, const char* format, va_list args) {
  // The guard outlives vprintf, so its destructor flushes this text while the colour is still set
  // and only then restores the previous attributes.
  ConsoleColour scope(colour);
  std::vprintf(format, args);
}

} // namespace

void printRed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(CONSOLE_RED, format, args);
  va_end(args);
}

void printGreen(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(CONSOLE_GREEN, format, args);
  va_end(args);
}

void printYellow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(CONSOLE_YELLOW, format, args);
  va_end(args);
}

void vwprintYellow(const wchar_t* format, va_list args) {
  // The text is formatted before the guard is created, so the colour is in force only for the
  // write itself.
  const std::wstring text = qz::formatWide(format, args);
  ConsoleColour scope(CONSOLE_YELLOW);
  qz::writeConsoleText(text.c_str());
}

void wprintYellow(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  vwprintYellow(format, args);
  va_end(args);
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void wprint(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = qz::formatWide(format, args);
  // The argument list is released as soon as formatting is done; the write needs only the finished
  // string.
  va_end(args);
  qz::writeConsoleText(text.c_str());
}

} // namespace fuseforge
