// The headers of the loopback test frame: Ethernet II, IPv4 (no options), UDP.
// Multi-byte fields are big-endian on the wire; the builders fill them in host
// order and convert them in place.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct EthernetHeader {
  uint8_t destination[6];
  uint8_t source[6];
  uint16_t etherType;
};

struct IPHeader {
  uint8_t versionAndHeaderLength;
  uint8_t typeOfService;
  uint16_t totalLength;
  uint16_t identification;
  uint8_t flagsAndFragmentOffset[2];
  uint8_t timeToLive;
  uint8_t protocol;
  uint16_t checksum;
  uint32_t source;
  uint32_t destination;
};

struct UDPHeader {
  uint16_t sourcePort;
  uint16_t destinationPort;
  uint16_t length;
  uint16_t checksum;
};
#pragma pack(pop)

static_assert(sizeof(EthernetHeader) == 14);
static_assert(sizeof(IPHeader) == 20);
static_assert(sizeof(UDPHeader) == 8);

constexpr uint16_t ETHERTYPE_IPV4 = 0x0800;
constexpr uint16_t ETHERTYPE_IPV6 = 0x86DD;
constexpr uint8_t IP_PROTOCOL_UDP = 17;

// The frame without its check sequence, which the adapter appends.
constexpr uint16_t LOOPBACK_FRAME_MIN_LENGTH = 60;
constexpr uint16_t LOOPBACK_FRAME_LENGTH_CHOICES = 6;  // 60 to 65 bytes

constexpr uint32_t LOOPBACK_IP_SOURCE = 0x44332211;       // 68.51.34.17
constexpr uint32_t LOOPBACK_IP_DESTINATION = 0x44332212;  // 68.51.34.18

constexpr uint32_t IP_CHECKSUM_OFFSET = sizeof(EthernetHeader) + 10;
constexpr uint32_t UDP_CHECKSUM_OFFSET = sizeof(EthernetHeader) + sizeof(IPHeader) + 6;
