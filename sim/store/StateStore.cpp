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
#include "SystemError.h"

namespace qzsim {

using qz::posix::AtomicFile;
using qz::posix::FileDescriptor;
using qz::posix::FileTextCache;

namespace {

// The reason of the call that just failed.
std::string systemError(const std::string& what, const std::filesystem::path& path) {
  return qz::posix::systemError(what, path, errno);
}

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

// A writer killed between making its temporary file and renaming it leaves
// the file behind; only a holder of the lock knows that no one is writing it.
void removeLeftovers(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string target = AtomicFile::temporaryTarget(name);
    if (target.size() > 5 && target.ends_with(".json")) {
      ::unlink(entry.path().c_str());
    }
  }
}

// Where `qzsim reset` and `init --force` build the new set of controllers.
std::filesystem::path buildingFolder(const SimRoot& root) { return root.path() / "controllers.new"; }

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
  // Never through a link, and only a regular file of no other name: the root
  // may be one that others can write, and the lock file is written (the
  // change count), so it must make, lock or change no file outside the root.
  constexpr int LOCK_FLAGS = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  FileDescriptor lock(::open(m_root.lockFile().c_str(), LOCK_FLAGS, 0644));
  if (!lock.isOpen() && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(m_root.path(), ec);
    lock = FileDescriptor(::open(m_root.lockFile().c_str(), LOCK_FLAGS, 0644));
  }
  if (!lock.isOpen()) {
    if (errno == ELOOP) {
      return Session(m_root, FileDescriptor(-1),
                     m_root.lockFile().string() + " is a symbolic link, not the root's own lock file");
    }
    return Session(m_root, FileDescriptor(-1), systemError("cannot open", m_root.lockFile()));
  }
  if (struct stat status {}; ::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    return Session(m_root, FileDescriptor(-1),
                   m_root.lockFile().string() + " is not a regular file of one name, not the root's own lock file");
  }
  if (const int refused = qz::posix::FileLock::lockExclusive(lock.get()); refused != 0) {
    return Session(m_root, FileDescriptor(-1), qz::posix::systemError("cannot lock", m_root.lockFile(), refused));
  }
  return Session(m_root, std::move(lock), "");
}

