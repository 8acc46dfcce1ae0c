// Live packet capture with the behaviour of the Windows capture driver, on
// every platform. The loopback engine and Loopwarden both build on it.
//
// On Windows these are the library calls themselves. Elsewhere libpcap differs
// from the Windows driver in ways that the code above must not see:
//   - a handle does not capture the frames it sent itself; openCapture keeps a
//     second handle on the adapter for sending, so the capture sees every
//     outgoing frame, as on Windows;
//   - opening and closing a packet socket waits for the kernel, tens of
//     milliseconds each, where the Windows driver's open is cheap; the
//     captures are kept for the process and handed out again by openCapture,
//     which keeps the promises of a new open: only frames that arrive after
//     it, no filter but the caller's, the caller's read timeout;
//   - installing a kernel filter costs hundreds of microseconds; the filter
//     given to setCaptureFilter is run on each frame as it is read instead;
//   - a short read timeout is not honoured on an idle interface; the capture is
//     non-blocking and nextCaptureFrame waits on its selectable descriptor;
//   - pcap_open is not exported; openCapture uses pcap_create + pcap_activate;
//   - ordinary interfaces have no description; findCaptureAdapters gives them
//     their interface alias instead.
//
// QZ6295_CAPTURE_TIMEOUT_FLOOR_MS (POSIX only) raises shorter read timeouts to
// that many milliseconds: a loop whose far end is a process (the virtual
// wire on a busy machine) may take longer than a cable to bring a frame back.
// It is read once, at the program's first capture.
//
// A capture from openCapture is an ordinary pcap_t: pcap_compile, pcap_geterr
// and pcap_perror work on it as usual; its filter is set with setCaptureFilter.
#pragma once
#include <pcap/pcap.h>

namespace qz {

// pcap_findalldevs. An adapter for which the library has no description gets
// its interface alias as one (none when the alias is empty too); the text is
// released with the list by pcap_freealldevs.
int findCaptureAdapters(pcap_if_t** list, char* errorBuffer);

// Opens a live capture on the adapter (the name of a list entry), as
// pcap_open_live does: the handle, or null with the reason in errorBuffer
// (PCAP_ERRBUF_SIZE bytes). Frames are handed over as soon as they arrive; a
// read waits at most readTimeoutMs milliseconds (0: until a frame comes).
pcap_t* openCapture(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs,
                    char* errorBuffer);

// pcap_sendpacket on a capture from openCapture: 0 when sent; otherwise
// negative, with the reason in pcap_geterr(capture).
int sendCaptureFrame(pcap_t* capture, const u_char* frame, int length);

// pcap_next_ex on a capture from openCapture: 1 with a frame (valid until the
// next read), 0 when the read timeout passed without one, negative on error.
int nextCaptureFrame(pcap_t* capture, pcap_pkthdr** header, const u_char** data);

// pcap_setfilter on a capture from openCapture: 0, or negative with the
// reason in pcap_geterr(capture). The program may be freed afterwards.
int setCaptureFilter(pcap_t* capture, bpf_program* program);

// pcap_close for a capture from openCapture, with everything it holds.
void closeCapture(pcap_t* capture);

} // namespace qz
