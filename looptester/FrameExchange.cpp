/*
 * Sends generated test frames through the packet-capture library on the first adapter whose
 * description contains the maker's name, and reads their echoes back. findTestAdapter chooses the
 * adapter once and keeps it in globals. sendTestData and receiveTestData open an IP-filtered
 * capture handle when none is open, and receiveTestData closes it after each frame it accepts, so
 * the next send opens a new one. txRxPackets runs FRAMES_PER_TEST frames through send, receive and
 * cmpPackets. phyLoopbackTest and runSelectedTest wrap it with the diagnostic start and the PHY
 * settings.
 */
#include "FrameExchange.h"

#include <cstring>
#include <memory>

#include "ConsoleOutput.h"
#include "KoraDeviceWin.h"
#include "LoopwardenRegisters.h"
#include "NicParameters.h"
#include "PacketChecker.h"
#include "PacketGenerator.h"
#include "ProgramState.h"
#include "qz/capture.h"
#include "qz/random.h"
#include "qz/win32.h"

namespace loopwarden {
namespace {

constexpr char ADAPTER_MAKER[] = "Kelvarin";
constexpr int MAX_ADAPTER_MATCHES = 10;
constexpr int SNAPSHOT_LENGTH = 65535;
constexpr int READ_TIMEOUT_MS = 1;
constexpr bpf_u_int32 FILTER_NETMASK = 0xFFFFFF00;
constexpr uint8_t SOURCE_IP[4] = {192, 168, 0, 202};
constexpr uint8_t DESTINATION_IP[4] = {192, 168, 0, 201};

bool escapePressed() { return GetAsyncKeyState(VK_ESCAPE) != 0; }
// Polled once per frame by txRxPackets; setEscapePoll replaces it.
KeyPoll g_escapePoll = escapePressed;

bool openCaptureIfNeeded() {
  // A handle left open, for example after a receive that accepted no frame, is reused as it is.
  if (g_pcapHandle != nullptr) {
    return true;
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  g_pcapHandle = qz::openCapture(g_adapterName, SNAPSHOT_LENGTH, true, READ_TIMEOUT_MS, error);
  if (g_pcapHandle == nullptr) {
    printLine("Unable to open the adapter. %s is not supported by WinPcap\n", g_adapterName);
    return false;
  }
  bpf_program code{};
  // Only IP frames reach receiveTestData, so other traffic on the adapter never competes in the
  // length match.
  if (pcap_compile(g_pcapHandle, &code, "ip", 1, FILTER_NETMASK) < 0) {
    printLine("Unable to compile the packet filter, Check the syntax!\n");
    qz::closeCapture(g_pcapHandle);
    g_pcapHandle = nullptr;
    return false;
  }
  // A failed filter is reported but does not stop the test; capture goes on without the filter.
  if (qz::setCaptureFilter(g_pcapHandle, &code) < 0) {
    printLine("Error setting the filter!\n");
  }
  pcap_freecode(&code);
  return true;
}

void closeCapture() {
  qz::closeCapture(g_pcapHandle);
  g_pcapHandle = nullptr;
}

} // namespace

// A null poll brings back the Escape-key check.
void setEscapePoll(KeyPoll poll) { g_escapePoll = poll != nullptr ? poll : escapePressed; }

int findTestAdapter(AppAdapter* context) {
  // The adapter is chosen only on the first call; every later call just copies the device ID.
  if (g_testAdapter == nullptr) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* list = nullptr;
    if (qz::findCaptureAdapters(&list, error) == -1) {
      printLine(">>> Error - Error in pcap_findalldevs: %s\n", error);
      return 1;
    }
    int matches = 0;
    // The scan stops after ten matches, and only the first match becomes the test adapter.
    for (pcap_if_t* adapter = list; adapter != nullptr && matches < MAX_ADAPTER_MATCHES; adapter = adapter->next) {
      if (adapter->description == nullptr || std::strstr(adapter->description, ADAPTER_MAKER) == nullptr) {
        continue;
      }
      if (matches++ == 0) {
        std::snprintf(g_adapterName, sizeof(g_adapterName), "%s", adapter->name);
        g_testAdapter = adapter;
      }
    }
    if (g_testAdapter == nullptr) {
      printLine("cannot find nic, please check it.\n");
      if (list != nullptr) {
        pcap_freealldevs(list);
      }
      return 1;
    }
    // The whole list is kept because g_testAdapter points into it.
    g_adapterList = list;
  }
  context->deviceId = g_devId;
  return 0;
}

int sendTestData(HwParameters*, PacketDesc* frame) {
  // Only frames held in one buffer are accepted, so the packet length must equal the first
  // buffer's length.
  if (frame->packetLength != frame->buffers[0].length) {
    printYellow("Only support one packet one buffer\n");
    return 1;
  }
  // The frame is sent from a private copy of its buffer, which is freed on every path.
  auto* buffer = new (std::nothrow) uint8_t[frame->packetLength];
  if (buffer == nullptr) {
    printYellow("KoraDeviceWin::sendTestData");
    return 1;
  }
  std::memcpy(buffer, frame->buffers[0].data, frame->packetLength);
  int result = 0;
  if (!openCaptureIfNeeded()) {
    result = 1;
  } else if (qz::sendCaptureFrame(g_pcapHandle, buffer, static_cast<int>(frame->packetLength)) != 0) {
    printLine("Error sending the packet: %s\n", pcap_geterr(g_pcapHandle));
    result = 1;
  }
  delete[] buffer;
  return result;
}

uint16_t receiveTestData(HwParameters*, uint8_t* receiveMemory, uint32_t length, const uint8_t* sent) {
  if (!openCaptureIfNeeded()) {
    return 0;
  }
  bool outgoingSeen = false;
  bool otherSeen = false;  // the last frame read was not one of ours
  for (;;) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int result = qz::nextCaptureFrame(g_pcapHandle, &header, &data);
    // Zero means the read timed out. If a frame of another length was seen last, the echo is
    // reported as late; otherwise nothing arrived at all.
    if (result == 0) {
      if (otherSeen) {
        printLevel1("receive length %d packet overtime!\n", static_cast<int>(length));
      } else {
        printLevel2("receive header failed!\n");
      }
      return 0;
    }
    // Only PCAP_ERROR is reported; any other negative code returns quietly with no frame.
    if (result < 0) {
      if (result == PCAP_ERROR) {
        printLine("error reading the packets: %s\n", pcap_geterr(g_pcapHandle));
      }
      return 0;
    }
    // Frames of any other length are skipped, but they are remembered for the timeout message.
    if (header->caplen != length) {
      otherSeen = true;
      continue;
    }
    if (!outgoingSeen) {
      // The outgoing copy carries exactly the bytes sent; a frame of the same
      // length with other bytes is a late echo of an earlier frame.
      if (sent != nullptr && std::memcmp(data, sent, length) != 0) {
        otherSeen = true;
        continue;
      }
      // The first match is the adapter's own copy of the outgoing frame, and the echo is the next
      // frame of that length. When sent is null, any frame of the right length counts as that
      // copy.
      outgoingSeen = true;
      otherSeen = false;
      continue;
    }
    // The receive area holds a PacketDesc followed by the frame bytes, and the descriptor's single
    // buffer points at those bytes.
    auto* desc = reinterpret_cast<PacketDesc*>(receiveMemory);
    uint8_t* bytes = receiveMemory + sizeof(PacketDesc);
    std::memcpy(bytes, data, header->caplen);
    *desc = PacketDesc{};
    desc->packetLength = header->caplen;
    desc->flags = PKT_TYPE_IPV4;
    desc->buffers[0] = {bytes, header->caplen};
    // The handle is closed after each accepted echo, so the next frame starts with a fresh
    // capture.
    closeCapture();
    return 1;
  }
}

