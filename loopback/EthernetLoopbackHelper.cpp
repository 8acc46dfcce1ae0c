/*
 * Tests an adapter by sending generated IPv4/UDP frames through Npcap and reading them back.
 * initialize creates the NpcapHelper and lists the adapters, and startLoopback needs it first.
 * startLoopback picks the adapter, then in each round opens the device, sends packetsPerRound
 * frames of random length through exchangeFrame and closes the device. Frames are built from the
 * inside out: a UDP datagram inside an IP packet inside an Ethernet frame, each a malloc'd buffer
 * that its caller frees. m_stopRequested is polled before each round and before each frame.
 */
#include "EthernetLoopbackHelper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KoraUtility.h"
#include "NpcapHelper.h"
#include "qz/random.h"
#include "qz/win32.h"

namespace {

// Fixed addresses written into the Ethernet header of every generated frame.
constexpr uint8_t DESTINATION_MAC[6] = {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A};
constexpr uint8_t SOURCE_MAC[6] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14};
// Passed to open_device as the read timeout. Each read that returns status 1 in exchangeFrame uses
// up one retry.
constexpr uint32_t READ_TIMEOUT_MS = 1;
// A failing send is tried up to 10 times, SEND_RETRY_PAUSE_MS apart.
constexpr int SEND_ATTEMPTS = 10;
constexpr uint32_t SEND_RETRY_PAUSE_MS = 10;
constexpr uint32_t ROUND_PAUSE_MS = 10;

// The failure lines of startLoopback go to the debug log and to standard output alike.
std::string startLoopbackTag() {
  // debugTag yields a wide string; it is copied element by element into a narrow one so that
  // printf and fputs can print it.
  const std::wstring tag = debugTag({L"EthernetLoopbackHelper", L"startLoopback"});
  return std::string(tag.begin(), tag.end());
}

void reportLine(const char* text) {
  const std::string line = startLoopbackTag() + " " + text;
  // The line is widened again for OutputDebugStringW.
  OutputDebugStringW(std::wstring(line.begin(), line.end()).c_str());
  std::fputs(line.c_str(), stdout);
}

// The high byte goes first: 0x1234 becomes the bytes 12 34.
void putBigEndian16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

// Byte i holds i modulo 256, so byte 256 wraps back to 0.
void fillCounting(uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    data[i] = static_cast<uint8_t>(i);
  }
}

} // namespace

// The helper made here belongs to this object until uninitialize deletes it.
NpcapHelper* EthernetLoopbackHelper::createNpcapHelper() { return new NpcapHelper(); }

void EthernetLoopbackHelper::pause(uint32_t milliseconds) { Sleep(milliseconds); }

int32_t EthernetLoopbackHelper::initialize() {
  // Calling initialize twice releases the earlier helper first.
  if (m_pNpcapHelper != nullptr) {
    uninitialize();
  }
  m_pNpcapHelper = createNpcapHelper();
  int32_t result = m_pNpcapHelper->initialize(false);
  // On failure the helper stays allocated, and uninitialize still frees it. The adapter list is
  // then empty, so startLoopback reports the adapter as not found.
  if (result != 0) {
    debugLog({L"EthernetLoopbackHelper", L"initialize"}, L"NpcapHelper initialize failed!");
    return result;
  }
  result = m_pNpcapHelper->get_all_devices(m_adapters);
  if (result != 0) {
    debugLog({L"EthernetLoopbackHelper", L"initialize"}, L"NpcapHelper get_all_devices failed!");
    return result;
  }
  return 0;
}

void EthernetLoopbackHelper::uninitialize() {
  if (m_pNpcapHelper != nullptr) {
    m_pNpcapHelper->uninitialize();
    delete m_pNpcapHelper;
    m_pNpcapHelper = nullptr;
  }
  // The adapter pointers are dropped together with the helper that listed them.
  m_adapters.clear();
}

