// One 200-frame round of startLoopback on the virtual wire, beside a bare
// libpcap loop that sends the same kind of frames and takes both copies back
// on the same wire, in the same run. The round's fixed waits are left out of
// both. Needs root (the wire is a network namespace of its own).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <linux/filter.h>

#include "EthernetLoopbackHelper.h"
#include "StateStore.h"
#include "VirtualWire.h"
#include "WireLinkProbe.h"
#include "qz/random.h"

namespace {

constexpr uint32_t FRAMES = 200;
constexpr const char* ALIAS = "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller";

class NoPauseHelper : public EthernetLoopbackHelper {
protected:
  void pause(uint32_t) override {}
};

std::filesystem::path makeTemporaryRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzbench-XXXXXX").string();
  return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The wire for the whole run: a private state root with one controller.
class BenchWire {
public:
  BenchWire() {
    if (m_root.empty()) {
      m_error = "no temporary folder";
      return;
    }
    ::setenv("QZ6295_SIM_ROOT", m_root.c_str(), 1);
    qzsim::StateStore store{qzsim::SimRoot(m_root)};
    if (!store.openInitialized().ok()) {
      m_error = "cannot create the virtual controller";
      return;
    }
    qzsim::WireSettings settings;
    settings.mac = {0x00, 0x0E, 0xC6, 0x62, 0x95, 0x01};
    settings.alias = ALIAS;
    std::string netns;
    m_ready = m_wire.up(settings, qzsim::makeWireLinkProbe(qzsim::SimRoot(m_root), 0), netns, m_error) &&
              qzsim::VirtualWire::enterNamespace(netns, m_error);
  }
  ~BenchWire() {
    std::string ignored;
    m_wire.down(ignored);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  bool ready() const { return m_ready; }
  const std::string& error() const { return m_error; }

private:
  std::filesystem::path m_root = makeTemporaryRoot();
  qzsim::VirtualWire m_wire{m_root};
  std::string m_error;
  bool m_ready = false;
};

BenchWire* wire() {
  static BenchWire instance;
  return &instance;
}

bool haveWire(benchmark::State& state) {
  if (::geteuid() != 0) {
    state.SkipWithError("needs root: the virtual wire is a network namespace of its own");
    return false;
  }
  if (!wire()->ready()) {
    state.SkipWithError(("no virtual wire: " + wire()->error()).c_str());
    return false;
  }
  return true;
}

void reportPerFrame(benchmark::State& state) {
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * FRAMES),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StartLoopbackRound(benchmark::State& state) {
  if (!haveWire(state)) {
    return;
  }
  NoPauseHelper helper;
  if (helper.initialize() != 0) {
    state.SkipWithError("loopback helper did not initialize");
    return;
  }
  for (auto _ : state) {
    qz::crtSrand(1);
    if (helper.startLoopback(ALIAS, FRAMES, 1, 100) != LOOPBACK_PASS) {
      state.SkipWithError("a round failed");
      break;
    }
  }
  helper.uninitialize();
  reportPerFrame(state);
}

// The bare loop: libpcap as the wire needs it on Linux (a capture in
// immediate, non-blocking mode and a second handle to send through), with
// nothing else: no wrapper, no frame building, no comparison beyond memcmp.
pcap_t* openBare(const char* name, bool sender) {
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* p = pcap_create(name, error);
  if (p == nullptr) {
    return nullptr;
  }
  pcap_set_snaplen(p, sender ? 64 : 65536);
  pcap_set_promisc(p, sender ? 0 : 1);
  pcap_set_timeout(p, 1);
  pcap_set_immediate_mode(p, 1);
  if (pcap_activate(p) < 0) {
    pcap_close(p);
    return nullptr;
  }
  if (sender) {
    sock_filter none = BPF_STMT(BPF_RET | BPF_K, 0);
    bpf_program program{1, reinterpret_cast<bpf_insn*>(&none)};
    pcap_setfilter(p, &program);
  } else {
    pcap_setnonblock(p, 1, error);
  }
  return p;
}

void BM_BareLibpcapRound(benchmark::State& state) {
  if (!haveWire(state)) {
    return;
  }
  NoPauseHelper builder;
  qz::crtSrand(1);
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t i = 0; i < FRAMES; ++i) {
    const auto length = static_cast<uint16_t>(qz::crtRand() % 6 + 60);
    uint8_t* frame = builder.generateRandomIPPackage(length, ETHERTYPE_IPV4, IP_PROTOCOL_UDP);
    frames.emplace_back(frame, frame + length);
    std::free(frame);
  }
  const std::string name = qzsim::VirtualWire::controllerInterfaceName(0);
  for (auto _ : state) {
    pcap_t* capture = openBare(name.c_str(), false);
    pcap_t* sender = openBare(name.c_str(), true);
    if (capture == nullptr || sender == nullptr) {
      state.SkipWithError("cannot open the wire's adapter");
      break;
    }
    const int fd = pcap_get_selectable_fd(capture);
    bool lost = false;
    for (const auto& frame : frames) {
      pcap_sendpacket(sender, frame.data(), static_cast<int>(frame.size()));
      int copies = 0;
      int waits = 0;
      while (copies < 2 && waits <= 100) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(capture, &header, &data);
        if (result == 1) {
          copies += header->caplen == frame.size() && std::memcmp(data, frame.data(), 24) == 0;
        } else if (result == 0) {
          pollfd descriptor{fd, POLLIN, 0};
          waits += ::poll(&descriptor, 1, 1) == 0;
        } else {
          break;
        }
      }
      lost |= copies < 2;
    }
    pcap_close(sender);
    pcap_close(capture);
    if (lost) {
      state.SkipWithError("a frame did not come back");
      break;
    }
  }
  reportPerFrame(state);
}

BENCHMARK(BM_StartLoopbackRound)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLibpcapRound)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
