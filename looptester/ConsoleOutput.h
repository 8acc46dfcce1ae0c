// Loopwarden's console: every line on standard output, many in colour. A
// coloured line sets its colour, prints, and sets the normal colour 7.
#pragma once
#include <cstdint>

#include "qz/platform.h"

namespace loopwarden {

constexpr uint16_t COLOUR_NORMAL = 7;
constexpr uint16_t COLOUR_GREEN = 10;
constexpr uint16_t COLOUR_RED = 12;
constexpr uint16_t COLOUR_YELLOW = 14;

// Attribute foreground | background << 4 on the standard output handle.
void setConsoleColor(uint16_t foreground, uint16_t background = 0);

void printLine(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printYellow(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printRed(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printGreen(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);

// At verbose level 1 or 2 / at level 2 only.
void printLevel1(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printLevel2(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);
void printYellowLevel2(const char* format, ...) QZ_PRINTF_FORMAT(1, 2);

} // namespace loopwarden
