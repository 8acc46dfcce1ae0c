// The profile functions' POSIX stand-ins and the INI helper over them. The
// input's first three lines are a section, a key and a value to write; the
// rest is the file's bytes. An input that starts with a control character
// is instead the choices of all four (see IniShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// The INI helper reads what the profile functions read, and refuses (-1)
// exactly the files that hold a NUL character; each value reads as its line
// says by a plain reading of the text; a write that is refused leaves
// the file's bytes as they were; a write that succeeds reads back as written
// and every other value reads as before.
std::string checkProfile(std::string_view input);

} // namespace qzfuzz
