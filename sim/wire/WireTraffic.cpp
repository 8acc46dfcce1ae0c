/*
 * Counts what the wire carries, by destination kind and on-wire size class, in the atomic counters
 * of the wire's shared control block, and later folds those counts into a controller's counter
 * block. foldWireTraffic opens the root's wire folder and maps the block through MappedTraffic. It
 * accepts the block only when the magic, the size and the controller interface name match, then
 * swaps each counter with zero and adds what it took at fixed counter-block offsets. Because each
 * counter is taken by an exchange, each count lands in exactly one fold.
 */
#include "WireTraffic.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ControllerState.h"
#include "FileDescriptor.h"
#include "SimRoot.h"
#include "SystemError.h"
#include "VirtualWire.h"
#include "WireControl.h"

namespace qzsim {

namespace {

// sizeClassOf pads shorter frames up to this length before adding the check sequence, so a 42-byte
// frame is sized as 60 + 4 = 64 bytes.
constexpr int MIN_FRAME = 60;  // without the frame check sequence
constexpr int FCS = 4;

// Offsets in the counter block.
constexpr size_t DRIVER_RX = 0;    // packages, bytes per kind: unicast, multicast, broadcast
// Each kind takes 16 bytes (frames, then bytes), so the three receive kinds fill bytes 0 to 47 and
// transmit starts right after them.
constexpr size_t DRIVER_TX = 48;
constexpr size_t MAC_GOOD_TX = 104;
constexpr size_t MAC_GOOD_RX = 112;  // per kind
constexpr size_t MAC_RX_CRC_ERROR = 168;
constexpr size_t UTP_RX_GOOD = 264;  // u64 per size class
constexpr size_t UTP_RX_ERROR = 288; // u32 per size class
constexpr size_t UTP_TX_GOOD = 304;  // u64 per size class

// Read, add and write back with no lock; the 32-bit form keeps only the low 32 bits of the sum.
void addU64(CounterModel& counters, size_t offset, uint64_t count) {
  counters.setU64(offset, counters.u64(offset) + count);
}
void addU32(CounterModel& counters, size_t offset, uint64_t count) {
  counters.setU32(offset, static_cast<uint32_t>(counters.u32(offset) + count));
}

// The control block of the root's wire, mapped while the object lives: only
// a regular file of the root's own wire folder, never reached through a link
// or waited on; what else stands there is refused, with the reason.
class MappedTraffic {
public:
  // Only the file name is opened, relative to the folder descriptor; O_NOFOLLOW makes a symbolic
  // link fail, and O_NONBLOCK keeps a FIFO from blocking the open.
  MappedTraffic(int folder, const std::filesystem::path& file)
      : m_fd(::openat(folder, file.filename().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)) {
    struct stat info{};
    if (!m_fd.isOpen()) {
      // A refusal is recorded only when something other than a regular file stands there; a
      // missing name leaves the refusal empty, which the fold returns as having no wire.
      if (::fstatat(folder, file.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        m_refusal = qz::posix::refusedAs(file, info.st_mode, "a wire control block");
      }
      return;
    }
    if (::fstat(m_fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      m_refusal = qz::posix::refusedAs(file, info.st_mode, "a wire control block");
      return;
    }
    // A file shorter than the block is left unmapped and unrefused, so forController answers null.
    if (static_cast<size_t>(info.st_size) < sizeof(WireControl)) {
      return;
    }
    void* mapped = ::mmap(nullptr, sizeof(WireControl), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd.get(), 0);
    if (mapped == MAP_FAILED) {
      return;
    }
    m_control = static_cast<WireControl*>(mapped);
  }
  ~MappedTraffic() {
    if (m_control != nullptr) {
      ::munmap(m_control, sizeof(WireControl));
    }
  }
  // Why what stands in the block's place was refused; empty when nothing was.
  const std::string& refusal() const { return m_refusal; }
  // The block when it is a wire block of this controller's interface.
  WireControl* forController(int controller) const {
    if (m_control == nullptr || m_control->magic != WireControl::MAGIC || m_control->size != sizeof(WireControl)) {
      return nullptr;
    }
    const std::string name = VirtualWire::controllerInterfaceName(controller);
    return std::strncmp(m_control->controllerInterface, name.c_str(), sizeof(m_control->controllerInterface)) == 0
               ? m_control
               : nullptr;
  }

private:
  const qz::posix::FileDescriptor m_fd;
  WireControl* m_control = nullptr;
  std::string m_refusal;
};

} // namespace

WireTraffic::Kind WireTraffic::kindOf(const uint8_t* frame, int length) {
  // Bit 0 of the first destination byte marks a group address, and a frame under six bytes counts
  // as unicast. A destination starting 0x01 is multicast; all six bytes 0xFF is broadcast.
  if (length < 6 || (frame[0] & 1) == 0) {
    return Unicast;
  }
  return std::all_of(frame, frame + 6, [](uint8_t b) { return b == 0xFF; }) ? Broadcast : Multicast;
}

WireTraffic::SizeClass WireTraffic::sizeClassOf(int length) {
  // For example, 1514 bytes give 1518 and stay Normal, while 1515 bytes give 1519 and are Long.
  const int onWire = std::max(length, MIN_FRAME) + FCS;
  if (onWire < 64) {
    return Short;
  }
  return onWire <= 1518 ? Normal : Long;
}

void WireTraffic::countSent(const uint8_t* frame, int length) {
  const Kind kind = kindOf(frame, length);
  ++sentFrames[kind];
  sentBytes[kind] += static_cast<uint64_t>(length);
  ++sentBySize[sizeClassOf(length)];
}

void WireTraffic::countReceived(const uint8_t* frame, int length, bool damaged) {
  // A damaged echo adds only to the error count of its size class, never to the kind counts or the
  // byte totals.
  if (damaged) {
    ++receivedErrorsBySize[sizeClassOf(length)];
    return;
  }
  const Kind kind = kindOf(frame, length);
  ++receivedFrames[kind];
  receivedBytes[kind] += static_cast<uint64_t>(length);
  ++receivedBySize[sizeClassOf(length)];
}

std::string foldWireTraffic(const std::filesystem::path& stateRoot, int controller, ControllerState& state) {
  const SimRoot::Folder folder = SimRoot(stateRoot).openFolder(SimRoot::WIRE_DIR, false);
  if (!folder.ok()) {
    // Only a folder refused as not the root's own is reported; any other failure reads as no wire.
    return folder.notOwn ? folder.failure : "";  // no wire folder: no wire
  }
  const MappedTraffic mapped(folder.fd.get(), VirtualWire(stateRoot, controller).controlFile());
  WireControl* control = mapped.forController(controller);
  if (control == nullptr) {
    return mapped.refusal();
  }
  WireTraffic& t = control->traffic;
  CounterModel& c = state.counters;
  const bool checker = state.driver.utpChecker;
  for (int kind = 0; kind < WireTraffic::KINDS; ++kind) {
    // Broadcast is kind 2, so its frames go 32 and its bytes 40 past DRIVER_TX or DRIVER_RX.
    const size_t at = 16 * static_cast<size_t>(kind);
    const uint64_t sent = t.sentFrames[kind].exchange(0);
    const uint64_t received = t.receivedFrames[kind].exchange(0);
    addU64(c, DRIVER_TX + at, sent);
    addU64(c, DRIVER_TX + at + 8, t.sentBytes[kind].exchange(0));
    addU64(c, DRIVER_RX + at, received);
    addU64(c, DRIVER_RX + at + 8, t.receivedBytes[kind].exchange(0));
    // Every kind adds to the one MAC good-transmit counter, while MAC good receives are kept per
    // kind in 8-byte steps.
    addU64(c, MAC_GOOD_TX, sent);
    addU64(c, MAC_GOOD_RX + 8 * static_cast<size_t>(kind), received);
  }
  for (int size = 0; size < WireTraffic::CLASSES; ++size) {
    const uint64_t sent = t.sentBySize[size].exchange(0);
    const uint64_t good = t.receivedBySize[size].exchange(0);
    const uint64_t damaged = t.receivedErrorsBySize[size].exchange(0);
    // CRC errors count whether or not the UTP checker is on. The size-class counters were already
    // cleared above, so frames carried while the checker is off never reach the UTP classes.
    addU32(c, MAC_RX_CRC_ERROR, damaged);
    if (checker) {
      addU64(c, UTP_TX_GOOD + 8 * static_cast<size_t>(size), sent);
      addU64(c, UTP_RX_GOOD + 8 * static_cast<size_t>(size), good);
      addU32(c, UTP_RX_ERROR + 4 * static_cast<size_t>(size), damaged);
    }
  }
  return "";
}

} // namespace qzsim