StateStore::Session StateStore::openInitialized() const {
  Session session = open();
  if (!session.ok() || session.initialized()) {
    return session;
  }
  // A root that held controllers once and lost them is not made up again: the
  // factory controller would silently stand in for what was there.
  if (!session.fresh()) {
    return Session(m_root, FileDescriptor(-1),
                   m_root.controllersDir().string() + " is missing from a state root in use (restore it or run `qzsim reset`)");
  }
  if (!session.initialize(1)) {
    return Session(m_root, FileDescriptor(-1), session.error());  // a root that cannot be made cannot be used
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

StateStore::Session::Session(SimRoot root, FileDescriptor lock, std::string error)
    : m_root(std::move(root)), m_lock(std::move(lock)), m_error(std::move(error)) {}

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
  removeLeftovers(m_root.path());
  removeLeftovers(m_root.controllersDir());
  // A reset killed before its swap leaves the set it was building there, one
  // killed after the swap the old set: neither is ever read again.
  std::error_code ec;
  std::filesystem::remove_all(buildingFolder(m_root), ec);
  return true;
}

bool StateStore::Session::readRootFile(const std::filesystem::path& path, std::string& text) {
  return FileTextCache::instance().read(path, changeCount(), text);
}

bool StateStore::Session::initialized() const {
  struct stat info {};
  return ::stat(m_root.controllersDir().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool StateStore::Session::fresh() const {
  std::error_code ec;
  return !initialized() && !std::filesystem::exists(m_root.devicesFile(), ec);
}

bool StateStore::Session::initialize(int controllerCount) {
  if (!noteChange()) {
    return false;
  }
  m_loaded.clear();
  m_clockLoaded = false;
  // The new set is built beside the old one and swapped in whole: a reset
  // that fails or is cut short leaves the old set where it was.
  const std::filesystem::path building = buildingFolder(m_root);
  std::error_code ec;
  std::filesystem::remove_all(building, ec);
  std::filesystem::create_directories(building, ec);
  if (ec) {
    return fail("cannot create " + building.string() + ": " + ec.message());
  }
  for (int id = 0; id < controllerCount; ++id) {
    const std::string text = serialise(ControllerState::factory(id));
    if (const auto replaced = AtomicFile::replace(building / (std::to_string(id) + ".json"), text); !replaced.ok()) {
      std::filesystem::remove_all(building, ec);
      return fail(replaced.failure);
    }
  }
  if (!swapIn(building)) {
    std::filesystem::remove_all(building, ec);
    return false;
  }
  std::filesystem::remove_all(building, ec);  // the old set, now under the building's name
  std::filesystem::remove(m_root.clockFile(), ec);
  if (!saveDevices(defaultDevices())) {
    return false;
  }
  std::filesystem::create_directories(m_root.systemDir() / "drivers", ec);
  return true;
}

bool StateStore::Session::swapIn(const std::filesystem::path& building) {
  const std::filesystem::path live = m_root.controllersDir();
  int result = ::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE);
  if (result != 0 && errno == ENOENT && !initialized()) {
    result = ::rename(building.c_str(), live.c_str());
  } else if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system that cannot swap two names: the old set steps aside for
    // the new one and comes back if the new one cannot take its place.
    const std::filesystem::path aside = m_root.path() / "controllers.old";
    std::error_code ec;
    std::filesystem::remove_all(aside, ec);
    result = ::rename(live.c_str(), aside.c_str());
    if (result == 0 && (result = ::rename(building.c_str(), live.c_str())) != 0) {
      const int error = errno;
      ::rename(aside.c_str(), live.c_str());
      errno = error;
    } else if (result == 0) {
      ::rename(aside.c_str(), building.c_str());
    }
  }
  if (result != 0) {
    return fail(systemError("cannot put the new controllers in place of", live));
  }
  if (std::string error; !AtomicFile::syncFolder(m_root.path(), error)) {
    return fail(error);
  }
  return true;
}

std::vector<int> StateStore::Session::controllerIds() {
  std::vector<int> ids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(m_root.controllersDir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name.empty() || name[0] < '0' || name[0] > '9') {
      continue;
    }
    const std::string stem = entry.path().stem().string();
    if (stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 6) {
      continue;
    }
    ids.push_back(std::stoi(stem));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool StateStore::Session::load(int id, ControllerState& state) {
  const std::filesystem::path path = m_root.controllerFile(id);
  std::string text;
  if (!readRootFile(path, text)) {
    const bool missing = errno == ENOENT;
    fail(missing ? "no controller " + std::to_string(id) : systemError("cannot read", path));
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
  if (const auto replaced = AtomicFile::replace(path, text); !replaced.ok()) {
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
  if (::unlink(m_root.controllerFile(id).c_str()) != 0 && errno != ENOENT) {
    return fail(systemError("cannot remove", m_root.controllerFile(id)));
  }
  return true;
}

bool StateStore::Session::loadDevices(std::vector<DeviceEntry>& devices) {
  devices.clear();
  std::string text;
  if (!readRootFile(m_root.devicesFile(), text)) {
    return true;  // no ordinary devices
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
  const auto replaced = AtomicFile::replace(m_root.devicesFile(), nlohmann::json{{"devices", list}}.dump(2) + "\n");
  if (!replaced.ok()) {
    return fail(replaced.failure);
  }
  return true;
}

SimClock StateStore::Session::clock() {
  if (!m_clockLoaded) {
    m_clockLoaded = true;
    std::string text;
    m_clockOffset = readRootFile(m_root.clockFile(), text) ? clockCache().offsetOf(text) : 0;
  }
  return SimClock(m_clockOffset);
}

bool StateStore::Session::setClockOffset(int64_t offsetMs) {
  if (!noteChange()) {
    return false;
  }
  const auto replaced = AtomicFile::replace(m_root.clockFile(), nlohmann::json{{"offsetMs", offsetMs}}.dump(2) + "\n");
  if (!replaced.ok()) {
    return fail(replaced.failure);
  }
  m_clockLoaded = true;
  m_clockOffset = offsetMs;
  return true;
}

} // namespace qzsim
