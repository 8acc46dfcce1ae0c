// The controller index readers: Fuseforge's "-index" text and the C runtime's
// wcstoul in base 10 as Windows gives it (32 bits). The input is the text.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// Fuseforge accepts exactly blanks, decimal digits worth at most 32 bits,
// blanks, with that number, and a refused text writes nothing; wcstoul reads
// the sign and digits after leading blanks, held to 32 bits as Windows holds
// them, and reads every index Fuseforge accepts as the same number.
std::string checkIndexText(std::string_view input);

} // namespace qzfuzz
