// The virtual driver's reading of the LED simulation file (qz6295.cfg in the
// drivers folder). The input is the file's bytes, or, when it starts
// with a control character, the choices of a whole file (see IniShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// Each of the twenty keys "S0-A00B" ... "Disable-A00F" with a value gives
// that value (spaces and tabs, an optional "0x", hexadecimal digits up to
// the first other character, kept to 16 bits); a missing key, or one with
// no more than blanks, gives none; all by a plain reading of the file.
std::string checkLedSimulation(std::string_view input);

} // namespace qzfuzz