int txRxPackets(KoraDeviceWin& device, AppAdapter* context) {
  printLevel1("5.Tx/Rx packets");
  context->LoopCount = FRAMES_PER_TEST;
  uint32_t received = 0;
  bool failed = false;
  uint8_t* receiveMemory = device.receiveMemory();
  for (uint32_t i = 0; i < context->LoopCount; ++i) {
    // Drawn and not used: it moves the unseeded rand() sequence on, so every
    // frame gets the random length and fields this program has always sent.
    qz::crtRand();
    if (g_escapePoll() || g_interrupted) {
      failed = true;
      break;
    }
    PacketOptions options{VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, 0};
    std::memcpy(context->sourceIp, SOURCE_IP, 4);
    std::memcpy(context->destinationIp, DESTINATION_IP, 4);
    PacketDesc* generated = nullptr;
    generatePacket(&device, context, &options, context->transmitPosition, &generated);
    // Every frame goes out and comes back with its own descriptor: one that
    // was lost is not sent again, so its late echo cannot pass for a later one.
    const std::unique_ptr<PacketDesc> frame(generated);
    printLevel1(".");
    std::memset(receiveMemory, 0, RECEIVE_MEMORY_SIZE);
    sendTestData(device.parameterPointer(), frame.get());
    const uint16_t frames =
        receiveTestData(device.parameterPointer(), receiveMemory, frame->packetLength, frame->buffers[0].data);
    if (frames != 0) {
      if (cmpPackets(context, frame.get(), reinterpret_cast<PacketDesc*>(receiveMemory), frames) == 0) {
        ++received;
      } else {
        printLevel2("cmpPackets failed, Length=%u.\n", frame->packetLength);
      }
    } else {
      failed = true;
      printLevel2("recieve loopback data fail, has received %u packets.\n", received);
    }
  }
  // failed is also set when the Escape key or an interrupt stopped the loop early.
  printLevel1(failed ? ".failed.\n6.Verify packets..." : "\n6.Verify packets...");
  if (received == context->LoopCount) {
    return 0;
  }
  // The test passes when fewer than 5% of frames are missing. Example: with 100 frames the limit
  // is 100/20 = 5, so 96 received passes with a warning and 95 fails. Frames that fail cmpPackets
  // count as missing.
  if (context->LoopCount - received >= context->LoopCount / 20) {
    return 1;
  }
  printLevel2("Warning, recvCount(%u) != pAppAdapter->LoopCount(%u)\n", received, context->LoopCount);
  return 0;
}

