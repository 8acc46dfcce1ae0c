// The controller configuration file's readers: Fuseforge's subsystem ID and
// LED configuration (-ssid -file, -ledapp), the LED section's own reader
// and writer that Netvise's LED page uses, and the location keys of the
// "Device" section. The input is the file's bytes, or, when it starts
// with a control character, the choices of a whole file (see IniShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// A value read is the number the file's text for it says, from a file that
// gives its section and keys once (for Fuseforge and for Netvise alike); a
// read refused as ambiguous names a section or key the file does give twice;
// a read of values whose texts all say numbers in range, from a file that
// gives none of their names twice, is not refused; reading never changes
// the file; LED values read and written to a new file read back the same;
// an LED reading refused because the file's text cannot be read whole says
// why (a NUL character, UTF-16 without its byte-order mark) as a plain look
// at the bytes does, and no other reading says so.
std::string checkConfigFile(std::string_view input);

} // namespace qzfuzz
