// What differs by platform beyond the Windows services themselves.
#pragma once
#include <atomic>
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// Marks a printf-style function (formatIndex is the argument number of the
// format, firstIndex that of the first value) so that the compiler checks
// every call; the C99 formats of the C runtime the build picks.
#if defined(__clang__)
// clang (the fuzz build) knows no gnu_printf; its printf checks the C99 formats.
#define QZ_PRINTF_FORMAT(formatIndex, firstIndex) __attribute__((format(printf, formatIndex, firstIndex)))
#elif defined(__GNUC__)
#define QZ_PRINTF_FORMAT(formatIndex, firstIndex) __attribute__((format(gnu_printf, formatIndex, firstIndex)))
#else
#define QZ_PRINTF_FORMAT(formatIndex, firstIndex)
#endif

namespace qz {

// Writes wide text to standard output in the console's encoding, keeping its
// order with 8-bit output written before it.
void writeConsoleText(const wchar_t* text);

// printf-style wide text, formatted whole however long it is; empty when the
// C runtime cannot format it at all.
std::wstring formatWide(const wchar_t* format, va_list args);

// The wide text of UTF-16 code units (a driver record's text): where wchar_t
// holds whole characters, surrogate pairs are joined; a surrogate without its
// other half stays the code unit it is.
std::wstring fromUtf16(std::u16string_view units);

// printf-style wide output through formatWide and writeConsoleText.
void printConsole(const wchar_t* format, ...);

// What a program prints for the user on standard output (8-bit text). A
// program built for Windows' window subsystem has no console, so Windows loses
// that text; elsewhere such a program (one that links qzguisubsystem) sends
// the text to the debug output (OutputDebugString) instead of the terminal it
// was started from. A console program's text goes to standard output.
void writeProgramOutput(const char* text);

// Waits for one character on standard input as getchar does (on a console
// that is a whole line), or for the end of input, and takes it; gives up as
// soon as `stop` is set, which it looks at every few milliseconds. False when
// it gave up.
bool waitForInputCharacter(const std::atomic<bool>& stop);

// The program's arguments as the wide vector that wmain receives.
std::vector<std::wstring> wideArguments(int argc, char** argv);

// The C runtime's entry for a program written for wmain: hands it the
// arguments as the wide vector the wide console start-up would pass, and
// returns its result.
inline int runWideMain(int argc, char** argv, int (*wideMain)(int, wchar_t**)) {
  std::vector<std::wstring> arguments = wideArguments(argc, argv);
  std::vector<wchar_t*> vector;
  vector.reserve(arguments.size() + 1);
  for (std::wstring& argument : arguments) {
    vector.push_back(argument.data());
  }
  vector.push_back(nullptr);
  return wideMain(static_cast<int>(arguments.size()), vector.data());
}

} // namespace qz
