// The INI text behind the profile functions (the virtual controller's
// IniDocument). The input is a file's bytes.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// Written back unchanged, a file reads the same (sections, keys, values) and
// writing it again gives the same bytes; a value set reads back as set, and
// every other value reads as before.
std::string checkIniDocument(std::string_view input);

} // namespace qzfuzz
