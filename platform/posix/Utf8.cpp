#include "qz/posix/utf8.h"

#include "SimText.h"

namespace qz {

// wchar_t holds UTF-32 code points here; the virtual controller, which this
// layer links anyway, already converts them for its own files.
std::string toUtf8(const wchar_t* text) { return qzsim::toUtf8(text); }

std::wstring fromUtf8(const char* text) { return qzsim::fromUtf8(text); }

} // namespace qz