// The adapter whose description is the key itself; failing that, the first
// whose description contains it. With two controllers the first one's name is
// also part of the second one's ("... Controller #2"): the exact match keeps a
// test on the controller it was started for.
pcap_if_t* EthernetLoopbackHelper::findAdapter(const char* adapterKey) const {
  // A null key counts as empty. An empty key matches exactly only an adapter without a
  // description; otherwise strstr finds it in every description, and the first adapter is chosen.
  const char* key = adapterKey != nullptr ? adapterKey : "";
  const auto descriptionOf = [](const pcap_if_t* adapter) {
    return adapter->description != nullptr ? adapter->description : "";
  };
  const auto exact = std::find_if(m_adapters.begin(), m_adapters.end(),
                                  [&](const pcap_if_t* adapter) { return std::strcmp(descriptionOf(adapter), key) == 0; });
  if (exact != m_adapters.end()) {
    return *exact;
  }
  const auto containing = std::find_if(m_adapters.begin(), m_adapters.end(), [&](const pcap_if_t* adapter) {
    return std::strstr(descriptionOf(adapter), key) != nullptr;
  });
  return containing != m_adapters.end() ? *containing : nullptr;
}

LoopbackResult EthernetLoopbackHelper::startLoopback(const char* adapterKey, uint32_t packetsPerRound,
                                                     uint32_t rounds, uint32_t maxRetries) {
  // Without a helper, before initialize or after uninitialize, the result is the same as for an
  // unknown adapter.
  pcap_if_t* adapter = m_pNpcapHelper != nullptr ? findAdapter(adapterKey) : nullptr;
  if (adapter == nullptr) {
    reportLine("Can't find target adapter!");
    return LOOPBACK_ADAPTER_NOT_FOUND;
  }
  std::vector<uint32_t> checksumOffsets;
  // For IPv4/UDP this yields four offsets: the two bytes of the IP checksum and the two of the UDP
  // checksum. exchangeFrame skips these on the looped-back copy.
  getChecksumOffsets(ETHERTYPE_IPV4, IP_PROTOCOL_UDP, checksumOffsets);

  for (uint32_t round = 0; round < rounds; ++round) {
    // A frame already being exchanged finishes before the stop takes effect.
    if (m_stopRequested) {
      return LOOPBACK_STOPPED;
    }
    pcap_t* capture = nullptr;
    // The device is opened anew each round, and every way out of the round closes it.
    const int32_t opened = m_pNpcapHelper->open_device(adapter, &capture, READ_TIMEOUT_MS);
    if (opened != 0) {
      reportLine("NpcapHelper open_device failed!");
      return opened;
    }
    for (uint32_t packet = 0; packet < packetsPerRound; ++packet) {
      if (m_stopRequested) {
        m_pNpcapHelper->close_device(capture);
        return LOOPBACK_STOPPED;
      }
      // The length is always between LOOPBACK_FRAME_MIN_LENGTH and LOOPBACK_FRAME_MIN_LENGTH +
      // LOOPBACK_FRAME_LENGTH_CHOICES - 1.
      const auto length =
          static_cast<uint16_t>(qz::crtRand() % LOOPBACK_FRAME_LENGTH_CHOICES + LOOPBACK_FRAME_MIN_LENGTH);
      uint8_t* frame = generateRandomIPPackage(length, ETHERTYPE_IPV4, IP_PROTOCOL_UDP);
      if (frame == nullptr) {
        reportLine("generateRandomIPPackage failed!");
        m_pNpcapHelper->close_device(capture);
        return LOOPBACK_ADAPTER_NOT_FOUND;
      }
      const LoopbackResult result = exchangeFrame(capture, frame, length, maxRetries, checksumOffsets);
      // The frame is freed whatever the exchange returned, before the result is checked.
      std::free(frame);
      if (result != LOOPBACK_PASS) {
        m_pNpcapHelper->close_device(capture);
        return result;
      }
    }
    m_pNpcapHelper->close_device(capture);
    // The pause comes only after a round has fully passed and its device is closed.
    pause(ROUND_PAUSE_MS);
  }
  return LOOPBACK_PASS;
}

