#include "WireReflector.h"

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

namespace qzsim {

namespace {
constexpr int IDLE_CHECK_MS = 20;
constexpr int MAX_FRAME = 65536;
}

void WireReflector::buildForeignFrame(unsigned char* frame) {
  std::memset(frame, 0, FOREIGN_FRAME_LENGTH);
  std::memset(frame, 0xFF, 6);                                  // broadcast
  const unsigned char source[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};  // locally administered
  std::memcpy(frame + 6, source, 6);
  frame[12] = 0x88;  // local experimental EtherType
  frame[13] = 0xB5;
}

bool WireReflector::open() {
  const unsigned index = ::if_nametoindex(m_control->farInterface);
  if (index == 0) {
    return false;
  }
  m_socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
  if (m_socket < 0) {
    return false;
  }
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(index);
  if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    return false;
  }
#ifdef PACKET_IGNORE_OUTGOING
  const int one = 1;
  ::setsockopt(m_socket, SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof(one));
#endif
  // Echoes come back well inside the loopback engine's 1 ms read timeout even
  // on a busy machine; without the right to do so the default policy serves.
  sched_param priority{};
  priority.sched_priority = 10;
  ::sched_setscheduler(0, SCHED_FIFO, &priority);
  return true;
}

bool WireReflector::controlFileRemoved() const {
  struct stat info{};
  return ::fstat(m_controlFd, &info) != 0 || info.st_nlink == 0;
}

bool WireReflector::run() {
  static unsigned char frame[MAX_FRAME];
  // The probe reads the model's state when it changed; asking it while idle
  // keeps that work away from the next frame, whose echo is awaited within 1 ms.
  if (m_linkProbe) {
    m_linkProbe();
  }
  while (m_control->stop.load() == 0) {
    pollfd descriptor{m_socket, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, IDLE_CHECK_MS);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready <= 0) {
      if (controlFileRemoved()) {
        return true;
      }
      if (m_linkProbe) {
        m_linkProbe();
      }
      continue;
    }
    sockaddr_ll from{};
    socklen_t fromLength = sizeof(from);
    const ssize_t length = ::recvfrom(m_socket, frame, sizeof(frame), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        continue;
      }
      return false;  // the interface went away with the wire
    }
    if (from.sll_pkttype == PACKET_OUTGOING) {
      continue;
    }
    handleFrame(frame, static_cast<int>(length));
  }
  return false;
}

void WireReflector::handleFrame(unsigned char* frame, int length) {
  WireControl& c = *m_control;
  ++c.framesIn;
  c.traffic.countSent(frame, length);
  if (m_linkProbe && !m_linkProbe()) {
    ++c.framesLinkDown;
    return;
  }
  const uint32_t foreign = c.foreignPerFrame.load();
  if (foreign > 0) {
    unsigned char other[FOREIGN_FRAME_LENGTH];
    buildForeignFrame(other);
    for (uint32_t i = 0; i < foreign; ++i) {
      if (::send(m_socket, other, sizeof(other), 0) == static_cast<ssize_t>(sizeof(other))) {
        ++c.framesForeign;
        c.traffic.countReceived(other, FOREIGN_FRAME_LENGTH, false);
      }
    }
  }
  // Exact counts come first, so a test can lose or change exactly N frames.
  if (takeOne(c.dropNext) || c.mode.load() == static_cast<uint32_t>(WireMode::Open)) {
    ++c.framesDropped;
    return;
  }
  bool damaged = false;
  if (takeOne(c.corruptNext) || c.mode.load() == static_cast<uint32_t>(WireMode::Corrupt)) {
    const int32_t offset = c.corruptOffset.load();
    const int at = offset == WireControl::LAST_BYTE ? length - 1 : offset;
    if (at >= 0 && at < length) {
      frame[at] ^= 0xFF;
      ++c.framesCorrupted;
      damaged = true;
    }
  }
  if (::send(m_socket, frame, static_cast<size_t>(length), 0) == length) {
    ++c.framesReflected;
    c.traffic.countReceived(frame, length, damaged);
  }
}

} // namespace qzsim
