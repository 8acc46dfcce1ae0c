// Loopback speed on the virtual wire, in one run:
//  - the engine's 200-frame round (startLoopback, its fixed 10 ms pause left
//    out) beside a bare libpcap loop that sends the same frames and takes both
//    copies back through handles it keeps open, with the capture layer's
//    buffer sizes in both arms; each iteration runs one of each, so the ratio
//    is taken pair by pair;
//  - whole loopwarden runs ("1000" and "auto") beside their own waiting time:
//    the time each run spends in its sleeps (its Sleep calls, and the polls
//    that wait out the link delay), tallied by a library preloaded into it
//    (SleepTally.cpp); the figures are the medians of the runs.
// Needs root (the wire is a network namespace of its own).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <linux/filter.h>

#include "ControllerState.h"
#include "EthernetLoopbackHelper.h"
#include "StateStore.h"
#include "TempSimRoot.h"
#include "VirtualWire.h"
#include "WireLinkProbe.h"
#include "qz/random.h"

namespace {

constexpr uint32_t FRAMES = 200;
constexpr const char* ALIAS = "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller";
// The capture layer's own sizes (platform/posix): the receiving handle keeps
// libpcap's default ring, the sending one a small one.
constexpr int SENDER_BUFFER_BYTES = 64 * 1024;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class NoPauseHelper : public EthernetLoopbackHelper {
protected:
  void pause(uint32_t) override {}
};

// The wire for the whole run: a private state root with one controller.
class BenchWire {
public:
  BenchWire() {
    // The wire's far end is a process: on a busy machine an echo can take
    // longer than the 1 ms read timeout, which a cable never does, and the
    // lost frames would bring retries and restarts into the figures. A
    // longer limit changes nothing for an echo that comes in time.
    ::setenv("QZ6295_CAPTURE_TIMEOUT_FLOOR_MS", "20", 0);
    if (!plugLoopbackConnector()) {
      m_error = "cannot create the virtual controller";
      return;
    }
    qzsim::WireSettings settings;
    settings.mac = {0x00, 0x0E, 0xC6, 0x62, 0x95, 0x01};
    settings.alias = ALIAS;
    std::string netns;
    m_ready = m_wire.up(settings, qzsim::makeWireLinkProbe(qzsim::SimRoot(m_root.path()), 0), netns, m_error) &&
              qzsim::VirtualWire::enterNamespace(netns, m_error) && waitForLink();
  }
  ~BenchWire() {
    std::string ignored;
    m_wire.down(ignored);
  }
  bool ready() const { return m_ready; }
  const std::string& error() const { return m_error; }

