// The live captures of this process, kept open from one use to the next.
//
// Closing a Linux packet socket waits for the kernel (a network-wide grace
// period, tens of milliseconds on a busy machine), and so does setting one up;
// a caller that opens and closes a capture for every frame would spend nearly
// all its time there. The pool hands out a capture that an earlier caller gave
// back instead, made to look new: what the adapter queued in between is thrown
// away, the filter of the last user goes, and the read timeout is the new
// caller's.
//
// Installing a kernel filter costs as much again (the kernel compiles it,
// some hundreds of microseconds on a busy machine), so a capture's filter is
// run here, on each frame read, rather than in the kernel: the caller sees the
// same frames either way.
//
// Each capture has a second handle on the same adapter that only sends, so the
// capture sees its own outgoing frames, as the Windows capture driver does.
// Captures are told apart by network namespace, adapter name, snapshot length
// and promiscuous mode; an adapter that went away or went down gets new ones.
#pragma once
#include <pcap/pcap.h>
#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qz::posix {

class CapturePool {
public:
  // What a capture from the pool brings besides its pcap_t.
  struct Extras {
    pcap_t* sender = nullptr;
    int readTimeoutMs = 0;
    int selectableFd = -1;
    bpf_program filter{};  // none while bf_insns is null
    timeval openedAt{};    // frames stamped earlier came before the open
  };

  static CapturePool& instance();

  // A capture ready for use, as a fresh pcap_open_live would give; null with
  // the reason in errorBuffer (PCAP_ERRBUF_SIZE bytes).
  pcap_t* open(const char* adapterName, int snapLength, bool promiscuous, int readTimeoutMs, char* errorBuffer);
  // False for a capture that did not come from the pool.
  bool find(pcap_t* capture, Extras& extras);
  // Gives a capture back for the next open; false when it is not the pool's.
  bool giveBack(pcap_t* capture);
  // Keeps a copy of the program as the capture's filter; false when the
  // capture is not the pool's.
  bool setFilter(pcap_t* capture, const bpf_program* program);

private:
  struct Key {
    dev_t netnsDevice = 0;
    ino_t netnsInode = 0;
    std::string adapter;
    int snapLength = 0;
    bool promiscuous = false;
    bool operator==(const Key& other) const = default;
  };
  struct Entry {
    Key key;
    bool held = false;
    pcap_t* capture = nullptr;
    Extras extras;
    std::vector<bpf_insn> filter;
  };

  static bool currentKey(const char* adapterName, int snapLength, bool promiscuous, Key& key);
  // An idle capture for key, now held, with the new caller's read timeout.
  Entry* takeIdle(const Key& key, int readTimeoutMs);
  static std::unique_ptr<Entry> create(const Key& key, char* errorBuffer);
  static bool makeLikeNew(Entry& entry);
  static void release(Entry& entry);
  void retire(Entry* entry);
  Entry* entryOf(pcap_t* capture);

  std::mutex m_lock;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace qz::posix
