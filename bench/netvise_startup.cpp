// Time from a program's start to its first window on the screen, for two whole
// programs the build makes: Netvise (its own start-up, with one virtual
// controller, config.ini and pictures as a user has them) and a bare Qt
// Widgets program that shows one empty dialog. Each is started as a child
// process and timed from the spawn to the bytes it writes when its first
// window's first paint begins and when that paint is done (the window and
// its children drawn and on the screen, the program free again), so both
// times cover process start, loading, Qt's start-up and everything up to the
// first paint. The two run in pairs, the order alternating; the figures are
// the medians of the pairs' ratios, to the paint's end (ratio_*) and to its
// start (start_ratio_*).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PairedSamples.h"
#include "TempSimRoot.h"

extern char** environ;

namespace {

struct PaintTimes {
  double start = 0; // seconds from the spawn to the first paint's start
  double end = 0;   // ... and to its end
};

// Starts program and times its first paint.
PaintTimes timeChild(const char* program, benchmark::State& state) {
  int fds[2];
  if (::pipe(fds) != 0) {
    state.SkipWithError("pipe");
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Qt's start-up notes (no runtime folder, and the like) would bury the figures.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* args[] = {const_cast<char*>(program), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  const auto timeByte = [&](char expected) {
    char byte = 0;
    const bool read = spawned == 0 && ::read(fds[0], &byte, 1) == 1 && byte == expected;
    return std::pair(read, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  };
  const auto [begun, toStart] = timeByte('s');
  const auto [done, toEnd] = timeByte('e');
  const bool painted = begun && done;
  // Whatever else the child writes is read too, so that it never meets a closed pipe.
  char rest[4096];
  while (::read(fds[0], rest, sizeof rest) > 0) {
  }
  ::close(fds[0]);
  int status = 0;
  if (spawned == 0) {
    ::waitpid(child, &status, 0);
  }
  if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError((std::string(program) + " showed no window or failed").c_str());
  }
  return {toStart, toEnd};
}

void BM_NetviseOverBareDialog(benchmark::State& state) {
  // One pair of runs gives both figures: to the paint's end and to its start.
  qzbench::PairedSamples toEnd;
  qzbench::PairedSamples toStart;
  bool netviseFirst = true;
  for (auto _ : state) {
    PaintTimes netvise;
    PaintTimes bare;
    if (netviseFirst) {
      netvise = timeChild(QZ_NETVISE_WATCHED, state);
      bare = timeChild(QZ_BARE_DIALOG, state);
    } else {
      bare = timeChild(QZ_BARE_DIALOG, state);
      netvise = timeChild(QZ_NETVISE_WATCHED, state);
    }
    netviseFirst = !netviseFirst;
    toEnd.add(netvise.end, bare.end);
    toStart.add(netvise.start, bare.start);
    state.SetIterationTime(netvise.end);
  }
  toEnd.report(state, "netvise", "bare_dialog");
  toStart.report(state, "start_netvise", "start_bare_dialog", "start_");
}
BENCHMARK(BM_NetviseOverBareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::printf(
      "Pairs of whole processes, each timed from its spawn to the end of its first window's first\n"
      "paint (the window and its children drawn and shown, the program free again) and to that\n"
      "paint's start; the order alternates. ratio_median = median of (netvise / bare_dialog) to\n"
      "the paint's end, start_ratio_median the same to its start:\n"
      "  netvise:     %s (Netvise's own start-up; one virtual controller, config.ini, res/)\n"
      "  bare_dialog: %s (a Qt Widgets program with one empty dialog)\n\n",
      QZ_NETVISE_WATCHED, QZ_BARE_DIALOG);
  // One factory-fresh controller in a private state root; pictures from bin/res.
  qztest::TempSimRoot root;
  std::string out;
  if (qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true) != 0) {
    return 1;
  }
  if (::chdir(QZ_BIN_DIR) != 0) {
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
