// The hexadecimal readers: the library's whole-text reader (Fuseforge's
// command line, the configuration and LED files), Netvise's 16-bit word
// (eFUSE page, LED fields) and the C runtime's wcstoul as Windows gives it.
// The input is the text.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// Each reader accepts exactly the texts of its shape whose number fits, with
// the number the text says; a refused text writes nothing; where two readers
// accept one text they read one number.
std::string checkHexText(std::string_view input);

} // namespace qzfuzz
