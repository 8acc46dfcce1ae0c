// Reading the values a user types for Fuseforge (on the command line or in the
// controller configuration file; hexadecimal numbers: HexText.h). Each reader takes the whole value or nothing:
// what ends up burned into the one-time-programmable eFuse is exactly what was
// typed, never a prefix of it, a saturated or a wrapped number.
#pragma once
#include <cstdint>
#include <string>

namespace fuseforge {

// A controller index: blanks, one or more decimal digits, blanks; nothing
// else, not even a sign. False for any other text (an empty one included) and
// for a number beyond 32 bits: such a text names no controller, and reading a
// prefix of it ("1abc", "1.9") or nothing as 0 would act on a controller
// nobody named. `index` is written only on success.
bool parseIndexText(const std::wstring& text, uint32_t* index);

} // namespace fuseforge
