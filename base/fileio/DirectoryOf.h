// The folder that holds the last name of a POSIX path.
#pragma once
#include <string>

namespace qz::posix {

// What comes before the path's last '/': "/" for a name in the root, "." for
// a name without a folder.
std::string directoryOf(const std::string& path);

} // namespace qz::posix
