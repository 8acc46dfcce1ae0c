// Process-wide state of one Loopwarden run.
#pragma once
#include <atomic>
#include <cstdint>

#include <pcap/pcap.h>

namespace loopwarden {

// 0 quiet, 1 progress steps, 2 diagnostics as well.
extern int g_verbose;
// Set before every sub-test: the PHY is prepared for, and restored after, a test.
extern uint8_t g_cableLoopbackMode;

// The capture adapter chosen by the first test of the run, kept for the later ones.
extern pcap_if_t* g_testAdapter;
extern pcap_if_t* g_adapterList;
extern char g_adapterName[128];
// Opened by a send, closed by the receive that takes a frame.
extern pcap_t* g_pcapHandle;
extern uint16_t g_devId;

// The console's interrupt (Ctrl+C, Ctrl+Break) or closing arrived: the run ends as after
// a final failure, through the same restore. Set on the handler's own thread.
extern std::atomic<bool> g_interrupted;
// The run has given the controller back what it changed; notified when set.
extern std::atomic<bool> g_restored;

// Runs on across frames, tests and iterations.
extern uint8_t g_payloadCounter;

// Forgets the chosen adapter and releases the adapter list.
void releaseTestAdapter();

} // namespace loopwarden
