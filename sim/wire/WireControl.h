// The virtual wire's control block: a small file that the wire's reflector
// and every `qzsim wire` command map together, so a change of mode or an exact
// count takes effect with the very next frame.
#pragma once
#include <atomic>
#include <cstdint>

#include "WireTraffic.h"

namespace qzsim {

enum class WireMode : uint32_t {
  Reflect = 0,  // every frame comes back
  Open = 1,     // frames are lost; the link stays up
  Corrupt = 2,  // every frame comes back with one byte changed
};

struct WireControl {
  static constexpr uint32_t MAGIC = 0x31575A51;  // "QZW1"
  static constexpr int32_t LAST_BYTE = -1;

  uint32_t magic;
  uint32_t size;
  std::atomic<int32_t> reflectorPid;
  std::atomic<uint32_t> stop;
  std::atomic<uint32_t> mode;
  std::atomic<int32_t> corruptOffset;    // byte changed by a corruption; LAST_BYTE for the frame's last
  std::atomic<uint32_t> dropNext;        // the next frames to lose, whatever the mode
  std::atomic<uint32_t> corruptNext;     // the next frames to change, whatever the mode
  std::atomic<uint32_t> foreignPerFrame; // foreign frames sent ahead of each frame's echo
  std::atomic<uint64_t> framesIn;
  std::atomic<uint64_t> framesReflected;
  std::atomic<uint64_t> framesDropped;
  std::atomic<uint64_t> framesCorrupted;
  std::atomic<uint64_t> framesForeign;
  std::atomic<uint64_t> framesLinkDown;  // lost because the PHY had no link
  char netns[64];
  char controllerInterface[16];
  char farInterface[16];
  WireTraffic traffic;  // what the wire carried, until the driver counts it
};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the control block is shared between processes");

// Takes one from a count of next frames; false when it is already 0.
inline bool takeOne(std::atomic<uint32_t>& count) {
  uint32_t left = count.load();
  while (left > 0) {
    if (count.compare_exchange_weak(left, left - 1)) {
      return true;
    }
  }
  return false;
}

} // namespace qzsim
