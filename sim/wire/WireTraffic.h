// What the virtual wire carried for the controller, kept in the wire's control
// block by the reflector and moved into the controller's counter block by the
// driver when it serves a counter read or switches the UTP checker (so the
// checker's counts cover exactly the frames carried while it was on).
//
// Lengths are those of the frames on a copper wire: padded to 60 bytes by the
// MAC, plus the 4-byte frame check sequence. An echo the wire changed counts
// as a CRC error, never as a good frame.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qzsim {

class ControllerState;

struct WireTraffic {
  enum Kind { Unicast, Multicast, Broadcast, KINDS };
  // In the order of the counter block's PHY UTP classes.
  enum SizeClass { Normal, Long, Short, CLASSES };

  std::atomic<uint64_t> sentFrames[KINDS];
  std::atomic<uint64_t> sentBytes[KINDS];
  std::atomic<uint64_t> receivedFrames[KINDS];
  std::atomic<uint64_t> receivedBytes[KINDS];
  std::atomic<uint64_t> sentBySize[CLASSES];
  std::atomic<uint64_t> receivedBySize[CLASSES];
  std::atomic<uint64_t> receivedErrorsBySize[CLASSES];

  // A frame the controller sent, as it arrives at the far end.
  void countSent(const uint8_t* frame, int length);
  // A frame that reached the controller; `damaged` when the wire changed it.
  void countReceived(const uint8_t* frame, int length, bool damaged);

  static Kind kindOf(const uint8_t* frame, int length);
  static SizeClass sizeClassOf(int length);
};

// Moves the traffic counted on the wire of the state root into the counter
// block of `state`, when that wire is controller `controller`'s; the PHY UTP
// classes count only while the state's UTP checker is on. No wire: nothing.
// Returns why the wire could not be read when something that is not the
// root's own stands in its folder's or its block's place; else empty.
std::string foldWireTraffic(const std::filesystem::path& stateRoot, int controller, ControllerState& state);

} // namespace qzsim
