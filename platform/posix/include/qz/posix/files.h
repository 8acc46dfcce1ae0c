// Paths and files. Paths may use '\' as well as '/' as separator. The system
// directory is <state root>/system32, created on demand with its drivers folder.
#pragma once
#include "qz/posix/types.h"

#define CSIDL_SYSTEM 0x0025

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
BOOL PathFileExistsW(LPCWSTR path);
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL SetDllDirectoryW(LPCWSTR pathName);
