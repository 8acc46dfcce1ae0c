// Fuseforge's "-ledapp" reads the 15 LED keys of qz6295.cfg one profile read
// at a time; on a 50 MB file the 15 reads should cost little more than one,
// as each process parses the file once. Each sample starts as a new process
// would, on a file whose modification time has just moved, so the first read
// parses it again; one read and the 15 reads are paired, the order
// alternating, on two paths:
// - settled: the file was last changed long ago (its parsed copy is trusted);
// - fresh:   the file changed within the last second (a user who edits the LED
//            file and runs "-ledapp" at once), within the window where a later
//            edit could leave the same time, so the copy is checked against
//            the file.
// "-ledexp"'s 15 writes are measured too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "IniHelper_Win.h"
#include "PairedSamples.h"
#include "TempDir.h"
#include "qz/win32.h"

namespace {

const wchar_t* const LED_KEYS[] = {L"S0-A00B", L"S0-A00C", L"S0-A00D", L"S0-A00E", L"S0-A00F",
                                   L"S3-A00B", L"S3-A00C", L"S3-A00D", L"S3-A00E", L"S3-A00F",
                                   L"S5-A00B", L"S5-A00C", L"S5-A00D", L"S5-A00E", L"S5-A00F"};
constexpr size_t LED_KEY_COUNT = sizeof LED_KEYS / sizeof LED_KEYS[0];

enum class Path { Settled, Fresh };

// A 50 MB configuration file: many sections of other settings, the LED
// section last.
struct LargeFile {
  LargeFile() {
    path = directory.path() / "qz6295.cfg";
    std::ofstream out(path, std::ios::binary);
    char line[64];
    size_t written = 0;
    for (int section = 0; written < 50u * 1024 * 1024; ++section) {
      written += static_cast<size_t>(std::snprintf(line, sizeof line, "[Settings%06d]\n", section));
      out << line;
      for (int key = 0; key < 10; ++key) {
        written += static_cast<size_t>(std::snprintf(line, sizeof line, "Value%02d-%06d=0x%08X\n", key, section, section * key));
        out << line;
      }
    }
    out << "[LED]\n";
    for (const wchar_t* key : LED_KEYS) {
      std::snprintf(line, sizeof line, "%ls=0x0006\n", key);
      out << line;
    }
    widePath = path.wstring();
  }
  // What a new process finds: a file it has not parsed yet, changed long ago
  // or within the last second. Every sample gets a time of its own.
  void lookNew(Path kind) {
    ++age;
    timespec modified{1'600'000'000 + age, 0};
    if (kind == Path::Fresh) {
      ::clock_gettime(CLOCK_REALTIME, &modified);
      modified.tv_sec -= 1;
      modified.tv_nsec = age % 1'000'000'000;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  qztest::TempDir directory;
  std::filesystem::path path;
  std::wstring widePath;
  long age = 0;
};

LargeFile& largeFile() {
  static LargeFile file;
  return file;
}

// One read and the 15 reads, each on a file that looks new, in pairs.
void readLedKeys(benchmark::State& state, Path kind) {
  LargeFile& file = largeFile();
  IniHelper_Win ini;
  if (ini.open(file.widePath.c_str(), false) != 0) {
    state.SkipWithError("cannot open the file");
    return;
  }
  std::wstring value;
  const auto reads = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      ini.readString(L"LED", LED_KEYS[i], value);
      benchmark::DoNotOptimize(value);
    }
  };
  qzbench::PairedSamples samples;
  int pair = 0;
  for (auto _ : state) {
    // The file's time moves outside the timed part, just before each arm.
    const bool fifteenFirst = pair++ % 2 == 1;
    double one = 0;
    double fifteen = 0;
    for (int arm = 0; arm < 2; ++arm) {
      const size_t count = (arm == 0) == fifteenFirst ? LED_KEY_COUNT : 1;
      file.lookNew(kind);
      (count == 1 ? one : fifteen) = qzbench::PairedSamples::seconds([&] { reads(count); });
    }
    samples.add(fifteen, one);
    state.SetIterationTime(fifteen);
  }
  if (value != L"0x0006") {
    state.SkipWithError("the LED keys do not read back");
    return;
  }
  samples.report(state, "reads15", "read1");
}
void BM_15ReadsVs1Read_Settled(benchmark::State& state) { readLedKeys(state, Path::Settled); }
void BM_15ReadsVs1Read_Fresh(benchmark::State& state) { readLedKeys(state, Path::Fresh); }
BENCHMARK(BM_15ReadsVs1Read_Settled)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_15ReadsVs1Read_Fresh)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void writeLedKeys(benchmark::State& state) {
  LargeFile& file = largeFile();
  IniHelper_Win ini;
  if (ini.open(file.widePath.c_str(), false) != 0) {
    state.SkipWithError("cannot open the file");
    return;
  }
  unsigned n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    file.lookNew(Path::Settled);
    state.ResumeTiming();
    for (const wchar_t* key : LED_KEYS) {
      wchar_t value[16];
      std::swprintf(value, 16, L"0x%04X", ++n & 0xFFFF);
      ini.writeString(L"LED", key, value);
    }
  }
}
BENCHMARK(writeLedKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  std::printf(
      "A 50 MB qz6295.cfg, the [LED] section last. Each pair: the file's modification time moves\n"
      "(as a new process finds it), then 1 profile read of an LED key; it moves again, then the\n"
      "15 reads of -ledapp; the order alternates. ratio_median = median of (15 reads / 1 read).\n"
      "  _Settled: the file's time is years ago;  _Fresh: the time is 1 s before the reads.\n"
      "  writeLedKeys: -ledexp's 15 writes of the same file.\n\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
