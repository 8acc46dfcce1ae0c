/*
 * Returns the C runtime's _wtol parse of wide text as an int32_t.
 */
#include "qz/crtnumbers.h"

#include <cstdlib>

namespace qz {

int32_t crtWtol(const wchar_t* text) { return _wtol(text); }

} // namespace qz
