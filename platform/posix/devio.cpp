/*
 * Opens device links of the virtual controller and passes driver requests to it. CreateFileW sends
 * any name that starts with "\\.\" to SimApi::openLink, keeps the returned binding in a DeviceLink
 * and registers it in the handle table; other names go to openFileForReading. DeviceIoControl
 * finds that link again by handle, copies one SimRequest record in, lets SimApi::serveRequest act
 * on it with the control code, and copies it back out. errorFor turns each SimStatus into the
 * Windows error code the caller reads.
 */
#include "qz/win32.h"
#include "qz/posix/handles.h"

#include <cstring>
#include <string>

#include "SimApi.h"

namespace {

// Holds the binding from openLink for the life of the handle; each request on the handle is served
// through it.
struct DeviceLink : qz::posix::HandleObject {
  qzsim::LinkBinding binding;
};

DWORD errorFor(qzsim::SimStatus status) {
  switch (status) {
  case qzsim::SimStatus::Ok: return ERROR_SUCCESS;
  case qzsim::SimStatus::NotFound:
  case qzsim::SimStatus::Disabled:
  case qzsim::SimStatus::Stale: return ERROR_DEVICE_NOT_CONNECTED;
  case qzsim::SimStatus::Refused: return ERROR_GEN_FAILURE;
  case qzsim::SimStatus::BadRequest: return ERROR_INVALID_FUNCTION;
  case qzsim::SimStatus::Unavailable: return ERROR_IO_DEVICE;
  }
  // Reached only by a status value outside the listed cases.
  return ERROR_GEN_FAILURE;
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring name = fileName;
  // rfind at position 0 tests only the prefix, so "\\.\qz6295_0" is a device link while "C:\data"
  // is opened as an ordinary file.
  if (name.rfind(L"\\\\.\\", 0) != 0) {
    return qz::posix::openFileForReading(fileName, desiredAccess, creationDisposition);
  }
  auto link = std::make_shared<DeviceLink>();
  const qzsim::SimStatus status = qzsim::SimApi::openLink(name, link->binding);
  if (status != qzsim::SimStatus::Ok) {
    // NotFound means "no such file" when opening; a request on an open link maps it to
    // ERROR_DEVICE_NOT_CONNECTED instead.
    SetLastError(status == qzsim::SimStatus::NotFound ? ERROR_FILE_NOT_FOUND : errorFor(status));
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return qz::posix::insertHandle(std::move(link));
}

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
  // Cleared first so that every failure below reports 0 bytes.
  if (bytesReturned != nullptr) {
    *bytesReturned = 0;
  }
  const auto link = qz::posix::findHandleAs<DeviceLink>(device);
  if (!link) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only sizeof(SimRequest) bytes are read from the input; any bytes beyond that are ignored.
  if (overlapped != nullptr || inBuffer == nullptr || inBufferSize < sizeof(qzsim::SimRequest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (outBuffer == nullptr || outBufferSize < sizeof(qzsim::SimRequest)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  qzsim::SimRequest record;
  // The request works on a local copy, so a failed request leaves outBuffer untouched.
  std::memcpy(&record, inBuffer, sizeof record);
  const qzsim::SimStatus status = qzsim::SimApi::serveRequest(link->binding, ioControlCode, record);
  if (status != qzsim::SimStatus::Ok) {
    SetLastError(errorFor(status));
    return FALSE;
  }
  std::memcpy(outBuffer, &record, sizeof record);
  if (bytesReturned != nullptr) {
    *bytesReturned = sizeof record;
  }
  return TRUE;
}
