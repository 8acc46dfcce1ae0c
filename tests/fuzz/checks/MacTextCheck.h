// The MAC text reader of the device library (Fuseforge's "-mac" text and
// Netvise's eFUSE page). The input's first line is the separator (the "-tag"
// text), the rest the MAC text; without a line end the whole input is the
// text and the separator is ":".
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// A text is accepted exactly when a plain reference reader accepts it, as
// the same bytes; an address written from the input's first bytes (field
// widths, case, blanks) reads as those bytes. An accepted text is, but for blanks around it, six fields of one or two
// hexadecimal digits joined by the separator, each field the byte read; the
// six bytes printed with the separator read back as the same six bytes.
std::string checkMacText(std::string_view input);

} // namespace qzfuzz
