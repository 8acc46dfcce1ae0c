// Windows base types and helpers, as the system's code uses them.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed-width types keep Windows sizes: DWORD is 32 bits even where long is 64.
typedef uint32_t DWORD;
// LONG is int32_t, not long, because long is 64 bits on LP64 POSIX systems.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef UINT* PUINT;
typedef int INT;
typedef uint64_t ULONGLONG;
typedef int64_t LONGLONG;
// Unsigned long is pointer-sized on both ILP32 and LP64, as ULONG_PTR must be.
typedef unsigned long ULONG_PTR;
typedef long LONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
// wchar_t is 32 bits on most POSIX systems, unlike Windows' 16; UTF16_CHAR below holds 16-bit
// text.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* PBYTE;
typedef short SHORT;
typedef unsigned short USHORT;
typedef unsigned char UCHAR;
typedef char16_t UTF16_CHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
// All bits set: -1 converted to a pointer.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define WINAPI

typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;

// These are only declared, so pointers to them can be passed but not dereferenced.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;
typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

DWORD GetLastError();
void SetLastError(DWORD code);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL CloseHandle(HANDLE handle);
