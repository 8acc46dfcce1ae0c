// System message texts for error codes, and the local memory that carries them.
#pragma once
#include <cstdarg>

#include "qz/posix/types.h"
#include "qz/posix/uilanguage.h"

typedef void* HLOCAL;

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// FORMAT_MESSAGE_FROM_SYSTEM only: the text of a system error code, ending in
// "\r\n" as the system's texts do. With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer
// is taken as an LPWSTR* that receives a LocalAlloc'ed text. Returns the
// number of characters without the NUL; 0 with ERROR_MR_MID_NOT_FOUND for a
// code without a text, ERROR_INVALID_PARAMETER for other sources.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);

HLOCAL LocalFree(HLOCAL memory);
