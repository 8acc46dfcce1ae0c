/*
 * Turns a system error code into its English text for FormatMessageW by looking it up in a fixed
 * table. The text is either copied into the caller's buffer or, with
 * FORMAT_MESSAGE_ALLOCATE_BUFFER, handed back in memory from malloc. That is why LocalFree
 * releases it with free.
 */
#include "qz/win32.h"

#include <cstdlib>
#include <cwchar>
#include <string_view>

namespace {

// Pairs a code with its text; the text has no line end, which FormatMessageW adds.
struct SystemMessage {
  DWORD code;
  const wchar_t* text;
};

// The texts of the codes that the stand-ins report.
constexpr SystemMessage SYSTEM_MESSAGES[] = {
    {ERROR_SUCCESS, L"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, L"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, L"Access is denied."},
    {ERROR_INVALID_HANDLE, L"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, L"An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, L"The data is invalid."},
    {ERROR_NOT_READY, L"The device is not ready."},
    {ERROR_GEN_FAILURE, L"A device attached to the system is not functioning."},
    {ERROR_FILE_EXISTS, L"The file exists."},
    {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
    {ERROR_DISK_FULL, L"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, L"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MORE_DATA, L"More data is available."},
    {ERROR_NO_MORE_ITEMS, L"No more data is available."},
    {ERROR_IO_DEVICE, L"The request could not be performed because of an I/O device error."},
    {ERROR_DEVICE_NOT_CONNECTED, L"The device is not connected."},
    {ERROR_NOT_FOUND, L"Element not found."},
};

// Linear search that stops at the first match; nullptr for a code the table lacks.
const wchar_t* systemMessage(DWORD code) {
  for (const SystemMessage& message : SYSTEM_MESSAGES) {
    if (message.code == code) {
      return message.text;
    }
  }
  return nullptr;
}

} // namespace

// The source, language and arguments are never read, so every language gets the English text and
// inserts are not expanded.
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*) {
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const wchar_t* found = systemMessage(messageId);
  if (found == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // For example, ERROR_ACCESS_DENIED gives "Access is denied." (17 characters) plus "\r\n", so 19
  // is returned.
  const std::wstring text = std::wstring(found) + L"\r\n";
  if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
    // Size is not checked in this branch; the allocation is sized to the text and its NUL.
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPWSTR*>(buffer) = copy;
  } else {
    // Size counts characters including the NUL, so the 19-character text needs a size of at least
    // 20.
    if (text.size() + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  }
  return static_cast<DWORD>(text.size());
}

// Only memory from FormatMessageW's allocating branch may be passed here; null comes back every
// time.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
