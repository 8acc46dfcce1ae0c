// The PHY Template import of the configuration file (the library's import
// and Netvise's calibration dialog). The input is the file's bytes, or,
// when it starts with a control character, the choices of a whole file (see
// IniShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// The import gives all eleven template registers, each the number its key
// "PHYExtNN" says as the C runtime's wcstoul reads base 16 (a missing key
// 0), by a plain reading of the file; it leaves the file as it was.
std::string checkPhyTemplate(std::string_view input);

} // namespace qzfuzz
