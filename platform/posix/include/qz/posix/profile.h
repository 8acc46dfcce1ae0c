// The INI profile functions over UTF-8 files (UTF-16LE files with a byte-order
// mark are read and kept in that encoding). Section and key names match
// without regard to case, the first match wins, and every write replaces the
// file atomically, keeping all lines it does not change.
#pragma once
#include "qz/posix/types.h"

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned,
                               DWORD size, LPCWSTR fileName);
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
