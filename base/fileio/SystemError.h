// The one wording of a failed file operation in the reasons the stand-ins and
// the virtual controller report: "<what> <path>: <the system's text>".
#pragma once
#include <filesystem>
#include <string>

namespace qz::posix {

std::string systemError(const std::string& what, const std::filesystem::path& path, int error);

} // namespace qz::posix
