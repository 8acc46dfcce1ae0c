// The system's texts for its error codes (FormatMessageW), for the lines of
// every program that tells its user why a system call failed.
#pragma once
#include <cstdint>
#include <string>

namespace qz {

// The system's text for an error code as the system gives it, line end and
// all (Windows' own texts end in CRLF); empty when the system has none.
std::wstring systemMessage(uint32_t code);

// The system's text for an error code without its line end, for the middle
// of a line; "System error <code>." when the system has none, so that the
// line still says what went wrong.
std::wstring systemErrorText(uint32_t code);

} // namespace qz
