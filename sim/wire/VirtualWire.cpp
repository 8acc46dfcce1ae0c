/*
 * Builds, reuses and takes down per-controller virtual wires, each a veth pair inside a Linux
 * network namespace with a control block file in the state root's wire folder. The block is mapped
 * shared, so this process, later invocations and the detached reflector all read and store the
 * same atomic fields. `up` reuses a block whose reflector lives; otherwise it clears old state,
 * picks a namespace, creates the block, builds the interfaces with ip(8) and starts the reflector,
 * which records its pid there. The setters and `status` map the block per call, and `down` stops
 * every reflector before deleting namespaces and blocks.
 */
#include "VirtualWire.h"

#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

#include "FileDescriptor.h"
#include "OwnFolder.h"
#include "SimRoot.h"
#include "SystemError.h"

extern char** environ;

namespace qzsim {

using qz::posix::FileDescriptor;
using qz::posix::systemError;

namespace {

// `ip netns add` leaves one file per namespace here; existence checks and setns open `NETNS_DIR`
// plus the name.
const char* const NETNS_DIR = "/run/netns/";

// Runs ip(8) with the arguments as given (no shell); its complaint, if any, in error.
bool runIp(const std::vector<std::string>& args, std::string& error) {
  // The pipe carries only ip's stderr; the read end is close-on-exec, so ip itself never holds it
  // and EOF arrives when ip exits.
  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    error = systemError("cannot make a pipe for", "ip", errno);
    return false;
  }
  const FileDescriptor complaints(errPipe[0]);
  FileDescriptor complaintsEnd(errPipe[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, complaintsEnd.get(), STDERR_FILENO);
  std::vector<char*> argv;
  std::string program = "ip";
  argv.push_back(program.data());
  // posix_spawnp wants mutable `char*` arguments, so the const strings are copied and the copies
  // outlive the spawn call.
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns an error number instead of setting errno. If it fails,
  // no writer is left once `complaintsEnd` closes, so the read below sees EOF at once.
  const int spawned = ::posix_spawnp(&pid, "ip", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  complaintsEnd.close();  // ip's copy is the only writer left: its end ends the reading
  std::string complaint;
  char chunk[512];
  ssize_t n = 0;
  while ((n = ::read(complaints.get(), chunk, sizeof(chunk))) > 0) {
    complaint.append(chunk, static_cast<size_t>(n));
  }
  if (spawned != 0) {
    error = systemError("cannot run", "ip", spawned);
    return false;
  }
  int status = 0;
  // Retries on EINTR so a signal does not leave ip unreaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return true;
  }
  while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == '\r')) {
    complaint.pop_back();
  }
  error = "ip";
  for (const std::string& arg : args) {
    error += " " + arg;
  }
  // A failing `{"-n","ns1","link","set","kora0","up"}` yields "ip -n ns1 link set kora0 up: " plus
  // ip's message, or "failed" when ip said nothing.
  error += ": " + (complaint.empty() ? std::string("failed") : complaint);
  return false;
}

