// Compares frames sent with frames received, pair by pair.
#pragma once
#include <cstdint>

#include "LoopwardenTypes.h"

namespace loopwarden {

// 0 when all count pairs are equal; c * 16 + 1 for the first unequal pair c.
int cmpPackets(AppAdapter* context, PacketDesc* tx, PacketDesc* rx, uint16_t count);

// Offsets in a received frame; -1 (after printing why) when the frame has none.
int ipHeaderOffset(const uint8_t* frame, uint32_t length);
int l4HeaderOffset(const uint8_t* frame, uint32_t length);

} // namespace loopwarden
