// The debug-output channel. On POSIX each call appends one UTF-8 line to the
// file named by QZ6295_DEBUG_LOG ("-" for standard error); unset, nothing is
// written, as when no debugger listens.
#pragma once
#include "qz/posix/types.h"

void OutputDebugStringW(LPCWSTR text);