  const std::filesystem::path& root() const { return m_root.path(); }

private:
  // The plug's link comes up after the PHY's link delay; a round that starts
  // before would time its echoes out and fail the benchmark on a fast machine.
  bool waitForLink() {
    const qzsim::LinkProbe linkUp = qzsim::makeWireLinkProbe(qzsim::SimRoot(m_root.path()), 0);
    for (int tries = 0; tries < 500; ++tries) {
      if (linkUp()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "the loopback plug's link did not come up";
    return false;
  }

  bool plugLoopbackConnector() {
    qzsim::StateStore store{qzsim::SimRoot(m_root.path())};
    auto session = store.openInitialized();
    qzsim::ControllerState state;
    if (!session.ok() || !session.load(0, state)) {
      return false;
    }
    state.phy.setCable(qzsim::PhyModel::Cable::LoopbackPlug, session.clock().nowMs());
    return session.save(state);
  }

  // First, so it is removed last, after the wire is down.
  qztest::TempSimRoot m_root;
  qzsim::VirtualWire m_wire{m_root.path()};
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

// The bare loop: libpcap as the wire needs it on Linux (a capture in
// immediate, non-blocking mode and a second handle to send through), opened
// once, with nothing else: no wrapper, no frame building, no comparison
// beyond memcmp.
class BareLoop {
public:
  explicit BareLoop(const std::string& adapter)
      : m_capture(open(adapter.c_str(), false)), m_sender(open(adapter.c_str(), true)) {
    if (m_capture != nullptr) {
      m_fd = pcap_get_selectable_fd(m_capture);
    }
  }
  ~BareLoop() {
    for (pcap_t* p : {m_capture, m_sender}) {
      if (p != nullptr) {
        pcap_close(p);
      }
    }
  }
  bool ready() const { return m_capture != nullptr && m_sender != nullptr && m_fd >= 0; }

  // True when every frame came back twice.
  bool round(const std::vector<std::vector<uint8_t>>& frames) {
    // The engine's round sends the very same frames: what this capture took
    // in meanwhile must not pass for this round's copies.
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    while (pcap_next_ex(m_capture, &header, &data) == 1) {
    }
    bool lost = false;
    for (const auto& frame : frames) {
      pcap_sendpacket(m_sender, frame.data(), static_cast<int>(frame.size()));
      int copies = 0;
      int waits = 0;
      while (copies < 2 && waits <= 100) {
        const int result = pcap_next_ex(m_capture, &header, &data);
        if (result == 1) {
          copies += header->caplen == frame.size() && std::memcmp(data, frame.data(), 24) == 0;
        } else if (result == 0) {
          pollfd descriptor{m_fd, POLLIN, 0};
          waits += ::poll(&descriptor, 1, 1) == 0;
        } else {
          break;
        }
      }
      lost |= copies < 2;
    }
    return !lost;
  }

private:
  static pcap_t* open(const char* name, bool sender) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* p = pcap_create(name, error);
    if (p == nullptr) {
      return nullptr;
    }
    pcap_set_snaplen(p, sender ? 64 : 65536);
    pcap_set_promisc(p, sender ? 0 : 1);
    pcap_set_timeout(p, 1);
    pcap_set_immediate_mode(p, 1);
    if (sender) {
      pcap_set_buffer_size(p, SENDER_BUFFER_BYTES);
    }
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

  pcap_t* m_capture;
  pcap_t* m_sender;
  int m_fd = -1;
};

std::vector<std::vector<uint8_t>> engineFrames() {
  NoPauseHelper builder;
  qz::crtSrand(1);
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t i = 0; i < FRAMES; ++i) {
    const auto length = static_cast<uint16_t>(qz::crtRand() % 6 + 60);
    uint8_t* frame = builder.generateRandomIPPackage(length, ETHERTYPE_IPV4, IP_PROTOCOL_UDP);
    frames.emplace_back(frame, frame + length);
    std::free(frame);
  }
  return frames;
}

// Target: the engine's round at most 1.5 times the bare loop's.
void BM_EngineRoundVsBareLoop(benchmark::State& state) {
  if (!haveWire(state)) {
    return;
  }
  NoPauseHelper helper;
  if (helper.initialize() != 0) {
    state.SkipWithError("loopback helper did not initialize");
    return;
  }
  BareLoop bare(qzsim::VirtualWire::controllerInterfaceName(0));
  if (!bare.ready()) {
    state.SkipWithError("cannot open the wire's adapter");
    return;
  }
  const std::vector<std::vector<uint8_t>> frames = engineFrames();
  double engineSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    qz::crtSrand(1);
    Clock::time_point start = Clock::now();
    const LoopbackResult result = helper.startLoopback(ALIAS, FRAMES, 1, 100);
    engineSeconds += secondsSince(start);
    start = Clock::now();
    const bool bareOk = bare.round(frames);
    bareSeconds += secondsSince(start);
    if (result != LOOPBACK_PASS || !bareOk) {
      const std::string what = result != LOOPBACK_PASS ? "the engine's round ended with " + std::to_string(result)
                                                       : std::string("a frame of the bare loop was lost");
      state.SkipWithError(what.c_str());
      break;
    }
  }
  helper.uninitialize();
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = 1000 * engineSeconds / rounds;
  state.counters["bare_ms"] = 1000 * bareSeconds / rounds;
  state.counters["ratio"] = engineSeconds / bareSeconds;
}

// Runs loopwarden with the arguments in the wire's namespace, its sleeps
// tallied into tallyFile; its exit status.
int runLoopwarden(const std::vector<std::string>& arguments, const std::string& tallyFile) {
  const std::string program = std::string(QZ_LOOPWARDEN);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LD_PRELOAD", QZ_SLEEP_TALLY, 1);
    ::setenv("QZ_SLEEP_TALLY_FILE", tallyFile.c_str(), 1);
    ::unsetenv("QZ6295_SIM_SLEEP");
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::dup2(null, fd);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double tallySeconds(const std::string& tallyFile) {
  long long nanoseconds = 0;
  if (FILE* file = std::fopen(tallyFile.c_str(), "r")) {
    if (std::fscanf(file, "%lld", &nanoseconds) != 1) {
      nanoseconds = 0;
    }
    std::fclose(file);
  }
  return static_cast<double>(nanoseconds) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Target: a whole run at most twice its own waiting time. The figures are the
// medians of the runs: one run that the machine held up must not move them.
void loopwardenRun(benchmark::State& state, const std::vector<std::string>& arguments) {
  if (!haveWire(state)) {
    return;
  }
  const std::string tallyFile = wire()->root() / "sleeps";
  std::vector<double> runs;
  std::vector<double> waits;
  std::vector<double> ratios;
  for (auto _ : state) {
    // A run that dies before its tally is written must not show the last one's.
    std::error_code ignored;
    std::filesystem::remove(tallyFile, ignored);
    const Clock::time_point start = Clock::now();
    const int status = runLoopwarden(arguments, tallyFile);
    runs.push_back(secondsSince(start));
    waits.push_back(tallySeconds(tallyFile));
    if (status != 0 || waits.back() <= 0) {
      state.SkipWithError("loopwarden failed");
      break;
    }
    ratios.push_back(runs.back() / waits.back());
  }
  state.counters["run_s"] = median(runs);
  state.counters["waits_s"] = median(waits);
  state.counters["ratio"] = median(ratios);
}

void BM_Loopwarden1000(benchmark::State& state) { loopwardenRun(state, {"1000"}); }
void BM_LoopwardenAuto(benchmark::State& state) { loopwardenRun(state, {"auto"}); }

BENCHMARK(BM_EngineRoundVsBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Loopwarden1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoopwardenAuto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
