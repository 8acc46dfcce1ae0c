// The INI text behind the profile functions (the virtual controller's
// IniDocument). The input is a file's bytes.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// Written back unchanged, a file is its own lines again, each with the file's
// line end, and reads the same (sections, keys, values); each value read is
// what its line says by a plain reading of the text; a value set reads back
// as set, every other value reads as before and every other line keeps its
// bytes.
std::string checkIniDocument(std::string_view input);

} // namespace qzfuzz
