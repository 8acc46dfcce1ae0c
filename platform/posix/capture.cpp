// Live capture on libpcap for Linux, behaving as the Windows capture driver
// does (see qz/capture.h).
#include "qz/capture.h"

#include "CapturePool.h"
#include "FileDescriptor.h"

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// snprintf cuts the text to PCAP_ERRBUF_SIZE bytes including the terminator, the size pcap gives
// its error buffers.
void copyError(char* errorBuffer, const char* text) {
  std::snprintf(errorBuffer, PCAP_ERRBUF_SIZE, "%s", text);
}

// Every interface alias of the current network namespace, by interface name.
// Netlink rather than /sys: a process that entered a namespace with setns still
// sees the sysfs of the namespace it came from.
std::map<std::string, std::string> interfaceAliases() {
  std::map<std::string, std::string> aliases;
  const qz::posix::FileDescriptor fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (!fd.isOpen()) {
    return aliases;
  }
  struct {
    nlmsghdr header;
    ifinfomsg info;
  } request{};
  // NLM_F_DUMP asks for every link of the namespace; the answer can span several datagrams, read
  // until NLMSG_DONE or an error message.
  request.header.nlmsg_len = sizeof(request);
  request.header.nlmsg_type = RTM_GETLINK;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.info.ifi_family = AF_UNSPEC;
  if (::send(fd.get(), &request, sizeof(request), 0) < 0) {
    return aliases;
  }
  alignas(nlmsghdr) char buffer[32768];
  for (bool done = false; !done;) {
    const ssize_t n = ::recv(fd.get(), buffer, sizeof(buffer), 0);
    // A failed or empty read ends the dump with the aliases gathered so far.
    if (n <= 0) {
      break;
    }
    int remaining = static_cast<int>(n);
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        done = true;
        break;
      }
      if (message->nlmsg_type != RTM_NEWLINK) {
        continue;
      }
      auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(message));
      int attributeSpace = static_cast<int>(IFLA_PAYLOAD(message));
      std::string name;
      std::string alias;
      for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, attributeSpace);
           attribute = RTA_NEXT(attribute, attributeSpace)) {
        const auto* text = static_cast<const char*>(RTA_DATA(attribute));
        // strnlen keeps the copy within the attribute even when its text lacks a terminator.
        const size_t length = ::strnlen(text, RTA_PAYLOAD(attribute));
        if (attribute->rta_type == IFLA_IFNAME) {
          name.assign(text, length);
        } else if (attribute->rta_type == IFLA_IFALIAS) {
          alias.assign(text, length);
        }
      }
      // Interfaces without an alias are left out, so the caller finds nothing for them.
      if (!name.empty() && !alias.empty()) {
        aliases[name] = alias;
      }
    }
  }
  return aliases;
}

// Whether a frame read from a capture of the pool is the holder's: it came
// after the open and passes the holder's filter.
bool takesFrame(const qz::posix::CapturePool::Extras& extras, const pcap_pkthdr& header, const u_char* data) {
  // Frames stamped before openedAt were queued for an earlier holder or while the capture sat
  // idle.
  if (timercmp(&header.ts, &extras.openedAt, <)) {
    return false;
  }
  // With no filter set every later frame is taken; pcap_offline_filter returns nonzero when the
  // program accepts the frame.
  return extras.filter.bf_insns == nullptr || pcap_offline_filter(&extras.filter, &header, data) != 0;
}

} // namespace

