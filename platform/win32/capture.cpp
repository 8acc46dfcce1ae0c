// Live capture on Windows: libpcap's API from the capture driver's wpcap.dll.
//
// The DLL is delay-loaded (see wpcap.def): it is looked up at the first call,
// after the loopback code has added the driver's folder to the search path.
// When the driver is not installed, the calls fail as libpcap's calls fail
// (an error code or no handle, with the reason in the error buffer) instead of
// ending the program with the loader's exception.
#include "qz/capture.h"

#include <windows.h>

#include <delayimp.h>

#include <cstring>

namespace {

constexpr char kNoDriver[] = "The capture driver's wpcap.dll is not installed";

void noDriverText(char* errorBuffer) {
  if (errorBuffer != nullptr) {
    std::strncpy(errorBuffer, kNoDriver, PCAP_ERRBUF_SIZE - 1);
    errorBuffer[PCAP_ERRBUF_SIZE - 1] = '\0';
  }
}

int noDriverInit(unsigned int, char* errorBuffer) {
  noDriverText(errorBuffer);
  return PCAP_ERROR;
}

int noDriverFindAll(pcap_if_t** list, char* errorBuffer) {
  if (list != nullptr) {
    *list = nullptr;
  }
  noDriverText(errorBuffer);
  return PCAP_ERROR;
}

pcap_t* noDriverOpenLive(const char*, int, int, int, char* errorBuffer) {
  noDriverText(errorBuffer);
  return nullptr;
}

pcap_t* noDriverCreate(const char*, char* errorBuffer) {
  noDriverText(errorBuffer);
  return nullptr;
}

char* noDriverError(pcap_t*) { return const_cast<char*>(kNoDriver); }

// Every other function takes a handle, which no call gives without the driver.
int noDriverFailure() { return PCAP_ERROR; }

// FARPROC stands for any function; void (*)() is the cast the compiler accepts between them.
template <typename Function>
FARPROC anyFunction(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

FARPROC noDriverFunction(const char* name) {
  struct Stand {
    const char* name;
    FARPROC function;
  };
  static const Stand kStands[] = {
      {"pcap_init", anyFunction(&noDriverInit)},
      {"pcap_findalldevs", anyFunction(&noDriverFindAll)},
      {"pcap_open_live", anyFunction(&noDriverOpenLive)},
      {"pcap_create", anyFunction(&noDriverCreate)},
      {"pcap_geterr", anyFunction(&noDriverError)},
  };
  for (const Stand& stand : kStands) {
    if (std::strcmp(stand.name, name) == 0) {
      return stand.function;
    }
  }
  return anyFunction(&noDriverFailure);
}

bool isCaptureDriver(const char* dllName) { return dllName != nullptr && _stricmp(dllName, "wpcap.dll") == 0; }

FARPROC WINAPI delayLoadFailure(unsigned notice, PDelayLoadInfo info) {
  if (!isCaptureDriver(info->szDll)) {
    return nullptr;
  }
  if (notice == dliFailLoadLib) {
    // A module that exports nothing: every function then comes to dliFailGetProc.
    return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
  }
  if (notice == dliFailGetProc && info->dlp.fImportByName) {
    return noDriverFunction(info->dlp.szProcName);
  }
  return nullptr;
}

// Installed with this file, which every program that captures links.
const bool g_failureHookInstalled = [] {
  __pfnDliFailureHook2 = &delayLoadFailure;
  return true;
}();

} // namespace

namespace qz {

int findCaptureAdapters(pcap_if_t** list, char* errorBuffer) { return pcap_findalldevs(list, errorBuffer); }

pcap_t* openCapture(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs,
                    char* errorBuffer) {
  pcap_t* capture = pcap_create(adapterName, errorBuffer);
  if (capture == nullptr) {
    return nullptr;
  }
  pcap_set_snaplen(capture, snapLength);
  pcap_set_promisc(capture, promiscuous ? 1 : 0);
  pcap_set_timeout(capture, readTimeoutMs);
  // The driver otherwise holds frames back until its buffer holds 16 KB or the
  // timeout passes, and a frame would come late.
  pcap_set_immediate_mode(capture, 1);
  if (pcap_activate(capture) < 0) {
    std::strncpy(errorBuffer, pcap_geterr(capture), PCAP_ERRBUF_SIZE - 1);
    errorBuffer[PCAP_ERRBUF_SIZE - 1] = '\0';
    pcap_close(capture);
    return nullptr;
  }
  return capture;
}

int sendCaptureFrame(pcap_t* capture, const u_char* frame, int length) {
  return pcap_sendpacket(capture, frame, length);
}

int nextCaptureFrame(pcap_t* capture, pcap_pkthdr** header, const u_char** data) {
  return pcap_next_ex(capture, header, data);
}

int setCaptureFilter(pcap_t* capture, bpf_program* program) { return pcap_setfilter(capture, program); }

void closeCapture(pcap_t* capture) {
  if (capture != nullptr) {
    pcap_close(capture);
  }
}

} // namespace qz