// Allows 1 to 32 letters, digits, '-', '_' and '.', but not "." or "..". The name is appended to
// NETNS_DIR, so it can never hold '/' nor name that folder or its parent.
bool validNamespaceName(const std::string& name) {
  if (name.empty() || name.size() > 32 || name == "." || name == "..") {
    return false;
  }
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool namespaceExists(const std::string& netns) {
  struct stat info{};
  return ::stat((NETNS_DIR + netns).c_str(), &info) == 0;
}

const char* const NO_WIRE = "no wire is up for this state root";
const char* const CONTROL_BLOCK = "a wire control block";

// The control block of a wire, mapped for as long as the object lives. It is
// opened in the root's own wire folder, never through a link, and only as a
// regular file: whatever else stands there is refused, and never waited on.
class MappedControl {
public:
  // Missing: no wire folder or no block. Refused: a folder that is not the root's own, or a
  // non-regular file at the name. Failed: any other error.
  enum class Opened { Ok, Missing, Refused, Failed };

  ~MappedControl() {
    if (m_control != nullptr) {
      ::munmap(m_control, sizeof(WireControl));
    }
  }
  // The block `name` of the root's wire folder; made, with the folder, when
  // create is set. Why not in error.
  Opened open(const std::filesystem::path& root, const std::string& name, bool create, std::string& error) {
    const SimRoot::Folder folder = SimRoot(root).openFolder(SimRoot::WIRE_DIR, create);
    const std::filesystem::path path = root / SimRoot::WIRE_DIR / name;
    if (!folder.ok()) {
      // Missing only when the folder is absent and nothing was found that is not the root's own.
      const bool missing = !folder.notOwn && folder.error == ENOENT;
      error = missing ? NO_WIRE : folder.failure;
      return missing ? Opened::Missing : folder.notOwn ? Opened::Refused : Opened::Failed;
    }
    // O_NOFOLLOW refuses a link at the name. O_NONBLOCK keeps the open from waiting when a FIFO
    // stands there.
    constexpr int FLAGS = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // With create, O_EXCL fails on any existing block instead of reusing it, so `up` must remove
    // old blocks first.
    m_fd = FileDescriptor(::openat(folder.fd.get(), name.c_str(), FLAGS | (create ? O_CREAT | O_EXCL : 0), 0644));
    struct stat info{};
    if (!m_fd.isOpen()) {
      const int reason = errno;
      if (reason == ENOENT) {
        error = NO_WIRE;
        return Opened::Missing;
      }
      // After a failed open, this looks at what stands there without following links. A link
      // refused by O_NOFOLLOW shows as non-regular and is reported as Refused, not as a system
      // error.
      if (::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        error = qz::posix::refusedAs(path, info.st_mode, CONTROL_BLOCK);
        return Opened::Refused;
      }
      error = systemError("cannot open", path, reason);
      return Opened::Failed;
    }
    // Checks the object actually opened, because the name could have been replaced after the
    // failed-open check above.
    if (::fstat(m_fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = qz::posix::refusedAs(path, info.st_mode, CONTROL_BLOCK);
      return Opened::Refused;
    }
    // A new block is sized to exactly one WireControl and reads as zeros until written.
    if (create && ::ftruncate(m_fd.get(), sizeof(WireControl)) != 0) {
      error = systemError("cannot size", path, errno);
      return Opened::Failed;
    }
    // A short file is rejected before mapping, since touching the mapped bytes past its end would
    // fault.
    if (!create && static_cast<size_t>(info.st_size) < sizeof(WireControl)) {
      error = path.string() + ": not a wire control block";
      return Opened::Failed;
    }
    // MAP_SHARED makes every store visible to the reflector and to any other process mapping the
    // same file.
    void* mapped = ::mmap(nullptr, sizeof(WireControl), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd.get(), 0);
    if (mapped == MAP_FAILED) {
      error = systemError("cannot map", path, errno);
      return Opened::Failed;
    }
    if (create) {
      // Constructs the block in place, value-initialised. `up` fills in names, size and magic
      // afterwards.
      m_control = new (mapped) WireControl{};
      return Opened::Ok;
    }
    m_control = static_cast<WireControl*>(mapped);
    // `m_control` is already set when this check fails, so the destructor still unmaps.
    if (m_control->magic != WireControl::MAGIC || m_control->size != sizeof(WireControl)) {
      error = path.string() + ": not a wire control block";
      return Opened::Failed;
    }
    return Opened::Ok;
  }
  WireControl* get() const { return m_control; }
  int fd() const { return m_fd.get(); }

private:
  FileDescriptor m_fd;
  WireControl* m_control = nullptr;
};

bool processGone(pid_t pid) {
  // kill with signal 0 only tests for the process: ESRCH means none, while EPERM means it exists.
  // A pid of 0 or below is treated as gone.
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
    return true;
  }
  // A zombie whose parent does not reap it has gone all the same.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The state field follows the last ')' because the command name may itself contain ')'. For
  // "1234 (refl) Z 1 …", ')' is at index 10 and index 12 holds 'Z'. An unreadable file yields
  // empty text and counts as not gone.
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// True when the process lives in the named namespace: the only process the
// wire ever signals is its own reflector, never a stranger that reused the id.
bool processInNamespace(pid_t pid, const std::string& netns) {
  struct stat processNs{};
  struct stat named{};
  // Two namespaces are the same when their namespace files share device and inode.
  return ::stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &processNs) == 0 &&
         ::stat((NETNS_DIR + netns).c_str(), &named) == 0 && processNs.st_ino == named.st_ino &&
         processNs.st_dev == named.st_dev;
}

bool reflectorAlive(const WireControl& control) {
  return !processGone(control.reflectorPid.load());
}

void copyName(char* target, size_t size, const std::string& text) {
  // snprintf truncates to size-1 characters and always terminates the target.
  std::snprintf(target, size, "%s", text.c_str());
}

bool writeFile(const char* path, const char* text) {
  const FileDescriptor fd(::open(path, O_WRONLY | O_CLOEXEC));
  // The whole text must go out in one write; a short write counts as failure.
  return fd.isOpen() && ::write(fd.get(), text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
}

// Closes every descriptor from 3 to 1023 but the kept ones: a detached
// process holds no pipe or file of its parent's open.
void closeAllBut(std::array<int, 2> kept) {
  // Sorting lets the gaps be closed in order. For kept {7,4}: close 3–3, then 5–6, then 8–1023. A
  // duplicate or a kept descriptor below 3 closes nothing extra.
  std::sort(kept.begin(), kept.end());
  int from = 3;
  for (const int fd : kept) {
    if (fd > from) {
      ::close_range(static_cast<unsigned>(from), static_cast<unsigned>(fd - 1), 0);
    }
    from = std::max(from, fd + 1);
  }
  if (from <= 1023) {
    ::close_range(static_cast<unsigned>(from), 1023, 0);
  }
}

// Runs work in a child that has entered the namespace, so that this process
// stays where it is; failure is the child's failure to enter or to work.
template <class Work>
bool runInNamespace(const std::string& netns, const std::string& failure, std::string& error, Work work) {
  // Only the forked child calls setns, so the caller's threads keep their namespace.
  const pid_t child = ::fork();
  if (child < 0) {
    error = systemError("cannot start a process for network namespace", netns, errno);
    return false;
  }
  if (child == 0) {
    std::string ignored;
    // The child exits 1 when it cannot enter and 2 when the work fails; the parent reports both
    // with the same message. _exit skips atexit handlers and the flushing of stdio buffers
    // inherited from the parent.
    if (!VirtualWire::enterNamespace(netns, ignored)) {
      ::_exit(1);
    }
    ::_exit(work() ? 0 : 2);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = failure + netns;
    return false;
  }
  return true;
}

// IPv6 off in the namespace before any interface exists, so neither end ever
// sends a router solicitation or a neighbour discovery frame.
bool disableIpv6(const std::string& netns, std::string& error) {
  return runInNamespace(netns, "cannot switch IPv6 off in network namespace ", error, [] {
    const bool ok = writeFile("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1") &&
                    writeFile("/proc/sys/net/ipv6/conf/all/disable_ipv6", "1");
    // Without /proc/sys/net/ipv6 the kernel has no IPv6, so failed writes count as success.
    return ok || ::access("/proc/sys/net/ipv6", F_OK) != 0;
  });
}

// Segmentation offloads off on both ends: with them on, libpcap sizes each
// slot of a capture ring for a whole 64 KiB frame, and a ring of the usual
// size then holds some thirty frames, so a burst of traffic would be lost.
bool disableOffloads(const std::string& netns, const std::vector<std::string>& interfaces, std::string& error) {
  return runInNamespace(netns, "cannot switch segmentation offloads off in network namespace ", error, [&] {
    // Any socket serves for SIOCETHTOOL, which finds the interface by ifr_name. If the socket
    // cannot be made, `ok` is false and no ioctl is tried.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    for (const std::string& name : interfaces) {
      // Sets TSO, GSO and GRO to 0 on each interface. EOPNOTSUPP (an offload the driver cannot
      // change) is accepted, and after the first other failure the remaining ioctls are skipped.
      for (uint32_t command : {ETHTOOL_STSO, ETHTOOL_SGSO, ETHTOOL_SGRO}) {
        ethtool_value value{command, 0};
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof(request.ifr_name), "%s", name.c_str());
        request.ifr_data = reinterpret_cast<char*>(&value);
        if (ok && ::ioctl(fd, SIOCETHTOOL, &request) != 0 && errno != EOPNOTSUPP) {
          ok = false;
        }
      }
    }
    return ok;
  });
}

