// Helpers of the file stand-ins: Windows-style wide paths to POSIX paths, and
// errno values to the system error codes that GetLastError reports.
#pragma once
#include "qz/posix/types.h"

#include <string>

namespace qz {

// UTF-8 path with every '\' turned into '/'.
std::string posixPath(const wchar_t* path);

// The system error code for an errno value from an operation on path.
DWORD errorFromErrno(int error, const std::string& path);

// Sets the last error from errno for path; returns FALSE for the caller's convenience.
BOOL failFromErrno(int error, const std::string& path);

} // namespace qz