LoopbackResult EthernetLoopbackHelper::exchangeFrame(pcap_t* capture, const uint8_t* frame, uint32_t length,
                                                     uint32_t maxRetries,
                                                     const std::vector<uint32_t>& checksumOffsets) {
  // Send failures do not end the test. After the last attempt fails, reading still goes on, and
  // the missing frame shows up as a timeout or a mismatch.
  for (int attempt = 1; attempt <= SEND_ATTEMPTS; ++attempt) {
    if (m_pNpcapHelper->send_data(capture, frame, length) == 0) {
      break;
    }
    reportLine("NpcapHelper send_data failed!");
    pause(SEND_RETRY_PAUSE_MS);
    if (attempt == SEND_ATTEMPTS) {
      // The frame will normally time out below.
      std::printf("Send retry failed, sendRetryCount=%d\n", SEND_ATTEMPTS);
    }
  }

  // pending holds the kind of the latest failed read and is returned once the retries run out.
  LoopbackResult pending = LOOPBACK_PASS;
  uint32_t retries = 0;
  uint32_t matches = 0;
  // Only failed reads use up retries, so up to maxRetries + 1 are allowed. With maxRetries 2,
  // three timeouts in a row end the loop with LOOPBACK_TIMEOUT. Any unrelated frame that gets
  // captured counts as a mismatch.
  while (retries <= maxRetries) {
    const uint8_t* received = nullptr;
    uint32_t receivedLength = 0;
    const int32_t status = m_pNpcapHelper->recv_data(capture, &received, &receivedLength);
    // A negative status is an error and is returned at once, without further retries.
    if (status < 0) {
      reportLine("NpcapHelper recv_data error!");
      return status;
    }
    if (status == 1) {
      debugLog({L"EthernetLoopbackHelper", L"startLoopback"}, L"NpcapHelper recv_data timeout!");
      std::printf("%s NpcapHelper recv_data timeout!, retry=%d", startLoopbackTag().c_str(), static_cast<int>(retries));
      pending = LOOPBACK_TIMEOUT;
      ++retries;
      continue;
    }
    // The outgoing copy must equal the frame exactly; the looped-back copy may
    // differ in its checksums only.
    const std::vector<uint32_t>* ignored = matches == 0 ? nullptr : &checksumOffsets;
    if (comparePackage(frame, static_cast<int32_t>(length), received, static_cast<int32_t>(receivedLength),
                       ignored) != 0) {
      pending = LOOPBACK_MISMATCH;
      ++retries;
      continue;
    }
    // Both copies have to arrive. One match followed only by timeouts ends with LOOPBACK_TIMEOUT.
    if (++matches == 2) {
      return LOOPBACK_PASS;
    }
  }
  return pending;
}

uint32_t EthernetLoopbackHelper::comparePackage(const uint8_t* sent, int32_t sentLength, const uint8_t* received,
                                                int32_t receivedLength,
                                                const std::vector<uint32_t>* ignoredOffsets) {
  // The result is 1 for different lengths, 2 for a differing byte and 0 for equal frames. The
  // caller only tests it against 0.
  if (sentLength != receivedLength) {
    return 1;
  }
  for (int32_t i = 0; i < sentLength; ++i) {
    // Each byte does a linear search of the offsets; for IPv4/UDP that list has four entries.
    if (ignoredOffsets != nullptr &&
        std::find(ignoredOffsets->begin(), ignoredOffsets->end(), static_cast<uint32_t>(i)) != ignoredOffsets->end()) {
      continue;
    }
    if (sent[i] != received[i]) {
      return 2;
    }
  }
  return 0;
}

uint16_t EthernetLoopbackHelper::calculateChecksum(const uint8_t* data, uint16_t length) {
  if (data == nullptr) {
    return 0;
  }
  // The one's-complement sum of big-endian 16-bit words. An odd last byte is treated as the high
  // byte of a word whose low byte is 0. The bytes 45 00 00 1C sum to 0x451C and give 0xBAE3.
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; i + 1 < length; i += 2) {
    sum += static_cast<uint32_t>(data[i]) << 8 | data[i + 1];
  }
  if (i < length) {
    sum += static_cast<uint32_t>(data[i]) << 8;
  }
  // Two folds are needed because the first one can carry again. 0x2FFFF folds to 0x10001, the
  // second step gives 0x10002, and the complement of its low 16 bits, 0x0002, is 0xFFFD.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<uint16_t>(~sum);
}

