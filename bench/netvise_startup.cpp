// Time from a program's start to its first window on the screen: Netvise with
// one (virtual) controller beside a bare Qt program that shows one empty dialog.
// Each iteration starts this binary anew as a child in one of two roles and
// waits until the child reports its first painted window, so both times cover
// process start, Qt's start-up and everything up to the first paint.
#include "CDialogDeviceList.h"
#include "CQZWinDialogApp.h"
#include "TempSimRoot.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string g_self;

// Writes one byte to standard output at the first paint of the watched window,
// then closes it.
class FirstPaint : public QObject {
public:
  explicit FirstPaint(QDialog* window) : m_window(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
      m_seen = true;
      const char byte = 'x';
      (void)!::write(STDOUT_FILENO, &byte, 1);
      QTimer::singleShot(0, m_window, [window = m_window]() { window->close(); });
    }
    return false;
  }

private:
  QDialog* m_window;
  bool m_seen = false;
};

// Netvise's own start-up, watched from its first main window on.
int runNetvise(int argc, char** argv) {
  return CQZWinDialogApp::Run(argc, argv, [](CDialogDeviceList& list) {
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list,
                     [](QDialog* window) { new FirstPaint(window); });
  });
}

int runBareDialog(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.resize(400, 300);
  FirstPaint watch(&dialog);
  return dialog.exec() == QDialog::Rejected ? 0 : 1;
}

// Starts this binary in a role and returns the seconds until its first paint.
double timeChild(const char* role, benchmark::State& state) {
  int fds[2];
  if (::pipe(fds) != 0) {
    state.SkipWithError("pipe");
    return 0;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char* args[] = {g_self.data(), const_cast<char*>(role), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, g_self.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  char byte = 0;
  const bool painted = spawned == 0 && ::read(fds[0], &byte, 1) == 1;
  const auto end = std::chrono::steady_clock::now();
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
    state.SkipWithError("the child showed no window or failed");
  }
  return std::chrono::duration<double>(end - start).count();
}

void BM_NetviseFirstWindow(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(timeChild("--netvise", state));
  }
}
BENCHMARK(BM_NetviseFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareQtDialog(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(timeChild("--bare-dialog", state));
  }
}
BENCHMARK(BM_BareQtDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The two in turn, so that a machine whose speed drifts during the run moves
// both sides of each pair alike: the median of the pairs' ratios.
void BM_NetviseOverBareDialog(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    const double bare = timeChild("--bare-dialog", state);
    const double netvise = timeChild("--netvise", state);
    state.SetIterationTime(netvise);
    ratios.push_back(netvise / bare);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_NetviseOverBareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::absolute(argv[0]).string();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc > 1 && std::strcmp(argv[1], "--netvise") == 0) {
    return runNetvise(argc, argv);
  }
  if (argc > 1 && std::strcmp(argv[1], "--bare-dialog") == 0) {
    return runBareDialog(argc, argv);
  }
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
