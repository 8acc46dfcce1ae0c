// The one wording of a failed file operation in the reasons the stand-ins and
// the virtual controller report: "<what> <path>: <the system's text>", and of
// a file or folder refused for what it is.
#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace qz::posix {

std::string systemError(const std::string& what, const std::filesystem::path& path, int error);

// What sits at a path, by its type (st_mode & S_IFMT): "a symbolic link",
// "a FIFO", "a device", "a folder", "a socket", "a regular file".
const char* typeName(mode_t type);
// A path refused for what it is: "<path> is a FIFO, not <wanted>".
std::string refusedAs(const std::filesystem::path& path, mode_t type, const std::string& wanted);

} // namespace qz::posix