uint32_t EthernetLoopbackHelper::calculateCrc32(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) {
    return 0;
  }
  // The table is rebuilt on each call, with the reflected polynomial. The register starts at 0 and
  // is returned without inversion. Empty or null input gives 0.
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t entry = n;
    for (int bit = 0; bit < 8; ++bit) {
      entry = (entry & 1) != 0 ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
    }
    table[n] = entry;
  }
  uint32_t crc = 0;
  for (uint32_t i = 0; i < length; ++i) {
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

uint8_t* EthernetLoopbackHelper::generateRandomIPPackage(uint16_t frameLength, uint16_t etherType,
                                                         uint8_t ipProtocol) {
  // A length shorter than the Ethernet header gives null and allocates nothing.
  if (frameLength < sizeof(EthernetHeader)) {
    return nullptr;
  }
  auto* frame = static_cast<uint8_t*>(std::malloc(frameLength));
  if (frame == nullptr) {
    return nullptr;
  }
  auto* ethernet = reinterpret_cast<EthernetHeader*>(frame);
  std::memcpy(ethernet->destination, DESTINATION_MAC, sizeof(DESTINATION_MAC));
  std::memcpy(ethernet->source, SOURCE_MAC, sizeof(SOURCE_MAC));
  // The EtherType stays in host order until toNetworkOrderEthernetHeader runs at the end, so the
  // test against ETHERTYPE_IPV4 below compares host-order values.
  ethernet->etherType = etherType;
  const uint16_t payloadLength = frameLength - sizeof(EthernetHeader);
  if (etherType == ETHERTYPE_IPV4) {
    uint8_t* packet = generateIPPackage(payloadLength, ipProtocol);
    if (packet == nullptr) {
      std::free(frame);
      return nullptr;
    }
    // The IP packet has exactly payloadLength bytes, so it fills the rest of the frame.
    std::memcpy(frame + sizeof(EthernetHeader), packet, payloadLength);
    std::free(packet);
  } else {
    // EtherTypes other than IPv4 get the counting pattern in place of an IP packet.
    fillCounting(frame + sizeof(EthernetHeader), payloadLength);
  }
  toNetworkOrderEthernetHeader(ethernet);
  return frame;
}

uint8_t* EthernetLoopbackHelper::generateIPPackage(uint16_t ipLength, uint8_t protocol) {
  if (ipLength < sizeof(IPHeader)) {
    return nullptr;
  }
  auto* packet = static_cast<uint8_t*>(std::malloc(ipLength));
  if (packet == nullptr) {
    return nullptr;
  }
  auto* ip = reinterpret_cast<IPHeader*>(packet);
  // Version 4 with a header of five 32-bit words, so no options follow the 20-byte header.
  ip->versionAndHeaderLength = 0x45;
  ip->typeOfService = 0;
  ip->totalLength = ipLength;
  // The identification is always between 1 and 65535, never 0.
  ip->identification = static_cast<uint16_t>(qz::crtRand() % 65535 + 1);
  ip->flagsAndFragmentOffset[0] = 0x40;  // don't fragment
  ip->flagsAndFragmentOffset[1] = 0x00;
  ip->timeToLive = 128;
  ip->protocol = protocol;
  // The checksum is 0 while the header is summed. Swapping the byte order leaves 0 unchanged.
  ip->checksum = 0;
  ip->source = LOOPBACK_IP_SOURCE;
  ip->destination = LOOPBACK_IP_DESTINATION;

  uint8_t* payload = packet + sizeof(IPHeader);
  const uint16_t payloadLength = ipLength - sizeof(IPHeader);
  if (protocol == IP_PROTOCOL_UDP) {
    uint8_t* datagram = generateUDPPackage(payloadLength);
    if (datagram == nullptr) {
      std::free(packet);
      return nullptr;
    }
    std::memcpy(payload, datagram, payloadLength);
    std::free(datagram);
  } else {
    fillCounting(payload, payloadLength);
  }

  toNetworkOrderIPHeader(ip);
  // The sum is taken over the header already in wire order and is stored big-endian at byte 10,
  // the IPv4 checksum field.
  putBigEndian16(packet + 10, calculateChecksum(packet, sizeof(IPHeader)));

  if (protocol == IP_PROTOCOL_UDP) {
    // RFC 768: over the pseudo-header and the datagram, checksum field 0.
    std::vector<uint8_t> summed(12 + payloadLength);
    // Bytes 12 to 19 of the IPv4 header hold the source and destination addresses, already in wire
    // order after the swap above.
    std::memcpy(summed.data(), packet + 12, 8);  // source and destination, wire order
    summed[8] = 0;
    summed[9] = IP_PROTOCOL_UDP;
    // The pseudo-header's length is the UDP length, meaning the header plus the data.
    putBigEndian16(&summed[10], payloadLength);
    std::memcpy(summed.data() + 12, payload, payloadLength);
    uint16_t checksum = calculateChecksum(summed.data(), static_cast<uint16_t>(summed.size()));
    if (checksum == 0) {
      checksum = 0xFFFF;  // 0 would mean "no checksum"
    }
    // The UDP checksum field is at byte 6 of the datagram, which is already copied into the
    // packet, so the value is written there.
    putBigEndian16(payload + 6, checksum);
  }
  return packet;
}

uint8_t* EthernetLoopbackHelper::generateUDPPackage(uint16_t udpLength) {
  if (udpLength < sizeof(UDPHeader)) {
    return nullptr;
  }
  auto* datagram = static_cast<uint8_t*>(std::malloc(udpLength));
  if (datagram == nullptr) {
    return nullptr;
  }
  auto* udp = reinterpret_cast<UDPHeader*>(datagram);
  // Both ports are drawn from 1024 to 49151.
  udp->sourcePort = static_cast<uint16_t>(qz::crtRand() % 48128 + 1024);
  udp->destinationPort = static_cast<uint16_t>(qz::crtRand() % 48128 + 1024);
  // The length is in host order here and becomes big-endian in toNetworkOrderUDPHeader.
  udp->length = udpLength;
  udp->checksum = 0;
  fillCounting(datagram + sizeof(UDPHeader), udpLength - sizeof(UDPHeader));
  toNetworkOrderUDPHeader(udp);
  return datagram;
}

void EthernetLoopbackHelper::toNetworkOrderEthernetHeader(EthernetHeader* header) {
  header->etherType = htons(header->etherType);
}

void EthernetLoopbackHelper::toNetworkOrderIPHeader(IPHeader* header) {
  // Each multi-byte field is swapped once. Calling this a second time would restore host order.
  header->totalLength = htons(header->totalLength);
  header->identification = htons(header->identification);
  header->checksum = htons(header->checksum);
  header->source = htonl(header->source);
  header->destination = htonl(header->destination);
}

void EthernetLoopbackHelper::toNetworkOrderUDPHeader(UDPHeader* header) {
  header->sourcePort = htons(header->sourcePort);
  header->destinationPort = htons(header->destinationPort);
  header->length = htons(header->length);
  header->checksum = htons(header->checksum);
}

int32_t EthernetLoopbackHelper::getChecksumOffsets(uint16_t etherType, uint8_t ipProtocol,
                                                   std::vector<uint32_t>& offsets) {
  offsets.clear();
  // Other EtherTypes give an empty list and 1. IPv4 or IPv6 without UDP gives only the IP checksum
  // bytes and 1. The result is 0 only when the UDP offsets were added as well.
  if (etherType != ETHERTYPE_IPV4 && etherType != ETHERTYPE_IPV6) {
    return 1;
  }
  offsets.push_back(IP_CHECKSUM_OFFSET);
  offsets.push_back(IP_CHECKSUM_OFFSET + 1);
  if (ipProtocol != IP_PROTOCOL_UDP) {
    return 1;
  }
  offsets.push_back(UDP_CHECKSUM_OFFSET);
  offsets.push_back(UDP_CHECKSUM_OFFSET + 1);
  return 0;
}
