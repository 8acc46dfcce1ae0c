// What the platform's own services do differently by design, for the tests
// that run on both sides: Windows' profile functions write CRLF line ends and
// read 8-bit files in the ANSI code page, where the POSIX stand-ins keep LF
// and UTF-8. Under Wine the tests meet a second implementation of Windows,
// which departs from Windows' documented behaviour in a few places.
#pragma once
#include <string>

namespace qztest {

// True in the Windows build.
bool onWindows();

// True when the Windows build runs under Wine.
bool underWine();

// text with the line ends the platform's profile writer puts: every LF that
// no CR precedes becomes CRLF on Windows; unchanged elsewhere.
std::string profileLines(const std::string& text);

} // namespace qztest
