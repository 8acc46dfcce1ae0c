// One driver request through a device link of the virtual controller, each
// paired with the bare file work that any persistent request of its kind must
// pay at least, on a state file of the same size in the same file system:
// - a register write beside a durable write floor: lock, read the change
//   count, read the file, raise the count, write a temporary file, fsync it,
//   rename it over the file and fsync the folder (what a write request makes
//   durable);
// - a register read beside a read floor: lock, read the change count, stat
//   the file and take the text remembered from the last read (what a read
//   request does while nobody else changes the state: no open, no read).
// The two sides of a pair run one after the other, the order alternating; the
// figure is the median of the pairs' ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "KoraDriverRequest.h"
#include "PairedSamples.h"
#include "qz/win32.h"

namespace {

// A private state root for the whole run.
struct BenchRoot {
  BenchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzsim-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path = pattern;
    ::setenv("QZ6295_SIM_ROOT", path.c_str(), 1);
  }
  ~BenchRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

BenchRoot& root() {
  static BenchRoot instance;
  return instance;
}

HANDLE openLink() {
  root();
  return CreateFileW(L"\\\\.\\KoraGmac0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

bool request(HANDLE link, DWORD code, uint32_t value) {
  KoraDriverRequest record;
  std::memset(&record, 0, sizeof record);
  record.width = 4;
  record.address = 0x2000;
  record.value = value;
  DWORD returned = 0;
  const bool ok = DeviceIoControl(link, code, &record, sizeof record, &record, sizeof record, &returned, nullptr);
  benchmark::DoNotOptimize(record.value);
  return ok;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[16384];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// A copy of controller 0's file in a folder of its own, with a lock file that
// carries a change count, as the state root's does.
class BareState {
public:
  BareState() {
    HANDLE link = openLink();  // makes sure the controller file exists
    CloseHandle(link);
    m_dir = root().path / "bare";
    std::filesystem::create_directories(m_dir);
    m_file = m_dir / "0.json";
    std::filesystem::copy_file(root().path / "controllers" / "0.json", m_file,
                               std::filesystem::copy_options::overwrite_existing);
    m_lock = m_dir / ".lock";
    const int in = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    m_rememberedText = readAll(in);
    ::close(in);
  }
  size_t fileBytes() const { return std::filesystem::file_size(m_file); }

  void writeCycle() {
    const int lockFd = lockAndCount(m_count);
    const int in = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text = readAll(in);
    ::close(in);
    ++m_count;
    benchmark::DoNotOptimize(::pwrite(lockFd, &m_count, sizeof m_count, 0));
    text[text.size() / 2] ^= 1;  // a changed byte, as a write request changes one value
    std::string temp = (m_dir / ".0.json.XXXXXX").string();
    const int out = ::mkstemp(temp.data());
    ::fchmod(out, 0644);
    benchmark::DoNotOptimize(::write(out, text.data(), text.size()));
    ::fsync(out);
    ::close(out);
    ::rename(temp.c_str(), m_file.c_str());
    const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dirFd);
    ::close(dirFd);
    ::close(lockFd);
  }

  // The file's mark still matches the remembered one, so its text is reused.
  void readCycle() {
    uint64_t count = 0;
    const int lockFd = lockAndCount(count);
    struct stat info {};
    benchmark::DoNotOptimize(::stat(m_file.c_str(), &info));
    std::string text = m_rememberedText;
    benchmark::DoNotOptimize(text.data());
    ::close(lockFd);
  }

private:
  int lockAndCount(uint64_t& count) const {
    const int fd = ::open(m_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ::flock(fd, LOCK_EX);
    benchmark::DoNotOptimize(::pread(fd, &count, sizeof count, 0));
    return fd;
  }

  std::filesystem::path m_dir;
  std::filesystem::path m_file;
  std::filesystem::path m_lock;
  std::string m_rememberedText;
  uint64_t m_count = 0;
};

void pairedRun(benchmark::State& state, DWORD code, bool write) {
  HANDLE link = openLink();
  if (link == INVALID_HANDLE_VALUE) {
    state.SkipWithError("cannot open the device link");
    return;
  }
  BareState bare;
  qzbench::PairedSamples samples;
  uint32_t n = 0;
  bool failed = false;
  for (auto _ : state) {
    samples.measure([&] { failed |= !request(link, code, write ? ++n : 0); },
                    [&] { write ? bare.writeCycle() : bare.readCycle(); });
    state.SetIterationTime(samples.lastFirst());
  }
  CloseHandle(link);
  if (failed) {
    state.SkipWithError("a request failed");
    return;
  }
  samples.report(state, "request", "floor");
  state.counters["file_bytes"] = static_cast<double>(bare.fileBytes());
}

// A register write: the state changes, so the file is rewritten and synced every time.
void BM_WriteRequestVsDurableWriteFloor(benchmark::State& state) {
  pairedRun(state, IOCTL_KORA_WRITE_GMAC_REG, true);
}
// A register read: the state is read and, unchanged, not rewritten.
void BM_ReadRequestVsReadFloor(benchmark::State& state) { pairedRun(state, IOCTL_KORA_READ_GMAC_REG, false); }

BENCHMARK(BM_WriteRequestVsDurableWriteFloor)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRequestVsReadFloor)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  std::printf(
      "Pairs, one after the other, the order alternating; ratio_median = median of request / floor:\n"
      "  WriteRequest: a GMAC register write through \\\\.\\KoraGmac0 (lock, read, serve, write the state\n"
      "                file, fsync it, rename, fsync the folder)\n"
      "    its floor:  lock, read the change count, read a copy of the state file, raise the count,\n"
      "                write a temporary file, fsync, rename over the copy, fsync the folder\n"
      "  ReadRequest:  a GMAC register read through \\\\.\\KoraGmac0 (nothing written; the state file\n"
      "                unchanged since the last request, so its remembered text is reused)\n"
      "    its floor:  lock, read the change count, stat the copy, copy its remembered text\n\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
