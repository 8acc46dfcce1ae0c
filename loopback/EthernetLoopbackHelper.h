// Proves that frames leave the controller and come back unchanged: random
// IPv4/UDP test frames go out on the controller's capture adapter, and each
// must be captured twice there, as sent and after the loopback.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include <pcap/pcap.h>

#include "LoopbackResult.h"
#include "LoopbackTestFrame.h"

class NpcapHelper;

class EthernetLoopbackHelper {
public:
  EthernetLoopbackHelper() = default;
  EthernetLoopbackHelper(const EthernetLoopbackHelper&) = delete;
  EthernetLoopbackHelper& operator=(const EthernetLoopbackHelper&) = delete;

  // Frees the adapter array only; the owner calls uninitialize first.
  virtual ~EthernetLoopbackHelper() = default;
  virtual int32_t initialize();
  virtual void uninitialize();
  virtual LoopbackResult startLoopback(const char* adapterKey, uint32_t packetsPerRound, uint32_t rounds,
                                       uint32_t maxRetries);
  // 0 equal, 1 lengths differ, 2 a byte differs outside ignoredOffsets (may be null).
  virtual uint32_t comparePackage(const uint8_t* sent, int32_t sentLength, const uint8_t* received,
                                  int32_t receivedLength, const std::vector<uint32_t>* ignoredOffsets);
  virtual uint16_t calculateChecksum(const uint8_t* data, uint16_t length);
  virtual uint32_t calculateCrc32(const uint8_t* data, uint32_t length);
  // The generators return a malloc block (the caller frees it), or null.
  virtual uint8_t* generateRandomIPPackage(uint16_t frameLength, uint16_t etherType, uint8_t ipProtocol);
  virtual uint8_t* generateIPPackage(uint16_t ipLength, uint8_t protocol);
  virtual uint8_t* generateUDPPackage(uint16_t udpLength);
  virtual void toNetworkOrderEthernetHeader(EthernetHeader* header);
  virtual void toNetworkOrderIPHeader(IPHeader* header);
  virtual void toNetworkOrderUDPHeader(UDPHeader* header);
  virtual int32_t getChecksumOffsets(uint16_t etherType, uint8_t ipProtocol, std::vector<uint32_t>& offsets);

  // Any thread: the running startLoopback sends no further frame, and neither
  // does any later one; they give LOOPBACK_STOPPED. A program that is closing
  // gets its test thread back at the next frame instead of after the test.
  void requestStop() { m_stopRequested = true; }
  bool stopRequested() const { return m_stopRequested; }

protected:
  // The capture wrapper that initialize creates; tests hand in their own.
  virtual NpcapHelper* createNpcapHelper();
  // The fixed waits after a round and before a resend.
  virtual void pause(uint32_t milliseconds);

  NpcapHelper* m_pNpcapHelper = nullptr;
  std::vector<pcap_if_t*> m_adapters;

private:
  pcap_if_t* findAdapter(const char* adapterKey) const;
  // One frame: send it, then wait for both copies. PASS, TIMEOUT, MISMATCH or a receive error.
  LoopbackResult exchangeFrame(pcap_t* capture, const uint8_t* frame, uint32_t length, uint32_t maxRetries,
                               const std::vector<uint32_t>& checksumOffsets);

  std::atomic<bool> m_stopRequested{false};
};
