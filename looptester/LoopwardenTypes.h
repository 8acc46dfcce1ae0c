// The records of a loopback test: the test context, the driver-parameter
// record, the frame options and the packet descriptor.
#pragma once
#include <cstdint>

namespace loopwarden {

// The test context, reset to zero at the start of every test.
struct AppAdapter {
  // AppAdapter's fields: an odd deviceId gives featureByte 26 and an even one 10. An all-zero
  // sourceMac is replaced with a fixed address, and destinationMac is set to broadcast. The IP
  // arrays hold 16 bytes, and IPv4 uses the first 4. A LoopCount of 0 becomes 200. Only the low 8
  // bits of optionCapabilityMask choose frame kinds. An mtu of 0 means 1500.
  uint8_t capabilityFlags;
  uint16_t deviceId;
  uint32_t selector;
  uint8_t* transmitMemory;
  uint8_t* transmitPosition;
  uint8_t sourceMac[6];
  uint8_t destinationMac[6];
  uint16_t etherTypeOverride;
  uint8_t sourceIp[16];
  uint8_t destinationIp[16];
  uint16_t portOverride;
  uint32_t LoopCount;
  uint8_t featureByte;
  uint16_t optionCapabilityMask;
  uint16_t receiveQueueBase;
  uint16_t mtu;
  uint16_t receiveRingSize;
  uint16_t receiveBufferBlockSize;
  uint8_t vlanStrip;
  uint8_t lldpCheckAddress;
  uint8_t mtuReduction;
  uint8_t noIpOptions;
};

// The driver-parameter record; it stays in the program, the driver never sees it.
struct HwParameters {
  uint16_t deviceId;
  uint8_t pciRevision;
  uint8_t macAddress[6];
  uint16_t mode;
  uint8_t linkCode;
  uint8_t LinkCap;
  uint8_t VlanStrip;
  uint8_t RssEnable;
  uint8_t LldpChkAddr;
  uint8_t phyTestFlag;
  uint8_t RssType;
};

// These are the mode values diagStart handles separately. In PHY-loopback mode diagStart also sets
// LINK_CODE_PHY_LOOPBACK_1000, which configPhyLoopback requires before it writes loopback to the
// PHY.
constexpr uint16_t HW_MODE_PLAIN = 0;
constexpr uint16_t HW_MODE_PHY_LOOPBACK = 2;
constexpr uint8_t LINK_CODE_PHY_LOOPBACK_1000 = 16;

// VLAN_RANDOM, the two random L2 kinds, L3_RANDOM_IP and L4_RANDOM are replaced in place by
// concrete kinds before a frame is built.
enum VlanKind : int { VLAN_NONE = 0, VLAN_INSERT = 1, VLAN_IN_FRAME = 2, VLAN_RANDOM = 3 };
enum L2Kind : int { L2_ETHERNET_II = 0, L2_SNAP = 1, L2_802_3 = 2, L2_RANDOM_ANY = 3, L2_RANDOM_IP = 4 };
enum L3Kind : int { L3_IPV4 = 0, L3_IPV6 = 1, L3_RANDOM_IP = 2, L3_OTHER = 3 };
enum L4Kind : int { L4_TCP = 0, L4_UDP = 1, L4_RANDOM = 2, L4_NONE = 3 };

// Option flags of a frame request.
constexpr uint32_t OPT_IP_XSUM_OFFLOAD = 0x1;
constexpr uint32_t OPT_L4_XSUM_OFFLOAD = 0x2;
constexpr uint32_t OPT_TCP_XSUM_NOT_FILLED = 0x8;
constexpr uint32_t OPT_LARGE_SEND = 0x10;
constexpr uint32_t OPT_CUSTOM_XSUM = 0x20;
constexpr uint32_t OPT_IP_FRAGMENT = 0x4000;
constexpr uint32_t OPT_WRONG_IP_XSUM = 0x80000;
constexpr uint32_t OPT_WRONG_L4_XSUM = 0x100000;
constexpr uint32_t OPT_RSS = 0x1000000;
constexpr uint32_t OPT_FIXED_FIELDS = 0x2000000;
constexpr uint32_t OPT_ETHERTYPE_OVERRIDE = 0x4000000;
constexpr uint32_t OPT_ETHERTYPE_OVERRIDE_2 = 0x8000000;

// The kinds are held as int values of the enums above, and resolvePacketOptions rewrites the
// random ones.
struct PacketOptions {
  int vlanKind;
  int l2Kind;
  int l3Kind;
  int l4Kind;
  uint32_t optionFlags;
};

// Descriptor flags.
constexpr uint32_t PKT_TYPE_IP_XSUM = 0x1;
constexpr uint32_t PKT_TYPE_L4_XSUM = 0x2;
constexpr uint32_t PKT_TYPE_VLAN_INSERT = 0x4;
constexpr uint32_t PKT_TYPE_LSO = 0x10;
constexpr uint32_t PKT_TYPE_CUSTOM_XSUM = 0x20;
constexpr uint32_t PKT_TYPE_VLAN = 0x40;
constexpr uint32_t PKT_TYPE_IPV4 = 0x80;
constexpr uint32_t PKT_TYPE_IPV6 = 0x100;
constexpr uint32_t PKT_TYPE_TCP = 0x200;
constexpr uint32_t PKT_TYPE_UDP = 0x400;
constexpr uint32_t PKT_TYPE_ETHERNET_II = 0x800;
constexpr uint32_t PKT_TYPE_802_3 = 0x1000;
constexpr uint32_t PKT_TYPE_SNAP = 0x2000;
constexpr uint32_t PKT_TYPE_IPXSUM_ERR = 0x80000;
constexpr uint32_t PKT_TYPE_L4XSUM_ERR = 0x100000;
constexpr uint32_t PKT_TYPE_802_3_LEN_ERR = 0x200000;
constexpr uint32_t PKT_TYPE_INCOMPLETE_ERR = 0x400000;
constexpr uint32_t PKT_TYPE_CRC_ERR = 0x800000;
constexpr uint32_t PKT_TYPE_RX_ERR = 0x1000000;
// Covers the five error flags from 0x80000 through 0x800000; PKT_TYPE_RX_ERR lies outside it.
constexpr uint32_t PKT_TYPE_RECEIVE_ERRORS = 0xF80000;

struct PacketBuffer {
  uint8_t* data;
  uint32_t length;
};

// next links the transmit and receive lists that cmpPackets walks in step. A buffer with null data
// counts for nothing. tcpMss, the expected RSS values and the custom checksum positions are filled
// only for frames whose options ask for them.
struct PacketDesc {
  PacketDesc* next;
  uint32_t packetLength;
  uint32_t flags;
  PacketBuffer buffers[2];
  uint16_t vlanTag;
  uint16_t tcpMss;
  uint32_t expectedRssHash;
  uint16_t expectedReceiveQueue;
  uint16_t customChecksumStart;
  uint16_t customChecksumPosition;
  uint64_t softwareChecksum;
  uint64_t softwareL4Checksum;
};

// Test selectors.
constexpr uint32_t DIAG_TEST_TXRX = 0x20;
constexpr uint32_t DIAG_TEST_PHY_LOOPBACK = 0x40;

constexpr uint32_t TRANSMIT_MEMORY_SIZE = 0x10000;
constexpr uint32_t RECEIVE_MEMORY_SIZE = 0x90000;
constexpr uint16_t QZ6295_DEVICE_ID = 0x6295;

} // namespace loopwarden
