// On Windows the capture driver already behaves as the system expects.
#include "qz/capture.h"

namespace qz {

int findCaptureAdapters(pcap_if_t** list, char* errorBuffer) { return pcap_findalldevs(list, errorBuffer); }

pcap_t* openCapture(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs,
                    char* errorBuffer) {
  return pcap_open_live(adapterName, snapLength, promiscuous ? 1 : 0, readTimeoutMs, errorBuffer);
}

int sendCaptureFrame(pcap_t* capture, const u_char* frame, int length) {
  return pcap_sendpacket(capture, frame, length);
}

int nextCaptureFrame(pcap_t* capture, pcap_pkthdr** header, const u_char** data) {
  return pcap_next_ex(capture, header, data);
}

void closeCapture(pcap_t* capture) {
  if (capture != nullptr) {
    pcap_close(capture);
  }
}

} // namespace qz
