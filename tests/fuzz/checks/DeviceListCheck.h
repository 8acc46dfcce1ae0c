// The virtual controller's list of ordinary devices (devices.json in the
// state root). The input is the file's text.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// A list that loads holds each entry's texts and numbers as the JSON gives
// them (by a plain JSON parse), and written back it loads as the same list;
// a list that does not load is left as it is.
std::string checkDeviceList(std::string_view input);

} // namespace qzfuzz
