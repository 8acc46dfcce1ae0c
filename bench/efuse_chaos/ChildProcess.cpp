/*
 * Runs one child program and collects its combined output: stdin reads /dev/null, stdout and
 * stderr share a temporary file, and the parent either sleeps until a kill time or polls every
 * millisecond until exit or the limit. exitCode is set only for a normal exit, killed marks a kill
 * that beat the exit, hung a kill at the limit.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// The parent's environment, passed whole to each child.
extern char** environ;

namespace qzbench {

ChildResult runChild(const std::vector<std::string>& args, std::chrono::microseconds killAfter,
                     std::chrono::seconds limit) {
  ChildResult result;
  // The output goes to a file, so a child that writes much never blocks on a
  // pipe nobody reads while it waits for its kill.
  char outputPath[] = "/tmp/qz-chaos-output-XXXXXX";
  const int out = ::mkstemp(outputPath);
  if (out < 0) {
    result.output = "cannot create an output file";
    return result;
  }
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    // The pointers borrow the buffers of args, which stay alive through the spawn.
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // posix_spawn takes argv[0] as a path and does not search PATH.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(out);
  if (spawned != 0) {
    ::unlink(outputPath);
    result.output = "cannot start " + args[0];
    return result;
  }
  int status = 0;
  bool done = false;
  if (killAfter.count() >= 0) {
    std::this_thread::sleep_until(start + killAfter);
    // The child may have finished during the sleep; otherwise it is killed and the loop below
    // reaps it.
    done = ::waitpid(child, &status, WNOHANG) == child;
    if (!done) {
      ::kill(child, SIGKILL);
      result.killed = true;
    }
  }
  while (!done) {
    const pid_t waited = ::waitpid(child, &status, WNOHANG);
    if (waited == child) {
      break;
    }
    if (std::chrono::steady_clock::now() - start > limit) {
      ::kill(child, SIGKILL);
      result.hung = true;
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
    // A child can exit between the WNOHANG check and the signal, so a normal exit clears killed.
    result.killed = false;  // it ended before the signal landed
  }
  std::ifstream file(outputPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  result.output = text.str();
  ::unlink(outputPath);
  return result;
}

} // namespace qzbench