std::string macText(const std::array<uint8_t, 6>& mac) {
  char text[18];
  // Seventeen characters plus the terminator, e.g. "02:00:00:00:00:01".
  std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

} // namespace

std::string VirtualWire::defaultNamespace(const std::filesystem::path& stateRoot) {
  std::error_code ignored;
  // Canonicalising makes different spellings of one root hash alike. If it fails and yields empty
  // text, the path as given is hashed instead.
  const std::string text = std::filesystem::weakly_canonical(stateRoot, ignored).string();
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text.empty() ? stateRoot.string() : text) {
    // uint32_t arithmetic wraps modulo 2^32. The result, "qz6295-" plus 8 hex digits, is 15
    // characters and passes validNamespaceName.
    hash = (hash ^ c) * 16777619u;
  }
  char name[32];
  std::snprintf(name, sizeof(name), "qz6295-%08x", hash);
  return name;
}

std::string VirtualWire::controllerInterfaceName(int controller) { return "kora" + std::to_string(controller); }

// Controller 2 gives "kora2" and "kora2-far".
std::string VirtualWire::farInterfaceName(int controller) { return "kora" + std::to_string(controller) + "-far"; }

bool VirtualWire::enterNamespace(const std::string& netns, std::string& error) {
  // Validated before the name is joined into a path under NETNS_DIR.
  if (!validNamespaceName(netns)) {
    error = "invalid network namespace name: " + netns;
    return false;
  }
  const FileDescriptor fd(::open((NETNS_DIR + netns).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) {
    error = systemError("network namespace", netns, errno);
    return false;
  }
  if (::setns(fd.get(), CLONE_NEWNET) != 0) {
    error = systemError("cannot enter network namespace", netns, errno);
    return false;
  }
  return true;
}

std::string VirtualWire::controlFileName() const {
  // Controller 0's keeps the name it had when a root had one wire only.
  return m_controller == 0 ? std::string("control") : "control-" + std::to_string(m_controller);
}

std::filesystem::path VirtualWire::controlFile() const { return m_root / SimRoot::WIRE_DIR / controlFileName(); }

bool VirtualWire::controlFileNames(std::vector<std::string>& names, std::string& error) const {
  names.clear();
  const SimRoot::Folder folder = SimRoot(m_root).openFolder(SimRoot::WIRE_DIR, false);
  if (!folder.ok()) {
    error = folder.failure;
    // An absent folder returns true with no names, yet leaves `error` set; `down` clears it
    // afterwards.
    return !folder.notOwn && folder.error == ENOENT;  // no folder: no wire
  }
  std::vector<std::string> all;
  qz::posix::OwnFolder::list(folder.fd.get(), all);
  for (const std::string& name : all) {
    // rfind with position 0 is a prefix test, so "control-7" matches but "xcontrol" does not.
    if (name == "control" || name.rfind("control-", 0) == 0) {
      names.push_back(name);
    }
  }
  return true;
}

void VirtualWire::removeControlFile(const std::string& name) const {
  // Removal errors are ignored; callers use this only as cleanup.
  if (const SimRoot::Folder folder = SimRoot(m_root).openFolder(SimRoot::WIRE_DIR, false); folder.ok()) {
    ::unlinkat(folder.fd.get(), name.c_str(), 0);
  }
}

std::string VirtualWire::sharedNamespace() const {
  std::vector<std::string> names;
  std::string ignored;
  controlFileNames(names, ignored);
  for (const std::string& name : names) {
    MappedControl other;
    // The first other block that opens, has a live reflector and whose namespace still exists
    // gives the shared namespace.
    if (name != controlFileName() && other.open(m_root, name, false, ignored) == MappedControl::Opened::Ok &&
        reflectorAlive(*other.get()) && namespaceExists(other.get()->netns)) {
      return other.get()->netns;
    }
  }
  return "";
}

bool VirtualWire::buildNamespace(const WireSettings& settings, const std::string& netns, bool shared,
                                 std::string& error) {
  const std::string near = controllerInterfaceName(m_controller);
  const std::string far = farInterfaceName(m_controller);
  // A shared namespace already exists, so only a fresh wire adds one.
  if (!shared && !runIp({"netns", "add", netns}, error)) {
    // ip's own message is kept after the root hint.
    if (::geteuid() != 0) {
      error = "the virtual wire needs root (it builds a network namespace): " + error;
    }
    return false;
  }
  // Interfaces are made inside the namespace, never in the machine's own.
  const bool built = (shared || disableIpv6(netns, error)) &&
                     runIp({"-n", netns, "link", "add", near, "type", "veth", "peer", "name", far}, error) &&
                     disableOffloads(netns, {near, far}, error) &&
                     runIp({"-n", netns, "link", "set", near, "address", macText(settings.mac)}, error) &&
                     (settings.alias.empty() || runIp({"-n", netns, "link", "set", near, "alias", settings.alias}, error)) &&
                     runIp({"-n", netns, "link", "set", far, "up"}, error) &&
                     runIp({"-n", netns, "link", "set", near, "up"}, error);
  if (!built) {
    // undoBuild writes its errors elsewhere, so `error` keeps the build failure.
    undoBuild(netns, shared);
  }
  return built;
}

void VirtualWire::undoBuild(const std::string& netns, bool shared) const {
  std::string ignored;
  if (shared) {
    runIp({"-n", netns, "link", "del", controllerInterfaceName(m_controller)}, ignored);  // takes its peer along
  } else {
    // Deleting the namespace removes every interface inside it.
    runIp({"netns", "del", netns}, ignored);
  }
}

bool VirtualWire::startReflector(WireControl* control, int controlFd, const LinkProbe& linkProbe,
                                 std::string& error) {
  int ready[2];
  // The reflector answers through this pipe with one byte: 'R' when ready, 'E' otherwise.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    error = systemError("cannot make a pipe for the reflector of network namespace", control->netns, errno);
    return false;
  }
  const FileDescriptor readyRead(ready[0]);
  FileDescriptor readyWrite(ready[1]);
  // Copied so the name survives in this process for error messages.
  const std::string netns = control->netns;
  const pid_t middle = ::fork();
  if (middle < 0) {
    error = systemError("cannot start the reflector of network namespace", netns, errno);
    return false;
  }
  if (middle == 0) {
    // Detached twice over: no zombie for the caller, no terminal, and no pipe
    // of the caller's kept open (a caller reading our output sees its end).
    ::setsid();
    // The middle process exits at once and is reaped below; the grandchild, in its own session,
    // runs the reflector.
    if (::fork() != 0) {
      ::_exit(0);
    }
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // Keeps only the control block's descriptor and the write end of the ready pipe.
    closeAllBut({controlFd, readyWrite.get()});
    std::string ignored;
    char answer = 'E';
    WireReflector reflector(control, controlFd, linkProbe);
    // open runs after entering the namespace, so whatever it opens belongs to the wire's
    // namespace.
    if (enterNamespace(netns, ignored) && reflector.open()) {
      // The pid is stored before 'R' is written, so once the caller reads 'R', reflectorAlive sees
      // a live pid.
      control->reflectorPid.store(::getpid());
      answer = 'R';
    }
    [[maybe_unused]] ssize_t written = ::write(readyWrite.get(), &answer, 1);
    readyWrite.close();
    if (answer == 'R' && reflector.run()) {
      // The state root is gone: nobody is left to take the wire down.
      runIp({"netns", "del", netns}, ignored);
    }
    ::_exit(0);
  }
  readyWrite.close();  // the reflector's copy is the only writer left
  int status = 0;
  // Waits only for the middle process, which exits right after the second fork.
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  char answer = 0;
  ssize_t n = 0;
  // If the reflector died before answering, no writer remains, read returns 0 and the start counts
  // as failed.
  while ((n = ::read(readyRead.get(), &answer, 1)) < 0 && errno == EINTR) {
  }
  if (n != 1 || answer != 'R') {
    error = "the wire's reflector did not start in network namespace " + netns;
    return false;
  }
  return true;
}

