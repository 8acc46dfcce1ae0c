// Test frames: one frame built in the context's transmit memory and a new
// descriptor for it, chosen by a PacketOptions record. Random values come from
// the C runtime's rand(), never seeded, so every run sends the same frames.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LoopwardenTypes.h"

namespace loopwarden {

class KoraDeviceWin;

// Bytes after the headers that every frame is laid out for; the last 100 of
// them are never written (the tail).
constexpr uint32_t FRAME_TAIL_LENGTH = 100;
constexpr uint32_t FRAME_MAX_LENGTH = 1214;
constexpr uint32_t LARGE_SEND_MIN_LENGTH = 1600;
constexpr uint32_t LARGE_SEND_MAX_LENGTH = 7900;

extern const uint8_t g_rssKey[40];
extern uint8_t g_rssQueueTable[128];

// Always 0; the caller owns *out and frees it with delete.
int generatePacket(KoraDeviceWin* device, AppAdapter* context, PacketOptions* options, uint8_t* frame,
                   PacketDesc** out);

// Replaces the random kinds by concrete ones, restricted by the capability mask.
void resolvePacketOptions(PacketOptions* options, uint8_t capabilityMask);

// One's-complement helpers (network byte order data).
uint32_t onesComplementAdd(uint32_t sum, const uint8_t* data, size_t length);
uint16_t foldChecksum(uint32_t sum);
// The complemented one's-complement sum of the pseudo-header.
uint16_t ipv4PseudoHeaderSum(const uint8_t* source, const uint8_t* destination, uint8_t protocol, uint32_t length);
uint16_t ipv6PseudoHeaderSum(const uint8_t* source, const uint8_t* destination, uint8_t nextHeader, uint32_t length);

// Writes a 20-byte IPv4 header plus optionLength bytes of options; returns its
// length. The checksum is filled in unless leaveChecksum.
size_t buildIpv4Header(uint8_t* header, size_t optionLength, uint16_t totalLength, uint16_t identification,
                       uint16_t fragment, uint8_t ttl, uint8_t protocol, const uint8_t* source,
                       const uint8_t* destination, bool leaveChecksum);
uint16_t ipv4HeaderChecksum(const uint8_t* header, size_t length);
// The 40-byte fixed header; returns 40.
size_t buildIpv6Header(uint8_t* header, uint16_t payloadLength, uint8_t nextHeader, const uint8_t* source,
                       const uint8_t* destination);
// 20 bytes, 24 with the MSS option; checksum field 0. Returns the length.
size_t buildTcpHeader(uint8_t* header, uint16_t sourcePort, uint16_t destinationPort, bool withMss, uint16_t mss);

// The Toeplitz window: the key shifted one bit to the left.
void shiftRssKeyWindow(uint8_t* window, size_t length);
uint32_t toeplitzHash(const uint8_t* input, size_t length);

} // namespace loopwarden
