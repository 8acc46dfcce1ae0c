#include "CapturePool.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qz::posix {
namespace {

// A kernel filter that takes nothing: a handle that only sends keeps its
// receive ring empty.
sock_filter g_takeNothingInstruction = BPF_STMT(BPF_RET | BPF_K, 0);
bpf_program g_takeNothing{1, reinterpret_cast<bpf_insn*>(&g_takeNothingInstruction)};

void copyError(char* errorBuffer, const char* text) { std::snprintf(errorBuffer, PCAP_ERRBUF_SIZE, "%s", text); }

// The pool outlives every caller; a program that forks and runs another keeps
// its captures to itself.
void closeOnExec(pcap_t* handle) {
  const int fd = pcap_fileno(handle);
  if (fd >= 0) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
}

pcap_t* openSender(const char* adapterName, char* errorBuffer) {
  pcap_t* sender = pcap_create(adapterName, errorBuffer);
  if (sender == nullptr) {
    return nullptr;
  }
  pcap_set_snaplen(sender, 64);
  pcap_set_buffer_size(sender, 64 * 1024);
  pcap_set_immediate_mode(sender, 1);
  if (pcap_activate(sender) < 0) {
    copyError(errorBuffer, pcap_geterr(sender));
    pcap_close(sender);
    return nullptr;
  }
  pcap_setfilter(sender, &g_takeNothing);
  closeOnExec(sender);
  return sender;
}

// The environment is read once, at the process's first open: it is the
// process's setting, and an open comes with every frame.
int timeoutWithFloor(int readTimeoutMs) {
  static const int floorMs = [] {
    const char* floor = std::getenv("QZ6295_CAPTURE_TIMEOUT_FLOOR_MS");
    return floor != nullptr ? std::atoi(floor) : 0;
  }();
  return readTimeoutMs > 0 ? std::max(readTimeoutMs, floorMs) : readTimeoutMs;
}

} // namespace

CapturePool& CapturePool::instance() {
  // Never destroyed: the kernel closes the sockets when the process ends,
  // without a grace period for each in the exit path of every program.
  static CapturePool* pool = new CapturePool;
  return *pool;
}

bool CapturePool::currentKey(const char* adapterName, int snapLength, bool promiscuous, Key& key) {
  // setns moves a thread, not the process: the namespace is the calling thread's.
  struct stat netns{};
  if (::stat("/proc/thread-self/ns/net", &netns) != 0) {
    return false;
  }
  key = Key{netns.st_dev, netns.st_ino, adapterName, snapLength, promiscuous};
  return true;
}

CapturePool::Entry* CapturePool::takeIdle(const Key& key, int readTimeoutMs) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const auto& entry : m_entries) {
    if (!entry->held && entry->key == key) {
      entry->held = true;
      entry->extras.readTimeoutMs = readTimeoutMs;
      return entry.get();
    }
  }
  return nullptr;
}

std::unique_ptr<CapturePool::Entry> CapturePool::create(const Key& key, char* errorBuffer) {
  pcap_t* capture = pcap_create(key.adapter.c_str(), errorBuffer);
  if (capture == nullptr) {
    return nullptr;
  }
  pcap_set_snaplen(capture, key.snapLength);
  pcap_set_promisc(capture, key.promiscuous ? 1 : 0);
  // Without it libpcap holds frames back until a block fills or times out.
  pcap_set_immediate_mode(capture, 1);
  auto entry = std::make_unique<Entry>();
  entry->key = key;
  entry->held = true;
  entry->capture = capture;
  if (pcap_activate(capture) < 0) {
    copyError(errorBuffer, pcap_geterr(capture));
    release(*entry);
    return nullptr;
  }
  entry->extras.selectableFd = pcap_get_selectable_fd(capture);
  if (entry->extras.selectableFd < 0) {
    copyError(errorBuffer, "the capture has no selectable descriptor");
    release(*entry);
    return nullptr;
  }
  if (pcap_setnonblock(capture, 1, errorBuffer) != 0) {
    release(*entry);
    return nullptr;
  }
  closeOnExec(capture);
  entry->extras.sender = openSender(key.adapter.c_str(), errorBuffer);
  if (entry->extras.sender == nullptr) {
    release(*entry);
    return nullptr;
  }
  return entry;
}

// An idle capture made to look freshly opened; false when it cannot serve any
// more (its adapter went away or went down) and a new one must be made.
bool CapturePool::makeLikeNew(Entry& entry) {
  entry.filter.clear();
  entry.extras.filter = bpf_program{};
  // Whatever came before this open is dropped: what the ring holds now here,
  // and a frame the kernel was still putting in it when it is read (its stamp
  // is older than the open). A capture whose adapter is gone reports it here.
  ::gettimeofday(&entry.extras.openedAt, nullptr);
  for (;;) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int result = pcap_next_ex(entry.capture, &header, &data);
    if (result == 0) {
      return true;
    }
    if (result < 0) {
      return false;
    }
  }
}

void CapturePool::release(Entry& entry) {
  if (entry.extras.sender != nullptr) {
    pcap_close(entry.extras.sender);
  }
  if (entry.capture != nullptr) {
    pcap_close(entry.capture);
  }
}

void CapturePool::retire(Entry* entry) {
  std::unique_ptr<Entry> owned;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end()) {
      return;
    }
    owned = std::move(*it);
    m_entries.erase(it);
  }
  release(*owned);
}

CapturePool::Entry* CapturePool::entryOf(pcap_t* capture) {
  for (const auto& entry : m_entries) {
    if (entry->capture == capture) {
      return entry.get();
    }
  }
  return nullptr;
}

pcap_t* CapturePool::open(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs,
                          char* errorBuffer) {
  Key key;
  if (!currentKey(adapterName, snapLength, promiscuous, key)) {
    copyError(errorBuffer, "the network namespace of this thread cannot be read");
    return nullptr;
  }
  const int timeoutMs = timeoutWithFloor(readTimeoutMs);
  Entry* entry = takeIdle(key, timeoutMs);
  while (entry != nullptr && !makeLikeNew(*entry)) {
    retire(entry);
    entry = takeIdle(key, timeoutMs);
  }
  if (entry != nullptr) {
    return entry->capture;
  }
  std::unique_ptr<Entry> created = create(key, errorBuffer);
  if (created == nullptr) {
    return nullptr;
  }
  created->extras.readTimeoutMs = timeoutMs;
  pcap_t* capture = created->capture;
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries.push_back(std::move(created));
  return capture;
}

bool CapturePool::find(pcap_t* capture, Extras& extras) {
  std::lock_guard<std::mutex> lock(m_lock);
  const Entry* entry = entryOf(capture);
  if (entry == nullptr || !entry->held) {
    return false;
  }
  extras = entry->extras;
  return true;
}

bool CapturePool::giveBack(pcap_t* capture) {
  std::lock_guard<std::mutex> lock(m_lock);
  Entry* entry = entryOf(capture);
  if (entry != nullptr) {
    entry->held = false;
  }
  return entry != nullptr;
}

bool CapturePool::setFilter(pcap_t* capture, const bpf_program* program) {
  std::lock_guard<std::mutex> lock(m_lock);
  Entry* entry = entryOf(capture);
  if (entry == nullptr || !entry->held) {
    return false;
  }
  entry->filter.assign(program->bf_insns, program->bf_insns + program->bf_len);
  entry->extras.filter = bpf_program{program->bf_len, entry->filter.data()};
  return true;
}

} // namespace qz::posix
