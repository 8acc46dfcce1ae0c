#include "StateStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FileDescriptor.h"
#include "FileLock.h"
#include "FileTextCache.h"
#include "JsonFields.h"
#include "OwnFolder.h"
#include "SystemError.h"

namespace qzsim {

using qz::posix::AtomicFile;
using qz::posix::FileDescriptor;
using qz::posix::FileTextCache;
using qz::posix::OwnFile;
using qz::posix::OwnFolder;

namespace {

// The reason of the call that just failed.
std::string systemError(const std::string& what, const std::filesystem::path& path) {
  return qz::posix::systemError(what, path, errno);
}

// What the store keeps besides the controllers, in the root folder.
constexpr const char* DEVICES_FILE = "devices.json";
constexpr const char* CLOCK_FILE = "clock.json";
// Where `qzsim reset` and `init --force` build the new set of controllers,
// and where the old set steps aside on a file system that cannot swap.
constexpr const char* BUILDING_FOLDER = "controllers.new";
constexpr const char* ASIDE_FOLDER = "controllers.old";
// What a file of the root must be to be read as one.
constexpr const char* STATE_FILE = "a state file";

std::string serialise(const ControllerState& state) { return state.toJson().dump(2) + "\n"; }

// The last text and state of each controller file this process read or wrote:
// a file whose text is unchanged needs no parsing. Keyed by the text itself,
// whichever way it was read (FileTextCache decides when the file must be read
// again), so another process's write is always seen.
class ParsedCache {
public:
  using Snapshot = StateStore::Snapshot;
  std::shared_ptr<const Snapshot> find(const std::string& path, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(path);
    if (it == m_entries.end() || it->second->text != text) {
      return nullptr;
    }
    return it->second;
  }
  void put(const std::string& path, std::shared_ptr<const Snapshot> snapshot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.size() >= MAX_ENTRIES && m_entries.find(path) == m_entries.end()) {
      m_entries.erase(m_entries.begin());
    }
    m_entries[path] = std::move(snapshot);
  }

private:
  static constexpr size_t MAX_ENTRIES = 32;
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<const Snapshot>> m_entries;
};

ParsedCache& parsedCache() {
  static ParsedCache cache;
  return cache;
}

// The clock file changes only when a test moves the model's time: its last
// text and offset spare the parsing on every request.
class ClockCache {
public:
  int64_t offsetOf(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_valid || text != m_text) {
      m_offset = parseOffset(text);
      m_text = text;
      m_valid = true;
    }
    return m_offset;
  }

private:
  static int64_t parseOffset(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_object() && json.contains("offsetMs") && json["offsetMs"].is_number_integer()) {
      return json["offsetMs"].get<int64_t>();
    }
    return 0;
  }
  std::mutex m_mutex;
  bool m_valid = false;
  std::string m_text;
  int64_t m_offset = 0;
};

// A controller file's name: its number (at most six digits) and ".json".
bool isControllerFileName(const std::string& name) {
  const size_t digits = name.size() - std::min(name.size(), std::string(".json").size());
  return digits > 0 && digits <= 6 && name.ends_with(".json") &&
         name.find_first_not_of("0123456789") == digits;
}

bool isRootStateFileName(const std::string& name) { return name == DEVICES_FILE || name == CLOCK_FILE; }

