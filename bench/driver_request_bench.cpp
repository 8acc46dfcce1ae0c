// One driver request through a device link of the virtual controller, beside
// the bare file cycle that any persistent request must pay at least: open +
// lock + read + write + rename of a state file of the same size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "KoraDriverRequest.h"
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

void registerRequest(benchmark::State& state, DWORD code, bool alternate) {
  HANDLE link = openLink();
  if (link == INVALID_HANDLE_VALUE) {
    state.SkipWithError("cannot open the device link");
    return;
  }
  uint32_t n = 0;
  for (auto _ : state) {
    KoraDriverRequest request;
    std::memset(&request, 0, sizeof request);
    request.width = 4;
    request.address = 0x2000;
    request.value = alternate ? ++n : 0;
    DWORD returned = 0;
    if (!DeviceIoControl(link, code, &request, sizeof request, &request, sizeof request, &returned, nullptr)) {
      state.SkipWithError("request failed");
      break;
    }
    benchmark::DoNotOptimize(request.value);
  }
  CloseHandle(link);
}

// A register write: the state changes, so the file is rewritten every time.
void BM_WriteRequest(benchmark::State& state) { registerRequest(state, IOCTL_KORA_WRITE_GMAC_REG, true); }

// A register read: the state is read and, unchanged, not rewritten.
void BM_ReadRequest(benchmark::State& state) { registerRequest(state, IOCTL_KORA_READ_GMAC_REG, false); }

std::string readAll(int fd) {
  std::string text;
  char buffer[16384];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// The floor: the same file cycle with no parsing and no model.
void BM_BareFileCycle(benchmark::State& state) {
  HANDLE link = openLink();  // makes sure the controller file exists
  CloseHandle(link);
  const std::filesystem::path dir = root().path / "bare";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "0.json";
  const std::filesystem::path temp = dir / "0.json.tmp";
  const std::filesystem::path lock = dir / ".lock";
  std::filesystem::copy_file(root().path / "controllers" / "0.json", file,
                             std::filesystem::copy_options::overwrite_existing);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  for (auto _ : state) {
    const int lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ::flock(lockFd, LOCK_EX);
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text = readAll(in);
    ::close(in);
    text[text.size() / 2] ^= 1;  // a changed byte, as a write request changes one value
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(out, text.data(), text.size()));
    ::close(out);
    ::rename(temp.c_str(), file.c_str());
    ::close(lockFd);
  }
}

BENCHMARK(BM_BareFileCycle)->Repetitions(10)->ReportAggregatesOnly(true)->MinTime(0.2);
BENCHMARK(BM_WriteRequest)->Repetitions(10)->ReportAggregatesOnly(true)->MinTime(0.2);
BENCHMARK(BM_ReadRequest)->Repetitions(10)->ReportAggregatesOnly(true)->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
