/*
 * Wraps the capture library and Winsock. initialize can start Winsock and sets up the library.
 * get_all_devices keeps the adapter list that its returned pointers point into. The open, filter,
 * send, receive and close calls work on a handle the caller owns. releaseAll, which both
 * uninitialize and the destructor run, frees the list and balances a successful WSAStartup; it
 * resets its markers, so running it twice releases nothing twice.
 */
#include "NpcapHelper.h"

#include <cwchar>
#include <string>

#include "KoraUtility.h"
#include "qz/capture.h"
#include "qz/platform.h"
#include "qz/win32.h"

namespace {
// The library writes at most PCAP_ERRBUF_SIZE bytes; one more keeps a NUL.
constexpr size_t ERROR_BUFFER_SIZE = 257;
// Passed as the capture length, so each test frame is captured whole.
constexpr int SNAPSHOT_LENGTH = 65536;
} // namespace

NpcapHelper::~NpcapHelper() { releaseAll(); }

void NpcapHelper::releaseAll() {
  if (m_deviceList != nullptr) {
    pcap_freealldevs(m_deviceList);
    m_deviceList = nullptr;
  }
  if (m_useWinsock) {
    WSACleanup();
    m_useWinsock = false;
  }
}

int32_t NpcapHelper::initialize(bool useWinsock) {
  // Recorded before the startup so that releaseAll knows a cleanup is owed; a pcap_init failure
  // after this point leaves Winsock started until uninitialize or the destructor runs.
  m_useWinsock = useWinsock;
  if (useWinsock) {
    WSADATA data{};
    const int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result != 0) {
      // Nothing was started, so nothing is owed.
      m_useWinsock = false;
      debugLog({L"NpcapHelper", L"initialize"}, L"WSAStartup failed!");
      return result;
    }
  }
  char errorBuffer[ERROR_BUFFER_SIZE] = {};
  const int result = pcap_init(PCAP_CHAR_ENC_LOCAL, errorBuffer);
  if (result != 0) {
    debugLog({L"NpcapHelper", L"initialize"}, L"pcap_init failed!");
    return result;
  }
  return 0;
}

void NpcapHelper::uninitialize() { releaseAll(); }

int32_t NpcapHelper::get_all_devices(std::vector<pcap_if_t*>& devices) {
  // A failed listing leaves devices empty.
  devices.clear();
  if (m_deviceList != nullptr) {
    // A second listing replaces the first rather than leaking it.
    pcap_freealldevs(m_deviceList);
    m_deviceList = nullptr;
  }
  char errorBuffer[ERROR_BUFFER_SIZE] = {};
  const int result = qz::findCaptureAdapters(&m_deviceList, errorBuffer);
  if (result != 0) {
    m_deviceList = nullptr;
    debugLog({L"NpcapHelper", L"get_all_devices"}, L"pcap_findalldevs failed!");
    return result;
  }
  for (pcap_if_t* adapter = m_deviceList; adapter != nullptr; adapter = adapter->next) {
    // Adapters are numbered from 1 in list order, because the number is taken after the push.
    devices.push_back(adapter);
    // A listing for the user of a console program (a window program has none).
    const std::string line = "Network Device " + std::to_string(devices.size()) + " : " +
                             (adapter->description != nullptr ? adapter->description : "(null)") + "\n";
    qz::writeProgramOutput(line.c_str());
  }
  return 0;
}

int32_t NpcapHelper::open_device(pcap_if_t* adapter, pcap_t** handle, uint32_t readTimeoutMs) {
  char errorBuffer[ERROR_BUFFER_SIZE] = {};
  *handle = adapter == nullptr ? nullptr
                               : qz::openCapture(adapter->name, SNAPSHOT_LENGTH, true,
                                                 static_cast<int>(readTimeoutMs), errorBuffer);
  // A null adapter or a failed open gives -1 with *handle set to null; the library's error text is
  // not logged.
  return *handle != nullptr ? 0 : -1;
}

int32_t NpcapHelper::set_device_filter(pcap_t* handle, const char* expression, uint32_t netmask) {
  if (handle == nullptr) {
    return -1;
  }
  bpf_program program{};
  // Compiled with optimization on; the program is freed after the set whether or not the set
  // succeeds.
  int result = pcap_compile(handle, &program, expression, 1, netmask);
  if (result != 0) {
    debugLog({L"NpcapHelper", L"set_device_filter"}, L"pcap_compile failed!");
    return result;
  }
  result = qz::setCaptureFilter(handle, &program);
  pcap_freecode(&program);
  if (result != 0) {
    debugLog({L"NpcapHelper", L"set_device_filter"}, L"pcap_setfilter failed!");
    return result;
  }
  return 0;
}

void NpcapHelper::close_device(pcap_t* handle) {
  if (handle != nullptr) {
    qz::closeCapture(handle);
  }
}

int32_t NpcapHelper::send_data(pcap_t* handle, const uint8_t* frame, uint32_t length) {
  if (handle == nullptr) {
    return -1;
  }
  const int result = qz::sendCaptureFrame(handle, frame, static_cast<int>(length));
  if (result != 0) {
    debugLog({L"NpcapHelper", L"send_data"}, L"pcap_sendpacket failed!");
    // Also prints the library's message for this handle to standard error.
    pcap_perror(handle, "");
    return result;
  }
  return 0;
}

int32_t NpcapHelper::recv_data(pcap_t* handle, const uint8_t** data, uint32_t* captureLength) {
  if (handle == nullptr) {
    return -1;
  }
  pcap_pkthdr* header = nullptr;
  const u_char* bytes = nullptr;
  const int result = qz::nextCaptureFrame(handle, &header, &bytes);
  // The library's 1 means a frame and becomes 0, its 0 means the read timeout and becomes 1, and
  // negative codes pass through; data and captureLength are written only when there is a frame.
  if (result == 1) {
    *data = bytes;
    *captureLength = header->caplen;
    return 0;
  }
  if (result == 0) {
    debugLog({L"NpcapHelper", L"recv_data"}, L"pcap_next_ex timeout!");
    return 1;
  }
  debugLog({L"NpcapHelper", L"recv_data"}, L"pcap_next_ex error!");
  return result;
}

int32_t NpcapHelper::load_npcap_dll() {
  wchar_t path[MAX_PATH] = {};
  if (GetSystemDirectoryW(path, MAX_PATH) == 0) {
    debugLog({L"NpcapHelper", L"load_npcap_dll"}, L"GetSystemDirectory failed!");
    return 1;
  }
  // The bound keeps the appended folder inside MAX_PATH, with room left for the terminator.
  std::wcsncat(path, L"\\Npcap", MAX_PATH - std::wcslen(path) - 1);
  // Adds the folder to the DLL search path, which affects only DLLs loaded after this call; 1 and
  // 2 tell which step failed.
  if (!SetDllDirectoryW(path)) {
    debugLog({L"NpcapHelper", L"load_npcap_dll"}, L"SetDllDirectory failed!");
    return 2;
  }
  return 0;
}
