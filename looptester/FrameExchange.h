// The loopback test proper: frames out through the packet-capture library on
// the controller's adapter, back through the loop, and compared.
#pragma once
#include <cstdint>

#include "LoopwardenTypes.h"

namespace loopwarden {

class KoraDeviceWin;

constexpr uint32_t FRAMES_PER_TEST = 100;

int runSelectedTest(KoraDeviceWin& device, AppAdapter* context);
int txRxPackets(KoraDeviceWin& device, AppAdapter* context);
int phyLoopbackTest(KoraDeviceWin& device, AppAdapter* context);
int findTestAdapter(AppAdapter* context);

int sendTestData(HwParameters* record, PacketDesc* frame);
// Takes the echo of the frame just sent: its outgoing copy (the same bytes)
// first, then the next frame of its length. 0 or 1 frames.
uint16_t receiveTestData(HwParameters* record, uint8_t* receiveMemory, uint32_t length, const uint8_t* sent);

// The Escape key, polled once per frame; replaceable for tests.
using KeyPoll = bool (*)();
void setEscapePoll(KeyPoll poll);

} // namespace loopwarden
