/*
 * Defines the run's shared globals with their starting values, and releases the adapter list when
 * the chosen adapter is no longer needed.
 */
#include "ProgramState.h"

#include "LoopwardenTypes.h"

namespace loopwarden {

int g_verbose = 0;
uint8_t g_cableLoopbackMode = 0;
pcap_if_t* g_testAdapter = nullptr;
pcap_if_t* g_adapterList = nullptr;
char g_adapterName[128] = {};
pcap_t* g_pcapHandle = nullptr;
uint16_t g_devId = QZ6295_DEVICE_ID;
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_restored{false};
uint8_t g_payloadCounter = 1;

void releaseTestAdapter() {
  g_testAdapter = nullptr;
  if (g_adapterList != nullptr) {
    pcap_freealldevs(g_adapterList);
    // Cleared so that a second call frees nothing.
    g_adapterList = nullptr;
  }
}

} // namespace loopwarden
