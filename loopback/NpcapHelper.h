// Thin layer over the packet-capture library: list the adapters, open one for
// raw send and receive, send and receive one frame. Every failure goes to the
// debug log as one fixed line and comes back as a status code.
#pragma once
#include <cstdint>
#include <vector>

#include <pcap/pcap.h>

class NpcapHelper {
public:
  NpcapHelper() = default;
  NpcapHelper(const NpcapHelper&) = delete;
  NpcapHelper& operator=(const NpcapHelper&) = delete;

  virtual ~NpcapHelper();
  virtual int32_t initialize(bool useWinsock);
  virtual void uninitialize();
  // The entries point into the held list, valid until uninitialize.
  virtual int32_t get_all_devices(std::vector<pcap_if_t*>& devices);
  virtual int32_t open_device(pcap_if_t* adapter, pcap_t** handle, uint32_t readTimeoutMs);
  virtual int32_t set_device_filter(pcap_t* handle, const char* expression, uint32_t netmask);
  virtual void close_device(pcap_t* handle);
  virtual int32_t send_data(pcap_t* handle, const uint8_t* frame, uint32_t length);
  // 0 with a frame (valid until the next receive on the handle), 1 when the
  // read timeout passed, or the library's negative code.
  virtual int32_t recv_data(pcap_t* handle, const uint8_t** data, uint32_t* captureLength);
  virtual int32_t load_npcap_dll();

protected:
  bool m_useWinsock = false;
  pcap_if_t* m_deviceList = nullptr;

private:
  void releaseAll();
};
