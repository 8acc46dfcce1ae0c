// Paths and files. Paths may use '\' as well as '/' as separator. The system
// directory is <state root>/system32, created on demand with its drivers folder.
#pragma once
#include "qz/posix/types.h"

#define CSIDL_SYSTEM 0x0025

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
BOOL PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY when the path names a folder, else FALSE.
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
BOOL PathIsDirectoryW(LPCWSTR path);
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL SetDllDirectoryW(LPCWSTR pathName);
// Reads from a file that CreateFileW opened: up to bytesToRead bytes at the
// file's position, which moves past them; 0 bytes read at the end. Synchronous
// only (no overlapped I/O); a handle that is no open file gives
// ERROR_INVALID_HANDLE.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
// What a file that CreateFileW opened is: FILE_TYPE_DISK for a regular file,
// FILE_TYPE_CHAR for a character device, FILE_TYPE_PIPE for a FIFO or a
// socket; FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE for no open file.
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
DWORD GetFileType(HANDLE file);

namespace qz::posix {
// CreateFileW's ordinary files: an existing file opened for reading (the only
// use the system makes of them); INVALID_HANDLE_VALUE with the last error set
// otherwise (ERROR_ACCESS_DENIED for any other access or disposition, and for a
// folder).
HANDLE openFileForReading(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition);
} // namespace qz::posix
