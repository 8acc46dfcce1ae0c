// Persistent state of the virtual controllers. Every access runs inside a
// Session, which holds an exclusive lock on the state root for its lifetime;
// files are replaced atomically (temporary file + rename), so concurrent
// programs never lose or tear a write. A session works in the root's own
// folders, opened once without following a link, and takes a state file only
// as a regular file of a size a state file can have, never through a link
// and never waiting on what is none: the root may be one that others can
// write.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControllerState.h"
#include "DeviceEntry.h"
#include "FileDescriptor.h"
#include "OwnFile.h"
#include "SimClock.h"
#include "SimRoot.h"

namespace qzsim {

class StateStore {
public:
  // A controller file's text and the state it holds; canonical when the text
  // is exactly what saving that state writes.
  struct Snapshot {
    std::string text;
    ControllerState state;
    bool canonical = false;
  };

  class Session {
  public:
    ~Session() = default;
    Session(Session&& other) noexcept = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session& operator=(Session&&) = delete;

    bool ok() const { return m_lock.isOpen(); }
    const std::string& error() const { return m_error; }
    const SimRoot& root() const { return m_root; }

    // True once the root holds its controllers folder (first use creates it).
    bool initialized() const { return m_controllers.isOpen(); }
    // True for a root that has never held controllers.
    bool fresh() const;
    // Creates a fresh root (count factory controllers, the ordinary devices),
    // replacing what was there; the old controllers stay until the new ones
    // are complete and take their place.
    bool initialize(int controllerCount);

    std::vector<int> controllerIds();
    // False when the controller does not exist or its file cannot be read or
    // is not a valid state file (left as it is then).
    bool load(int id, ControllerState& state);
    // Whether the last failed load found no file for the controller.
    bool missing() const { return m_missing; }
    // Writes the state back; a state equal to what was loaded is neither
    // serialised nor rewritten.
    bool save(const ControllerState& state);
    bool remove(int id);

    bool loadDevices(std::vector<DeviceEntry>& devices);
    bool saveDevices(const std::vector<DeviceEntry>& devices);

    // The model's clock, as the root's clock file set it when the session began.
    SimClock clock() const { return SimClock(m_clockOffset); }
    bool setClockOffset(int64_t offsetMs);

  private:
    friend class StateStore;
    // A session that failed, with the reason.
    Session(SimRoot root, std::string error);
    // A session holding the lock of the open root folder.
    Session(SimRoot root, qz::posix::FileDescriptor folder, qz::posix::FileDescriptor lock);
    bool fail(const std::string& message);
    // Opens the controllers folder, when the root has one, and reads the
    // clock: what cannot be used fails the session at once.
    bool begin();
    // The root's change count, kept in the lock file; raised once by a session
    // before its first write, so every other process's remembered texts of the
    // root's files are read again.
    uint64_t changeCount();
    bool noteChange();
    // A state file of the open folder `folder` (path names it).
    qz::posix::OwnFile::Reading readStateFile(int folder, const std::string& name, const std::filesystem::path& path,
                                              std::string& text);
    // Removes a folder of the root with all it holds; something that is not
    // the root's own folder in its place is refused, and left.
    bool removeFolder(const char* name);
    // Puts the controllers folder being built in place of the live one, whose
    // set goes under the building's name (when there was one).
    bool swapIn();

    SimRoot m_root;
    qz::posix::FileDescriptor m_folder;       // the root folder
    qz::posix::FileDescriptor m_lock;         // held, and so the root locked, while the session lives
    qz::posix::FileDescriptor m_controllers;  // none while the root has no controllers folder
    std::string m_error;
    bool m_missing = false;
    std::map<int, std::shared_ptr<const Snapshot>> m_loaded;
    int64_t m_clockOffset = 0;
    std::optional<uint64_t> m_changeCount;
    bool m_changeNoted = false;
  };

  explicit StateStore(SimRoot root = SimRoot()) : m_root(std::move(root)) {}
  const SimRoot& root() const { return m_root; }

  // Blocks until the lock is held. Creates the root folder when missing.
  Session open() const;
  // The largest state file taken: a controller's file is some tens of
  // kilobytes, a list of thousands of ordinary devices a few megabytes.
  static constexpr size_t MAX_STATE_FILE = 16u << 20;
  // A session on an initialized root: first use creates one factory controller
  // (a root that cannot be created, or that lost its controllers, gives a
  // failed session).
  Session openInitialized() const;

  static std::vector<DeviceEntry> defaultDevices();

private:
  SimRoot m_root;
};

} // namespace qzsim
