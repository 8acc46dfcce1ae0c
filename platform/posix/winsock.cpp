/*
 * Counts WSAStartup and WSACleanup calls in an atomic counter; there is no socket layer to start,
 * and WSAGetLastError reads the thread's last error.
 */
#include "qz/win32.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_startups{0};
}

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  const BYTE major = LOBYTE(versionRequested);
  const BYTE minor = HIBYTE(versionRequested);
  // LOBYTE holds the major version. Requests under 1.1 are refused, and any request above 2.2,
  // such as 3.0, is granted 2.2.
  if (major < 1 || (major == 1 && minor < 1)) {
    return WSAVERNOTSUPPORTED;
  }
  if (data == nullptr) {
    return WSAEFAULT;
  }
  std::memset(data, 0, sizeof(*data));
  // The highest version there is; a higher request gets it.
  data->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int outstanding = g_startups.load();
  while (outstanding > 0) {
    // Decrements only while the count is positive; a failed exchange reloads outstanding and tries
    // again.
    if (g_startups.compare_exchange_weak(outstanding, outstanding - 1)) {
      return 0;
    }
  }
  SetLastError(WSANOTINITIALISED);
  return SOCKET_ERROR;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
