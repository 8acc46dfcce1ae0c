// The virtual wire: the controller's network adapter as Linux sees it.
//
// `up` builds, in a network namespace of its own, a veth pair: the controller
// end carries the controller's MAC address and, as its alias, the controller's
// friendly name (the capture layer reads the alias as the adapter's
// description); the far end is served by a reflector process that sends every
// frame back while the PHY has a link, so each test frame is captured twice on
// the controller end, as through a loopback plug. The wire has no address, no
// route and no bridge, IPv6 is off on it, and it never exists outside its
// namespace: frames cannot leave it. Programs under test run inside the
// namespace (`ip netns exec`, or enterNamespace).
//
// The wire belongs to a state root: its control block lives there, and a
// reflector whose root is removed takes its namespace down with it. Each
// controller of the root can have a wire of its own; they all live in the
// namespace of the first one built, so that one program sees every adapter,
// and they come down together.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "WireControl.h"
#include "WireReflector.h"

namespace qzsim {

struct WireSettings {
  std::string netns;  // empty: defaultNamespace of the state root
  std::array<uint8_t, 6> mac{};
  std::string alias;  // UTF-8
};

struct WireStatus {
  bool present = false;
  bool reflectorRunning = false;
  std::string netns;
  std::string controllerInterface;
  std::string farInterface;
  WireMode mode = WireMode::Reflect;
  int32_t corruptOffset = WireControl::LAST_BYTE;
  uint32_t dropNext = 0;
  uint32_t corruptNext = 0;
  uint32_t foreignPerFrame = 0;
  uint64_t framesIn = 0;
  uint64_t framesReflected = 0;
  uint64_t framesDropped = 0;
  uint64_t framesCorrupted = 0;
  uint64_t framesForeign = 0;
  uint64_t framesLinkDown = 0;
};

class VirtualWire {
public:
  // The wire of one controller of the state root.
  explicit VirtualWire(std::filesystem::path stateRoot, int controller = 0)
      : m_root(std::move(stateRoot)), m_controller(controller) {}

  // "qz6295-" and a hash of the state root: one namespace per root.
  static std::string defaultNamespace(const std::filesystem::path& stateRoot);
  static std::string controllerInterfaceName(int controller);
  static std::string farInterfaceName(int controller);
  // The wire's control block, in the root's own wire folder.
  std::filesystem::path controlFile() const;
  std::string controlFileName() const;

  // Builds the wire of this object's controller, or on a wire that is
  // already up restores plain reflection (mode reflect, no pending counts). The probe (null: always linked) is asked for
  // each frame, in the reflector process.
  bool up(const WireSettings& settings, const LinkProbe& linkProbe, std::string& netns, std::string& error);
  // Removes every wire of the state root and their namespace; a root without a
  // wire is not an error.
  bool down(std::string& error);

  bool setMode(WireMode mode, std::string& error);
  bool setCorruptOffset(int32_t offset, std::string& error);
  bool dropNext(uint32_t frames, std::string& error);
  bool corruptNext(uint32_t frames, std::string& error);
  bool setForeignPerFrame(uint32_t frames, std::string& error);
  bool resetCounts(std::string& error);
  bool status(WireStatus& status, std::string& error) const;

  // Moves the calling thread into a network namespace by name.
  static bool enterNamespace(const std::string& netns, std::string& error);

private:
  template <typename Change>
  bool change(Change&& apply, std::string& error);
  // The control blocks of every wire of this root (none without a wire
  // folder); false with the reason for a folder that is not the root's own.
  bool controlFileNames(std::vector<std::string>& names, std::string& error) const;
  void removeControlFile(const std::string& name) const;
  // The namespace of another wire of this root whose reflector runs, or "".
  std::string sharedNamespace() const;
  // Builds the wire's interfaces, in a namespace of its own unless shared;
  // a failed build takes down what it made.
  bool buildNamespace(const WireSettings& settings, const std::string& netns, bool shared, std::string& error);
  void undoBuild(const std::string& netns, bool shared) const;
  bool stopReflector(const std::string& name, std::string& netns) const;
  bool startReflector(WireControl* control, int controlFd, const LinkProbe& linkProbe, std::string& error);

  std::filesystem::path m_root;
  int m_controller;
};

} // namespace qzsim