bool VirtualWire::up(const WireSettings& settings, const LinkProbe& linkProbe, std::string& netns,
                     std::string& error) {
  MappedControl::Opened found = MappedControl::Opened::Missing;
  {
    MappedControl existing;
    found = existing.open(m_root, controlFileName(), false, error);
    if (found == MappedControl::Opened::Refused) {
      return false;
    }
    if (found == MappedControl::Opened::Ok) {
      // A live wire keeps its counters; only the injection settings go back to plain reflection.
      if (reflectorAlive(*existing.get())) {
        WireControl& c = *existing.get();
        c.dropNext.store(0);
        c.corruptNext.store(0);
        c.foreignPerFrame.store(0);
        c.corruptOffset.store(WireControl::LAST_BYTE);
        c.mode.store(static_cast<uint32_t>(WireMode::Reflect));
        netns = c.netns;
        return true;
      }
    }
  }
  error.clear();
  // A block that is Failed, or Ok with a dead reflector, triggers `down`, which removes every wire
  // of the root, not just this controller's.
  if (found != MappedControl::Opened::Missing && !down(error)) {
    return false;  // a wire whose reflector died is rebuilt from scratch
  }

  const std::string shared = sharedNamespace();
  // Precedence: the namespace of another live wire, then settings.netns, then the hashed default
  // of the root.
  netns = !shared.empty() ? shared : settings.netns.empty() ? defaultNamespace(m_root) : settings.netns;
  if (!shared.empty() && !settings.netns.empty() && settings.netns != shared) {
    error = "the wires of one state root share network namespace " + shared;
    return false;
  }
  if (!validNamespaceName(netns)) {
    error = "invalid network namespace name: " + netns;
    return false;
  }
  // A fresh wire never adopts an existing namespace, so a failed build never deletes one it did
  // not make.
  if (shared.empty() && namespaceExists(netns)) {
    error = "network namespace " + netns + " already exists";
    return false;
  }
  MappedControl control;
  if (control.open(m_root, controlFileName(), true, error) != MappedControl::Opened::Ok) {
    return false;
  }
  WireControl& c = *control.get();
  // Names are written before size and magic, which the open check in MappedControl requires.
  copyName(c.netns, sizeof(c.netns), netns);
  copyName(c.controllerInterface, sizeof(c.controllerInterface), controllerInterfaceName(m_controller));
  copyName(c.farInterface, sizeof(c.farInterface), farInterfaceName(m_controller));
  c.corruptOffset.store(WireControl::LAST_BYTE);
  c.size = sizeof(WireControl);
  c.magic = WireControl::MAGIC;

  if (!buildNamespace(settings, netns, !shared.empty(), error)) {
    // The block is removed after the interfaces, since undoBuild has already run inside
    // buildNamespace.
    removeControlFile(controlFileName());
    return false;
  }
  if (!startReflector(&c, control.fd(), linkProbe, error)) {
    undoBuild(netns, !shared.empty());
    removeControlFile(controlFileName());
    return false;
  }
  return true;
}

