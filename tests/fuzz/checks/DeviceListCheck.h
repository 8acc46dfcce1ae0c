// The virtual controller's list of ordinary devices (devices.json in the
// state root). The input is the file's text, or, when it starts with
// a control character, the choices of a whole list (see DeviceListShape.h).
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// A list loads exactly when a plain reading finds it valid (no key given
// twice, a list of devices, every number in its range), and then every field
// of every entry reads as the plain reading gives it; written back it loads
// as the same list. A list that does not load is left as it is. An input
// that starts with a control character is the choices of a list built from
// them (see DeviceListShape.h).
std::string checkDeviceList(std::string_view input);

} // namespace qzfuzz
