// Preloaded into a program that the loopback bench times: adds up the time the
// program spends in its sleeps (every Sleep, and the polls that wait out a
// link delay) and writes it, in nanoseconds, to the file named by
// QZ_SLEEP_TALLY_FILE when the program ends. The bench shows it beside its
// figures, to tell the run's waiting from its work; a run that retries sleeps
// more, so it is no measure to set a run against.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int64_t> g_sleptNs{0};

int64_t nowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

template <typename Function, typename... Args>
int timed(const char* name, Args... args) {
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
  const int64_t start = nowNs();
  const int result = real(args...);
  g_sleptNs += nowNs() - start;
  return result;
}

struct Report {
  ~Report() {
    const char* path = std::getenv("QZ_SLEEP_TALLY_FILE");
    if (FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr) {
      std::fprintf(file, "%lld\n", static_cast<long long>(g_sleptNs.load()));
      std::fclose(file);
    }
  }
} g_report;

} // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  return timed<int (*)(const timespec*, timespec*)>("nanosleep", request, remaining);
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining) {
  return timed<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep", clock, flags, request,
                                                                    remaining);
}