// Stops the reflector of a wire, if it runs; its namespace in netns ("" when
// the block cannot be read).
bool VirtualWire::stopReflector(const std::string& name, std::string& netns) const {
  MappedControl control;
  std::string ignored;
  netns.clear();
  // An unreadable block returns false and leaves `netns` empty, so `down` deletes no namespace for
  // it.
  if (control.open(m_root, name, false, ignored) != MappedControl::Opened::Ok) {
    return false;
  }
  WireControl& c = *control.get();
  netns = c.netns;
  // The stop flag is set first. SIGTERM goes out only to a pid that lives in the wire's namespace,
  // followed by up to 200 polls 5 ms apart (about 1 s).
  c.stop.store(1);
  const pid_t pid = c.reflectorPid.load();
  if (pid > 0 && !processGone(pid) && processInNamespace(pid, netns)) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200 && !processGone(pid); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

bool VirtualWire::down(std::string& error) {
  std::vector<std::string> files;
  if (!controlFileNames(files, error)) {
    return false;
  }
  error.clear();
  std::vector<std::string> namespaces;
  for (const std::string& file : files) {
    std::string netns;
    // Wires sharing one namespace add it once, so each namespace is deleted once.
    if (stopReflector(file, netns) && std::find(namespaces.begin(), namespaces.end(), netns) == namespaces.end()) {
      namespaces.push_back(netns);
    }
  }
  for (const std::string& netns : namespaces) {
    // The first failed deletion stops here with the blocks still in place, so `down` can be run
    // again.
    if (validNamespaceName(netns) && namespaceExists(netns) && !runIp({"netns", "del", netns}, error)) {
      return false;
    }
  }
  // Blocks are unlinked only after every namespace is gone.
  for (const std::string& file : files) {
    removeControlFile(file);
  }
  return true;
}

template <typename Change>
bool VirtualWire::change(Change&& apply, std::string& error) {
  MappedControl control;
  if (control.open(m_root, controlFileName(), false, error) != MappedControl::Opened::Ok) {
    return false;
  }
  // A dead reflector would act on no change, so the change is refused.
  if (!reflectorAlive(*control.get())) {
    error = "the wire's reflector is not running; run `qzsim wire up` again";
    return false;
  }
  apply(*control.get());
  return true;
}

bool VirtualWire::setMode(WireMode mode, std::string& error) {
  return change([&](WireControl& c) { c.mode.store(static_cast<uint32_t>(mode)); }, error);
}

bool VirtualWire::setCorruptOffset(int32_t offset, std::string& error) {
  return change([&](WireControl& c) { c.corruptOffset.store(offset); }, error);
}

bool VirtualWire::dropNext(uint32_t frames, std::string& error) {
  return change([&](WireControl& c) { c.dropNext.store(frames); }, error);
}

bool VirtualWire::corruptNext(uint32_t frames, std::string& error) {
  return change([&](WireControl& c) { c.corruptNext.store(frames); }, error);
}

bool VirtualWire::setForeignPerFrame(uint32_t frames, std::string& error) {
  return change([&](WireControl& c) { c.foreignPerFrame.store(frames); }, error);
}

bool VirtualWire::resetCounts(std::string& error) {
  return change(
      [](WireControl& c) {
        // Zeroes the six frame counters; mode and pending injections stay as they are.
        for (auto* count : {&c.framesIn, &c.framesReflected, &c.framesDropped, &c.framesCorrupted, &c.framesForeign,
                            &c.framesLinkDown}) {
          count->store(0);
        }
      },
      error);
}

bool VirtualWire::status(WireStatus& status, std::string& error) const {
  // Reset first, so a missing wire reports present false and default values.
  status = WireStatus{};
  MappedControl control;
  if (const MappedControl::Opened opened = control.open(m_root, controlFileName(), false, error);
      opened != MappedControl::Opened::Ok) {
    if (opened == MappedControl::Opened::Missing) {
      error.clear();
      return true;  // no wire: present stays false
    }
    return false;
  }
  const WireControl& c = *control.get();
  status.present = true;
  status.reflectorRunning = reflectorAlive(c);
  status.netns = c.netns;
  status.controllerInterface = c.controllerInterface;
  status.farInterface = c.farInterface;
  // The stored number is cast back as is; only values stored by setMode or up are expected here.
  status.mode = static_cast<WireMode>(c.mode.load());
  status.corruptOffset = c.corruptOffset.load();
  status.dropNext = c.dropNext.load();
  status.corruptNext = c.corruptNext.load();
  status.foreignPerFrame = c.foreignPerFrame.load();
  status.framesIn = c.framesIn.load();
  status.framesReflected = c.framesReflected.load();
  status.framesDropped = c.framesDropped.load();
  status.framesCorrupted = c.framesCorrupted.load();
  status.framesForeign = c.framesForeign.load();
  status.framesLinkDown = c.framesLinkDown.load();
  return true;
}

} // namespace qzsim
