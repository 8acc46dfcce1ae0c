// Fuseforge's coloured console lines. Colours are whole console attributes
// (background and intensity off); the attributes in force before a line are
// restored after it, and output that is not a console carries no colour.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#include "qz/platform.h"

namespace fuseforge {

constexpr uint16_t CONSOLE_YELLOW = 6;
constexpr uint16_t CONSOLE_RED = 4;
constexpr uint16_t CONSOLE_GREEN = 2;

void printRed(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printGreen(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printYellow(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void wprintYellow(const wchar_t* format, ...);
void vwprintYellow(const wchar_t* format, va_list args);

// Plain 8-bit and wide text on standard output, in the order written. The
// compiler checks the 8-bit formats; it has no check for wide ones.
void print(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void wprint(const wchar_t* format, ...);

} // namespace fuseforge
