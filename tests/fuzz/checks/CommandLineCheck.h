// Fuseforge's command-line parser ('/' switches, '-' options, names without
// regard to case). Each line of the input is one argument after the program.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// What the parser keeps, typed again as a command line, parses the same; an
// option is found exactly when some argument names it, and the value a
// lookup gives is the argument typed right after one that names it, the
// first typed of those whose text sorts first, as a small model of the
// parser has it; the burning commands a line names are those of a small
// model of the burn rules. A line
// that would burn passes Fuseforge's check exactly when every argument is an
// option it knows or that option's value and no option has two values; then
// each lookup gives the value typed.
std::string checkCommandLine(std::string_view input);

} // namespace qzfuzz
