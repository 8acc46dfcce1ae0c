// Text conversions inside the virtual controller: its files are UTF-8, its
// interfaces wide, and the driver record carries UTF-16 code units.
#pragma once
#include <cstdint>
#include <string>

#include "WideText.h"

namespace qzsim {

// The platform's conversions, the same for the stand-ins and the controller.
using qz::posix::fromUtf8;
using qz::posix::toUtf16;
using qz::posix::toUtf8;

// "0x1004" style numbers in the state files and the tool; decimal is accepted too.
bool parseNumber(const std::string& text, uint64_t& value);
std::string hex(uint64_t value, int digits = 0);

} // namespace qzsim