namespace qz {

// Gives each adapter that lacks a description its interface alias from the current namespace; a
// failed or empty listing is returned as pcap_findalldevs gave it.
int findCaptureAdapters(pcap_if_t** list, char* errorBuffer) {
  const int result = pcap_findalldevs(list, errorBuffer);
  if (result != 0 || *list == nullptr) {
    return result;
  }
  std::map<std::string, std::string> aliases;
  bool aliasesRead = false;
  for (pcap_if_t* adapter = *list; adapter != nullptr; adapter = adapter->next) {
    if (adapter->description != nullptr && adapter->description[0] != '\0') {
      continue;
    }
    // The netlink dump is made at most once, and only when some adapter has no description of its
    // own.
    if (!aliasesRead) {
      aliases = interfaceAliases();
      aliasesRead = true;
    }
    const auto it = aliases.find(adapter->name);
    if (it == aliases.end()) {
      continue;
    }
    // pcap_freealldevs releases the description with free(), as its own.
    char* description = ::strdup(it->second.c_str());
    // When strdup fails the adapter keeps the description it had.
    if (description != nullptr) {
      std::free(adapter->description);
      adapter->description = description;
    }
  }
  return 0;
}

pcap_t* openCapture(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs,
                    char* errorBuffer) {
  return posix::CapturePool::instance().open(adapterName, snapLength, promiscuous, readTimeoutMs, errorBuffer);
}

// A pooled capture sends through its send-only handle, so its own receive side sees the frame as
// outgoing traffic; any other capture sends directly.
int sendCaptureFrame(pcap_t* capture, const u_char* frame, int length) {
  posix::CapturePool::Extras extras;
  if (!posix::CapturePool::instance().find(capture, extras)) {
    return pcap_sendpacket(capture, frame, length);
  }
  const int result = pcap_sendpacket(extras.sender, frame, length);
  if (result != 0) {
    // Callers ask the capture why (pcap_geterr, pcap_perror); its buffer is writable.
    copyError(pcap_geterr(capture), pcap_geterr(extras.sender));
  }
  return result;
}

int nextCaptureFrame(pcap_t* capture, pcap_pkthdr** header, const u_char** data) {
  posix::CapturePool::Extras extras;
  if (!posix::CapturePool::instance().find(capture, extras)) {
    return pcap_next_ex(capture, header, data);
  }
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so frames rejected by takesFrame do not extend the caller's
  // timeout.
  const auto deadline = Clock::now() + std::chrono::milliseconds(extras.readTimeoutMs);
  for (;;) {
    const int result = pcap_next_ex(capture, header, data);
    // A frame that is not the holder's counts as no frame: the loop waits and reads again. Errors
    // and accepted frames go back at once.
    if (result != 0 && (result < 0 || takesFrame(extras, **header, *data))) {
      return result;
    }
    // Checked after the read, so a frame that came while this thread was not
    // running is still taken before the timeout is reported.
    timespec wait{};
    timespec* waitLimit = nullptr;
    // A timeout of zero or less sets no limit and ppoll waits until the descriptor is readable.
    // Example: 200 ms asked with 150 ms gone gives a wait of 0 s and 50000000 ns.
    if (extras.readTimeoutMs > 0) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        return 0;
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      wait.tv_sec = static_cast<time_t>(ns / 1000000000);
      wait.tv_nsec = static_cast<long>(ns % 1000000000);
      waitLimit = &wait;
    }
    pollfd descriptor{extras.selectableFd, POLLIN, 0};
    // An interrupted wait just reads again; any other failure puts errno's text in the capture's
    // error buffer.
    if (::ppoll(&descriptor, 1, waitLimit, nullptr) < 0 && errno != EINTR) {
      copyError(pcap_geterr(capture), std::strerror(errno));
      return PCAP_ERROR;
    }
  }
}

// A null program, one without instructions, or a capture from outside the pool goes to
// pcap_setfilter; a pooled capture keeps a checked copy that is run on each read instead.
int setCaptureFilter(pcap_t* capture, bpf_program* program) {
  posix::CapturePool& pool = posix::CapturePool::instance();
  posix::CapturePool::Extras extras;
  if (program == nullptr || program->bf_insns == nullptr || !pool.find(capture, extras)) {
    return pcap_setfilter(capture, program);  // with the library's own complaint
  }
  // bpf_validate returns 0 for a program it rejects.
  if (bpf_validate(program->bf_insns, static_cast<int>(program->bf_len)) == 0) {
    copyError(pcap_geterr(capture), "BPF program is not valid");
    return PCAP_ERROR;
  }
  pool.setFilter(capture, program);
  return 0;
}

void closeCapture(pcap_t* capture) {
  // Null is ignored; a pooled capture goes back for the next open, and any other is closed.
  if (capture != nullptr && !posix::CapturePool::instance().giveBack(capture)) {
    pcap_close(capture);
  }
}

} // namespace qz
