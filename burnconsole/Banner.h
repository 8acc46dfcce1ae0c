// The six lines Fuseforge prints before anything else.
#pragma once
#include <string>

namespace fuseforge {

// The banner for a build date of the compiler's form "Jun 28 2023"
// (11 characters, so that the title line is 80 columns like the others).
std::string bannerText(const char* buildDate);

void printBanner();

} // namespace fuseforge