int phyLoopbackTest(KoraDeviceWin& device, AppAdapter* context) {
  // The record from diagStart becomes the device's current parameter pointer before it is checked
  // for null.
  HwParameters* record = device.diagStart(context->deviceId, HW_MODE_PHY_LOOPBACK);
  device.setParameterPointer(record);
  if (record == nullptr) {
    return 1;
  }
  // Without feature bit 0x10, or with an even device ID, the test is skipped and passes.
  if ((context->featureByte & 0x10) == 0 || (context->deviceId & 1) == 0) {
    device.setParameterPointer(nullptr);
    return 0;
  }
  NicSetParamRecord linkCap{"LinkCap", 16};
  // The parameter is set through NicCtrl before the PHY test parameters are initialised; a nonzero
  // result is passed back to the caller.
  const int set = NicCtrl(device, record, NIC_CTRL_SET_PARAM, &linkCap, NIC_SET_PARAM_RECORD_SIZE, nullptr, 0);
  if (set != 0) {
    printYellow("Failed to set NIC to 1000M mode.\n");
    return set;
  }
  if (const int result = device.initPhyTestParas(record); result != 0) {
    return result;
  }
  if (const int result = txRxPackets(device, context); result != 0) {
    return result;
  }
  device.setParameterPointer(nullptr);
  return 0;
}

int runSelectedTest(KoraDeviceWin& device, AppAdapter* context) {
  int result = 0;
  // When the Tx/Rx test is selected, the PHY loopback test below runs only if Tx/Rx passed.
  if ((context->selector & DIAG_TEST_TXRX) != 0) {
    result = txRxPackets(device, context);
    if (result == 0) {
      device.setParameterPointer(nullptr);
    }
  }
  if ((context->selector & DIAG_TEST_PHY_LOOPBACK) != 0 && ((context->selector & DIAG_TEST_TXRX) == 0 || result == 0)) {
    result = phyLoopbackTest(device, context);
    if (result != 0) {
      printYellow("loopback test done\n");
    }
  }
  // In cable loopback mode the PHY control register is set back to normal after either test. A
  // failed write makes the result 1, whatever the tests gave.
  if (g_cableLoopbackMode != 0) {
    if (!device.ioctlWritePhyReg(PHY_REG_CONTROL, PHY_CONTROL_NORMAL)) {
      printYellow("Config phy normal failed !\n");
      return 1;
    }
    if (result == 0) {
      printLevel1("done.\n");
    } else if (g_verbose != 0) {
      device.dumpRegisters();
    }
  }
  return result;
}

} // namespace loopwarden
