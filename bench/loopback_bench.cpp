// Loopback speed on the virtual wire. Every figure sets two arms that do the
// same work against each other in one run, pair by pair, the order of the two
// alternating from pair to pair, and is the median of the pairs' ratios:
//  - the engine's 200-frame round (startLoopback with its 10 ms pause after
//    the round) against a bare libpcap loop that sends the same frames, takes
//    both copies of each back through handles it keeps open, and then pauses
//    the same 10 ms;
//  - a whole loopwarden run ("1000", "auto") at the default settings against
//    what a clean run must take: the waits its flow prescribes for a run
//    without retries, plus the same frames' time on the wire in the bare loop.
//    The waits are counted once, by a run whose Sleep calls move the model's
//    frozen clock instead of sleeping (so the link delays are waited out in
//    the flow's own poll steps, and nothing the machine does adds to them);
//    that run must be clean (no restart, every frame sent once), and the
//    frames it sends are recorded for the bare loop. A timed run that retries
//    or restarts takes longer and scores worse. The time the timed runs spend
//    in their sleeps is tallied by a library preloaded into them
//    (SleepTally.cpp) and shown beside, to tell waiting from work.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// The wire for the whole run: a private state root with one controller.
class BenchWire {
public:
  BenchWire() {
    // The settings a user has: real sleeps on the wall clock, the programs'
    // own capture timeouts.
    for (const char* setting : {"QZ6295_CAPTURE_TIMEOUT_FLOOR_MS", "QZ6295_SIM_SLEEP", "QZ6295_SIM_CLOCK"}) {
      ::unsetenv(setting);
    }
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

  // The plug's link comes up after the PHY's link delay (also after a
  // loopwarden run, whose restore resets the PHY); a round that starts before
  // would time its echoes out.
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

private:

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
  EthernetLoopbackHelper builder;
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

double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The engine's pause after each round (EthernetLoopbackHelper::ROUND_PAUSE_MS).
constexpr std::chrono::milliseconds ENGINE_ROUND_PAUSE{10};

// Target: the engine's round at most 1.5 times the bare loop with the same pause.
void BM_EngineRoundVsBareLoop(benchmark::State& state) {
  if (!haveWire(state)) {
    return;
  }
  EthernetLoopbackHelper helper;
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
  std::vector<double> engineTimes;
  std::vector<double> bareTimes;
  std::vector<double> ratios;
  for (auto _ : state) {
    LoopbackResult result = LOOPBACK_PASS;
    bool bareOk = true;
    const auto engineArm = [&] {
      qz::crtSrand(1);
      const Clock::time_point start = Clock::now();
      result = helper.startLoopback(ALIAS, FRAMES, 1, 100);
      engineTimes.push_back(secondsSince(start));
    };
    const auto bareArm = [&] {
      const Clock::time_point start = Clock::now();
      bareOk = bare.round(frames);
      std::this_thread::sleep_for(ENGINE_ROUND_PAUSE);
      bareTimes.push_back(secondsSince(start));
    };
    if (ratios.size() % 2 == 0) {
      engineArm();
      bareArm();
    } else {
      bareArm();
      engineArm();
    }
    if (result != LOOPBACK_PASS || !bareOk) {
      const std::string what = result != LOOPBACK_PASS ? "the engine's round ended with " + std::to_string(result)
                                                       : std::string("a frame of the bare loop was lost");
      state.SkipWithError(what.c_str());
      break;
    }
    ratios.push_back(engineTimes.back() / bareTimes.back());
  }
  helper.uninitialize();
  state.counters["engine_ms"] = 1000 * median(engineTimes);
  state.counters["bare_ms"] = 1000 * median(bareTimes);
  state.counters["pairs"] = static_cast<double>(ratios.size());
  state.counters["ratio"] = median(ratios);
}

using Settings = std::vector<std::pair<const char*, const char*>>;

// Runs loopwarden with the arguments and settings in the wire's namespace,
// its output into outputFile; its exit status, or -1 when a signal ended it.
int runLoopwarden(const std::vector<std::string>& arguments, const Settings& settings, const std::string& outputFile) {
  const std::string program = std::string(QZ_LOOPWARDEN);
  const pid_t child = ::fork();
  if (child == 0) {
    for (const auto& [name, value] : settings) {
      ::setenv(name, value, 1);
    }
    const int null = ::open("/dev/null", O_RDWR);
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(output >= 0 ? output : null, STDOUT_FILENO);
    ::dup2(output >= 0 ? output : null, STDERR_FILENO);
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

// What the model shows of a run: its clock (moved by virtual sleeps) and the
// driver's starts (one more for every restart).
struct ModelReading {
  int64_t clockOffsetMs = 0;
  uint64_t driverStarts = 0;
};

bool readModel(ModelReading& reading) {
  qzsim::StateStore store{qzsim::SimRoot(wire()->root())};
  auto session = store.open();
  qzsim::ControllerState controller;
  if (!session.ok() || !session.load(0, controller)) {
    return false;
  }
  reading.clockOffsetMs = session.clock().offsetMs();
  reading.driverStarts = controller.driver.startCount;
  return true;
}

// The frames a program sends out of the controller's adapter, as they left.
class FrameRecorder {
public:
  explicit FrameRecorder(const std::string& adapter) {
    char error[PCAP_ERRBUF_SIZE] = {};
    m_capture = pcap_create(adapter.c_str(), error);
    if (m_capture == nullptr) {
      return;
    }
    pcap_set_snaplen(m_capture, 65536);
    pcap_set_immediate_mode(m_capture, 1);
    pcap_set_buffer_size(m_capture, 16 * 1024 * 1024);
    bpf_program program{};
    if (pcap_activate(m_capture) < 0 || pcap_setdirection(m_capture, PCAP_D_OUT) != 0 ||
        pcap_setnonblock(m_capture, 1, error) != 0 ||
        pcap_compile(m_capture, &program, "udp dst port 138", 1, PCAP_NETMASK_UNKNOWN) != 0) {
      pcap_close(m_capture);
      m_capture = nullptr;
      return;
    }
    const bool filtered = pcap_setfilter(m_capture, &program) == 0;
    pcap_freecode(&program);
    if (!filtered) {
      pcap_close(m_capture);
      m_capture = nullptr;
    }
  }
  ~FrameRecorder() {
    if (m_capture != nullptr) {
      pcap_close(m_capture);
    }
  }
  bool ready() const { return m_capture != nullptr; }

  // Every frame sent since the recorder was opened.
  std::vector<std::vector<uint8_t>> frames() {
    std::vector<std::vector<uint8_t>> result;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    while (pcap_next_ex(m_capture, &header, &data) == 1) {
      result.emplace_back(data, data + header->caplen);
    }
    return result;
  }

private:
  pcap_t* m_capture = nullptr;
};

// What a clean run of a mode must take besides its work: the waits its flow
// prescribes, and the frames it sends.
struct CleanRun {
  double waitsSeconds = 0;
  std::vector<std::vector<uint8_t>> frames;
};

constexpr size_t FRAMES_PER_SUB_TEST = 100;

// Runs the mode once with virtual sleeps on the model's frozen clock: the
// clock then moves by the flow's waits alone. The run's own time is not
// used, so it may wait longer for an echo than a user's run: its echoes are
// meant to come at the first sending. Empty text on success, else why not.
std::string countCleanRun(const std::vector<std::string>& arguments, size_t subTests, CleanRun& clean) {
  const Settings virtualClock{{"QZ6295_SIM_SLEEP", "virtual"},
                              {"QZ6295_SIM_CLOCK", "frozen"},
                              {"QZ6295_CAPTURE_TIMEOUT_FLOOR_MS", "250"}};
  const std::string output = wire()->root() / "clean-run.txt";
  std::string why;
  for (int attempt = 0; attempt < 3; ++attempt) {
    FrameRecorder recorder(qzsim::VirtualWire::controllerInterfaceName(0));
    ModelReading before;
    ModelReading after;
    if (!recorder.ready() || !readModel(before)) {
      return "cannot watch the controller";
    }
    const int status = runLoopwarden(arguments, virtualClock, output);
    if (!readModel(after)) {
      return "cannot read the controller";
    }
    clean.frames = recorder.frames();
    clean.waitsSeconds = static_cast<double>(after.clockOffsetMs - before.clockOffsetMs) / 1000;
    if (status == 0 && after.driverStarts == before.driverStarts && clean.frames.size() == subTests * FRAMES_PER_SUB_TEST) {
      return {};
    }
    why = "no clean run with virtual sleeps: exit " + std::to_string(status) + ", " +
          std::to_string(after.driverStarts - before.driverStarts) + " restarts, " +
          std::to_string(clean.frames.size()) + " frames sent";
  }
  return why;
}

// Target: a run at most twice what a clean run must take (its prescribed
// waits plus the wire time of its frames).
void loopwardenRun(benchmark::State& state, const std::vector<std::string>& arguments, size_t subTests) {
  if (!haveWire(state)) {
    return;
  }
  CleanRun clean;
  const std::string why = countCleanRun(arguments, subTests, clean);
  if (!why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  BareLoop bare(qzsim::VirtualWire::controllerInterfaceName(0));
  if (!bare.ready()) {
    state.SkipWithError("cannot open the wire's adapter");
    return;
  }
  const std::string tallyFile = wire()->root() / "sleeps";
  const std::string output = wire()->root() / "run.txt";
  const Settings tallied{{"LD_PRELOAD", QZ_SLEEP_TALLY}, {"QZ_SLEEP_TALLY_FILE", tallyFile.c_str()}};
  std::vector<double> runs;
  std::vector<double> slept;
  std::vector<double> wireTimes;
  std::vector<double> ratios;
  int restartedRuns = 0;
  for (auto _ : state) {
    int status = 0;
    bool bareOk = true;
    ModelReading before;
    ModelReading after;
    const auto runArm = [&] {
      // A run that dies before its tally is written must not show the last one's.
      std::error_code ignored;
      std::filesystem::remove(tallyFile, ignored);
      readModel(before);
      const Clock::time_point start = Clock::now();
      status = runLoopwarden(arguments, tallied, output);
      runs.push_back(secondsSince(start));
      readModel(after);
      slept.push_back(tallySeconds(tallyFile));
    };
    const auto bareArm = [&] {
      bareOk = wire()->waitForLink();
      const Clock::time_point start = Clock::now();
      bareOk = bare.round(clean.frames) && bareOk;
      wireTimes.push_back(secondsSince(start));
    };
    if (ratios.size() % 2 == 0) {
      runArm();
      bareArm();
    } else {
      bareArm();
      runArm();
    }
    if (status != 0 || !bareOk) {
      const std::string what = status != 0 ? "loopwarden ended with " + std::to_string(status)
                                           : std::string("a frame of the bare loop was lost");
      state.SkipWithError(what.c_str());
      break;
    }
    restartedRuns += after.driverStarts != before.driverStarts;
    ratios.push_back(runs.back() / (clean.waitsSeconds + wireTimes.back()));
  }
  state.counters["run_s"] = median(runs);
  state.counters["slept_s"] = median(slept);
  state.counters["waits_s"] = clean.waitsSeconds;
  state.counters["wire_s"] = median(wireTimes);
  state.counters["restarted"] = restartedRuns;
  state.counters["pairs"] = static_cast<double>(ratios.size());
  state.counters["ratio"] = median(ratios);
}

void BM_Loopwarden1000(benchmark::State& state) { loopwardenRun(state, {"1000"}, 1); }
void BM_LoopwardenAuto(benchmark::State& state) { loopwardenRun(state, {"auto"}, 3); }

BENCHMARK(BM_EngineRoundVsBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Loopwarden1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(BM_LoopwardenAuto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

constexpr const char* FIGURES = R"(Each figure is the median of the ratios of pairs run one after the other, the order alternating from pair to pair.
BM_EngineRoundVsBareLoop  ratio = engine / bare, target <= 1.5
  engine: startLoopback, one round of 200 random UDP frames (each sent, both copies taken back and compared), then its 10 ms pause
  bare:   the same 200 frames through libpcap handles kept open (send, poll for both copies, memcmp of the headers), then a 10 ms pause
BM_Loopwarden1000 / BM_LoopwardenAuto  ratio = run / (waits + wire), target <= 2
  run:    "loopwarden 1000" / "loopwarden auto" as a user starts it (real sleeps, default capture timeouts), fork to exit
  waits:  the waits the flow prescribes for a run without retries (Sleep calls and link-delay polls), counted once by a clean run
          whose sleeps move the model's frozen clock
  wire:   the frames that clean run sent, each sent and both copies taken back by the bare libpcap loop
  slept:  the time the timed run spent in its sleeps (not part of the ratio); restarted: timed runs that restarted the controller
)";

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  std::fputs(FIGURES, stdout);
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
