// What differs by platform beyond the Windows services themselves.
#pragma once
#include <string>
#include <vector>

namespace qz {

// Writes wide text to standard output in the console's encoding, keeping its
// order with 8-bit output written before it.
void writeConsoleText(const wchar_t* text);

// printf-style wide output through writeConsoleText.
void printConsole(const wchar_t* format, ...);

// The program's arguments as the wide vector that wmain receives.
std::vector<std::wstring> wideArguments(int argc, char** argv);

} // namespace qz