// A writer killed between making its temporary file and renaming it leaves
// the file behind; only a holder of the lock knows that no one is writing it.
// The folder may hold other files that look alike, someone else's: only the
// store's own temporary files go, those of the files it keeps in that folder,
// and only regular files.
void removeLeftovers(int folder, bool (*isOwnFile)(const std::string& name)) {
  std::vector<std::string> names;
  OwnFolder::list(folder, names);
  for (const std::string& name : names) {
    struct stat status {};
    if (isOwnFile(AtomicFile::temporaryTarget(name)) &&
        ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

bool readDevices(const nlohmann::json& json, std::vector<DeviceEntry>& devices, std::string& problem) {
  const auto& list = jsonf::section(json, "devices");
  if (!list.is_array()) {
    problem = "it holds no list of devices";
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string item = "devices[" + std::to_string(i) + "]";
    if (!jsonf::within(item, DeviceEntry::fromJson(list[i], devices.emplace_back(), problem), problem)) {
      return false;
    }
  }
  return true;
}

ClockCache& clockCache() {
  static ClockCache cache;
  return cache;
}

} // namespace

StateStore::Session StateStore::open() const {
  int error = 0;
  FileDescriptor folder = m_root.openRoot(true, error);
  if (!folder.isOpen()) {
    return Session(m_root, qz::posix::systemError("cannot open", m_root.lockFile(), error));
  }
  // Never through a link, and only a regular file of no other name: the root
  // may be one that others can write, and the lock file is written (the
  // change count), so it must make, lock or change no file outside the root.
  constexpr int LOCK_FLAGS = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  FileDescriptor lock(::openat(folder.get(), m_root.lockFile().filename().c_str(), LOCK_FLAGS, 0644));
  if (!lock.isOpen()) {
    if (errno == ELOOP) {
      return Session(m_root, m_root.lockFile().string() + " is a symbolic link, not the root's own lock file");
    }
    return Session(m_root, systemError("cannot open", m_root.lockFile()));
  }
  if (struct stat status {}; ::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    return Session(m_root,
                   m_root.lockFile().string() + " is not a regular file of one name, not the root's own lock file");
  }
  if (const int refused = qz::posix::FileLock::lockExclusive(lock.get()); refused != 0) {
    return Session(m_root, qz::posix::systemError("cannot lock", m_root.lockFile(), refused));
  }
  Session session(m_root, std::move(folder), std::move(lock));
  if (!session.begin()) {
    return Session(m_root, session.error());
  }
  return session;
}

StateStore::Session StateStore::openInitialized() const {
  Session session = open();
  if (!session.ok() || session.initialized()) {
    return session;
  }
  // A root that held controllers once and lost them is not made up again: the
  // factory controller would silently stand in for what was there.
  if (!session.fresh()) {
    return Session(m_root,
                   m_root.controllersDir().string() + " is missing from a state root in use (restore it or run `qzsim reset`)");
  }
  if (!session.initialize(1)) {
    return Session(m_root, session.error());  // a root that cannot be made cannot be used
  }
  return session;
}

std::vector<DeviceEntry> StateStore::defaultDevices() {
  auto make = [](int position, const wchar_t* enumerator, const wchar_t* id, const wchar_t* description,
                 const wchar_t* className, const wchar_t* location, const wchar_t* instanceSuffix) {
    DeviceEntry entry;
    entry.position = position;
    entry.enumerator = enumerator;
    entry.hardwareIds = {id};
    entry.description = description;
    entry.friendlyName = std::wstring(description);
    entry.className = className;
    entry.location = location;
    entry.driverVersion = L"10.0.19041.1";
    entry.instanceId = std::wstring(id) + L"\\" + instanceSuffix;
    return entry;
  };
  return {
      make(0, L"PCI", L"PCI\\VEN_0001&DEV_0001&SUBSYS_00010001&REV_00", L"Host bridge", L"System",
           L"PCI bus 0, device 0, function 0", L"3&11583659&0&00"),
      make(1, L"ACPI", L"ACPI\\PNP0C0C", L"ACPI Power Button", L"System", L"", L"2&DABA3FF&1"),
      make(2, L"PCI", L"PCI\\VEN_0002&DEV_0002&SUBSYS_00020002&REV_01", L"Ethernet controller",
           L"Net", L"PCI bus 2, device 0, function 0", L"4&2F2B7C1&0&00E4"),
      make(40, L"PCI", L"PCI\\VEN_0003&DEV_0003&SUBSYS_00030003&REV_00", L"USB host controller",
           L"USB", L"PCI bus 6, device 0, function 0", L"4&3A2C1D2&0&00E5"),
      make(41, L"USB", L"USB\\ROOT_HUB30", L"USB Root Hub (USB 3.0)", L"USB", L"", L"5&1A2B3C4D&0&0"),
  };
}

StateStore::Session::Session(SimRoot root, std::string error) : m_root(std::move(root)), m_error(std::move(error)) {}

StateStore::Session::Session(SimRoot root, FileDescriptor folder, FileDescriptor lock)
    : m_root(std::move(root)), m_folder(std::move(folder)), m_lock(std::move(lock)) {}

bool StateStore::Session::begin() {
  SimRoot::Folder controllers = m_root.openFolder(m_folder.get(), SimRoot::CONTROLLERS, false);
  if (!controllers.ok() && (controllers.notOwn || controllers.error != ENOENT)) {
    return fail(controllers.failure);
  }
  m_controllers = std::move(controllers.fd);
  std::string text;
  const OwnFile::Reading clock = readStateFile(m_folder.get(), CLOCK_FILE, m_root.clockFile(), text);
  if (!clock.ok() && clock.outcome != OwnFile::Reading::Outcome::Missing) {
    return fail(clock.reason(m_root.clockFile(), STATE_FILE));
  }
  m_clockOffset = clock.ok() ? clockCache().offsetOf(text) : 0;
  return true;
}

bool StateStore::Session::fail(const std::string& message) {
  m_error = message;
  m_missing = false;
  return false;
}

uint64_t StateStore::Session::changeCount() {
  if (!m_changeCount) {
    uint64_t count = 0;
    // A lock file from before the count (empty) reads as zero.
    if (::pread(m_lock.get(), &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) {
      count = 0;
    }
    m_changeCount = count;
  }
  return *m_changeCount;
}

bool StateStore::Session::noteChange() {
  if (m_changeNoted) {
    return true;
  }
  // Raised before the write: a write cut short leaves others reading the file
  // again, never trusting what they remembered.
  const uint64_t count = changeCount() + 1;
  if (::pwrite(m_lock.get(), &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) {
    return fail(systemError("cannot write", m_root.lockFile()));
  }
  m_changeCount = count;
  m_changeNoted = true;
  removeLeftovers(m_folder.get(), isRootStateFileName);
  if (m_controllers.isOpen()) {
    removeLeftovers(m_controllers.get(), isControllerFileName);
  }
  // A reset killed before its swap leaves the set it was building there, one
  // killed after the swap the old set: neither is ever read again.
  return removeFolder(BUILDING_FOLDER);
}

bool StateStore::Session::removeFolder(const char* name) {
  const std::filesystem::path path = m_root.path() / name;
  const SimRoot::Folder folder = m_root.openFolder(m_folder.get(), name, false);
  if (!folder.ok()) {
    return (!folder.notOwn && folder.error == ENOENT) || fail(folder.failure);
  }
  if (const int error = OwnFolder::empty(folder.fd.get()); error != 0) {
    return fail(qz::posix::systemError("cannot remove", path, error));
  }
  if (::unlinkat(m_folder.get(), name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
    return fail(systemError("cannot remove", path));
  }
  return true;
}

OwnFile::Reading StateStore::Session::readStateFile(int folder, const std::string& name,
                                                   const std::filesystem::path& path, std::string& text) {
  return FileTextCache::instance().read(folder, name, path, changeCount(), MAX_STATE_FILE, text);
}

bool StateStore::Session::fresh() const {
  struct stat status {};
  return !initialized() && ::fstatat(m_folder.get(), DEVICES_FILE, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
         errno == ENOENT;
}

bool StateStore::Session::initialize(int controllerCount) {
  if (!noteChange()) {
    return false;
  }
  m_loaded.clear();
  // Checked before anything changes: a root whose system directory cannot be
  // its own cannot be made.
  if (const SimRoot::Folder drivers = m_root.openFolder(m_folder.get(), SimRoot::DRIVERS_DIR, true); !drivers.ok()) {
    return fail(drivers.failure);
  }
  // The new set is built beside the old one and swapped in whole: a reset
  // that fails or is cut short leaves the old set where it was.
  SimRoot::Folder building = m_root.openFolder(m_folder.get(), BUILDING_FOLDER, true);
  if (!building.ok()) {
    return fail(building.failure);
  }
  const std::filesystem::path buildingPath = m_root.path() / BUILDING_FOLDER;
  for (int id = 0; id < controllerCount; ++id) {
    const std::string text = serialise(ControllerState::factory(id));
    const auto replaced = AtomicFile::replaceAt(building.fd.get(), buildingPath, SimRoot::controllerFileName(id), text);
    if (!replaced.ok()) {
      removeFolder(BUILDING_FOLDER);
      return fail(replaced.failure);
    }
  }
  if (!swapIn()) {
    const std::string reason = m_error;
    removeFolder(BUILDING_FOLDER);
    return fail(reason);
  }
  // The folder just built is the live one now; the old set went under the
  // building's name.
  m_controllers = std::move(building.fd);
  if (!removeFolder(BUILDING_FOLDER)) {
    m_error.clear();  // the next writer removes it: the new set stands
  }
  if (::unlinkat(m_folder.get(), CLOCK_FILE, 0) != 0 && errno != ENOENT) {
    return fail(systemError("cannot remove", m_root.clockFile()));
  }
  m_clockOffset = 0;
  return saveDevices(defaultDevices());
}

bool StateStore::Session::swapIn() {
  const int root = m_folder.get();
  const std::filesystem::path live = m_root.controllersDir();
  int result = ::renameat2(root, BUILDING_FOLDER, root, SimRoot::CONTROLLERS, RENAME_EXCHANGE);
  if (result != 0 && errno == ENOENT && !initialized()) {
    result = ::renameat(root, BUILDING_FOLDER, root, SimRoot::CONTROLLERS);
  } else if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system that cannot swap two names: the old set steps aside for
    // the new one and comes back if the new one cannot take its place.
    if (!removeFolder(ASIDE_FOLDER)) {
      return false;
    }
    result = ::renameat(root, SimRoot::CONTROLLERS, root, ASIDE_FOLDER);
    if (result == 0 && (result = ::renameat(root, BUILDING_FOLDER, root, SimRoot::CONTROLLERS)) != 0) {
      const int error = errno;
      ::renameat(root, ASIDE_FOLDER, root, SimRoot::CONTROLLERS);
      errno = error;
    } else if (result == 0) {
      ::renameat(root, ASIDE_FOLDER, root, BUILDING_FOLDER);
    }
  }
  if (result != 0) {
    return fail(systemError("cannot put the new controllers in place of", live));
  }
  if (std::string error; !AtomicFile::syncFolder(root, m_root.path(), error)) {
    return fail(error);
  }
  return true;
}

std::vector<int> StateStore::Session::controllerIds() {
  std::vector<int> ids;
  std::vector<std::string> names;
  if (m_controllers.isOpen()) {
    OwnFolder::list(m_controllers.get(), names);
  }
  for (const std::string& name : names) {
    if (isControllerFileName(name)) {
      ids.push_back(std::stoi(name));
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool StateStore::Session::load(int id, ControllerState& state) {
  const std::filesystem::path path = m_root.controllerFile(id);
  std::string text;
  const OwnFile::Reading read = m_controllers.isOpen()
                                    ? readStateFile(m_controllers.get(), SimRoot::controllerFileName(id), path, text)
                                    : OwnFile::Reading{OwnFile::Reading::Outcome::Missing, ENOENT};
  if (!read.ok()) {
    const bool missing = read.outcome == OwnFile::Reading::Outcome::Missing;
    fail(missing ? "no controller " + std::to_string(id) : read.reason(path, STATE_FILE));
    m_missing = missing;
    return false;
  }
  std::shared_ptr<const Snapshot> snapshot = parsedCache().find(path.string(), text);
  if (!snapshot || snapshot->state.id != id) {
    nlohmann::json json;
    std::string problem = "it is not a JSON object";
    std::optional<ControllerState> loaded;
    if (jsonf::parse(text, json, problem) && json.is_object()) {
      loaded = ControllerState::fromJson(json, id, problem);
    }
    if (!loaded) {
      // Left as it is: nothing is written back until a person mends it.
      return fail(path.string() + " is not a valid state file: " + problem + " (fix it or run `qzsim reset`)");
    }
    ControllerState parsed = std::move(*loaded);
    // A text in another form than ours (edited by hand, an older layout) is
    // rewritten by the next save even when the state stays the same.
    const bool canonical = serialise(parsed) == text;
    snapshot = std::make_shared<const Snapshot>(Snapshot{std::move(text), std::move(parsed), canonical});
    parsedCache().put(path.string(), snapshot);
  }
  state = snapshot->state;
  m_loaded[id] = std::move(snapshot);
  return true;
}

bool StateStore::Session::save(const ControllerState& state) {
  const auto loaded = m_loaded.find(state.id);
  if (loaded != m_loaded.end() && loaded->second->canonical && loaded->second->state == state) {
    return true;  // the text would be the same: nothing to serialise or write
  }
  std::string text = serialise(state);
  if (loaded != m_loaded.end() && loaded->second->text == text) {
    return true;
  }
  const std::filesystem::path path = m_root.controllerFile(state.id);
  if (!noteChange()) {
    return false;
  }
  if (!m_controllers.isOpen()) {
    return fail(qz::posix::systemError("cannot write", path, ENOENT));
  }
  const auto replaced =
      AtomicFile::replaceAt(m_controllers.get(), m_root.controllersDir(), SimRoot::controllerFileName(state.id), text);
  if (!replaced.ok()) {
    return fail(replaced.failure);
  }
  auto snapshot = std::make_shared<const Snapshot>(Snapshot{std::move(text), state, true});
  parsedCache().put(path.string(), snapshot);
  m_loaded[state.id] = std::move(snapshot);
  return true;
}

bool StateStore::Session::remove(int id) {
  m_loaded.erase(id);
  if (!noteChange()) {
    return false;
  }
  if (m_controllers.isOpen() && ::unlinkat(m_controllers.get(), SimRoot::controllerFileName(id).c_str(), 0) != 0 &&
      errno != ENOENT) {
    return fail(systemError("cannot remove", m_root.controllerFile(id)));
  }
  return true;
}

bool StateStore::Session::loadDevices(std::vector<DeviceEntry>& devices) {
  devices.clear();
  std::string text;
  const OwnFile::Reading read = readStateFile(m_folder.get(), DEVICES_FILE, m_root.devicesFile(), text);
  if (read.outcome == OwnFile::Reading::Outcome::Missing) {
    return true;  // no ordinary devices
  }
  if (!read.ok()) {
    return fail(read.reason(m_root.devicesFile(), STATE_FILE));
  }
  nlohmann::json json;
  std::string problem;
  if (!jsonf::parse(text, json, problem) || !readDevices(json, devices, problem)) {
    devices.clear();
    return fail(m_root.devicesFile().string() + " is not a valid device list: " + problem);
  }
  return true;
}

bool StateStore::Session::saveDevices(const std::vector<DeviceEntry>& devices) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& device : devices) {
    list.push_back(device.toJson());
  }
  if (!noteChange()) {
    return false;
  }
  const auto replaced =
      AtomicFile::replaceAt(m_folder.get(), m_root.path(), DEVICES_FILE, nlohmann::json{{"devices", list}}.dump(2) + "\n");
  if (!replaced.ok()) {
    return fail(replaced.failure);
  }
  return true;
}

bool StateStore::Session::setClockOffset(int64_t offsetMs) {
  if (!noteChange()) {
    return false;
  }
  const auto replaced = AtomicFile::replaceAt(m_folder.get(), m_root.path(), CLOCK_FILE,
                                             nlohmann::json{{"offsetMs", offsetMs}}.dump(2) + "\n");
  if (!replaced.ok()) {
    return fail(replaced.failure);
  }
  m_clockOffset = offsetMs;
  return true;
}

} // namespace qzsim
