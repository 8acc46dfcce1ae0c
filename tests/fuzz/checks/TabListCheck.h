// Netvise's page list: the "TAB" section of "config.ini" (tab1, tab2, ...).
// The input is the file's bytes, or, when it starts with a control character,
// the choices of a whole file (see IniShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// The list read is the values of tab1, tab2, ... in order up to the first
// missing or empty one, each whole and as the file says, by a plain reading
// of the file.
std::string checkTabList(std::string_view input);

} // namespace qzfuzz
