// Loopwarden's numbers on its command line: the count of runs and the
// verbose level, read as the C runtime's _wtol reads them. Each input is one
// argument's text.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// The number read is what a plain reading gives: white space, one sign,
// decimal digits up to the first other character (none gives 0), held to
// Windows' 32-bit long (beyond it the largest or smallest long).
std::string checkLoopwardenArgs(std::string_view input);

} // namespace qzfuzz
