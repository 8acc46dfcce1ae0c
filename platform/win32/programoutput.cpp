// On Windows the linker's subsystem makes a window program: it has no
// console, and the C runtime drops what it prints, as for any such program.
#include "qz/platform.h"

#include <cstdio>

namespace qz {

void writeProgramOutput(const char* text) { std::fputs(text, stdout); }

} // namespace qz
