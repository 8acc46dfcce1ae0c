#include "qz/posix/utf8.h"

#include "WideText.h"

namespace qz {

// wchar_t holds UTF-32 code points here; the conversions are those of the
// platform's files.
std::string toUtf8(const wchar_t* text) { return posix::toUtf8(text); }

std::wstring fromUtf8(const char* text) { return posix::fromUtf8(text); }

} // namespace qz
