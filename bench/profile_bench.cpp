// Fuseforge's "-ledapp" reads the 15 LED keys of qz6295.cfg one profile read
// at a time; on a 50 MB file the 15 reads should cost little more than one,
// as each process parses the file once. Every iteration starts as a new
// process would: the file's modification time moves (to a time well past),
// so the first read parses it again. "-ledexp"'s 15 writes are measured too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "IniHelper_Win.h"
#include "TempDir.h"
#include "qz/win32.h"

namespace {

const wchar_t* const LED_KEYS[] = {L"S0-A00B", L"S0-A00C", L"S0-A00D", L"S0-A00E", L"S0-A00F",
                                   L"S3-A00B", L"S3-A00C", L"S3-A00D", L"S3-A00E", L"S3-A00F",
                                   L"S5-A00B", L"S5-A00C", L"S5-A00D", L"S5-A00E", L"S5-A00F"};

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
  // What a new process finds: a file it has not parsed yet, written a while ago.
  void lookNew() {
    const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000 + ++age, 0}};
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

void readLedKeys(benchmark::State& state) {
  LargeFile& file = largeFile();
  const auto count = static_cast<size_t>(state.range(0));
  IniHelper_Win ini;
  if (ini.open(file.widePath.c_str(), false) != 0) {
    state.SkipWithError("cannot open the file");
    return;
  }
  std::wstring value;
  for (auto _ : state) {
    state.PauseTiming();
    file.lookNew();
    state.ResumeTiming();
    for (size_t i = 0; i < count; ++i) {
      ini.readString(L"LED", LED_KEYS[i], value);
      benchmark::DoNotOptimize(value);
    }
  }
  if (value != L"0x0006") {
    state.SkipWithError("the LED keys do not read back");
  }
}
BENCHMARK(readLedKeys)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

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
    file.lookNew();
    state.ResumeTiming();
    for (const wchar_t* key : LED_KEYS) {
      wchar_t value[16];
      std::swprintf(value, 16, L"0x%04X", ++n & 0xFFFF);
      ini.writeString(L"LED", key, value);
    }
  }
}
BENCHMARK(writeLedKeys)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
