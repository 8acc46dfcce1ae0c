// Stand-in declarations; see platform/posix/devio.cpp.
// Device links of the controller's driver, served by the virtual controller.
#pragma once
#include "qz/posix/types.h"

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#endif
#ifndef FILE_SHARE_READ
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#endif
#ifndef OPEN_EXISTING
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#endif
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#endif

#ifndef CTL_CODE
#define FILE_DEVICE_NETWORK 0x00000012u
#define METHOD_BUFFERED 0u
#define FILE_ANY_ACCESS 0u
#define FILE_READ_ACCESS 0x0001u
#define FILE_WRITE_ACCESS 0x0002u
#define CTL_CODE(DeviceType, Function, Method, Access) \
  (((DeviceType) << 16) | ((Access) << 14) | ((Function) << 2) | (Method))
#endif

// Opens "\\.\KoraGmacN" or "\\.\qz6295_N" (N 0 to 19). No enabled controller on
// that name: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND. Paths that are not
// device links are refused with ERROR_ACCESS_DENIED.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// One synchronous driver request: the record travels in from inBuffer and, on
// success only, back out to outBuffer. Failure codes: ERROR_INVALID_HANDLE (not
// an open link), ERROR_INVALID_PARAMETER (short input, overlapped I/O),
// ERROR_INSUFFICIENT_BUFFER (short output), ERROR_INVALID_FUNCTION (unknown
// code), ERROR_DEVICE_NOT_CONNECTED (controller disabled or restarted since the
// link opened), ERROR_GEN_FAILURE (the driver refused the request),
// ERROR_IO_DEVICE (the controller's state cannot be used).
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);
