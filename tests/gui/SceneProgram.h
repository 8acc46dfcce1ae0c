// netvise_scene (Netvise as its own main starts it, played into a scene by
// the steps on its command line), run as a shell runs a program, for the
// tests that end its session or test the controller beside it.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

// A step of the scene on one of the page's controls: "verb=id" or "verb=id:text".
inline std::string sceneStep(const char* verb, int id, const char* text = nullptr) {
  return std::string(verb) + "=" + std::to_string(id) + (text != nullptr ? std::string(":") + text : "");
}

// netvise_scene, started as a shell starts a program, its standard output read line by line.
class SceneProgram {
public:
  SceneProgram(const std::filesystem::path& folder, const std::vector<std::string>& steps) {
    int out[2] = {-1, -1};
    if (::pipe(out) != 0) {
      return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
      ::signal(SIGTERM, SIG_DFL);
      ::signal(SIGHUP, SIG_DFL);
      ::dup2(out[1], STDOUT_FILENO);
      if (::chdir(folder.c_str()) != 0) {
        ::_exit(126);
      }
      std::vector<char*> argv{const_cast<char*>("netvise_scene")};
      for (const std::string& s : steps) {
        argv.push_back(const_cast<char*>(s.c_str()));
      }
      argv.push_back(nullptr);
      ::execv("./netvise_scene", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    m_out = out[0];
  }
  ~SceneProgram() {
    if (m_pid > 0 && !m_ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) {
      ::close(m_out);
    }
  }

  // Reads until a line starting with `start` has come; false after a minute,
  // or when the program ended first.
  bool waitForLine(const std::string& start) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t seen = 0; std::chrono::steady_clock::now() < deadline; seen = m_said.size()) {
      takeLines();
      for (size_t i = seen; i < m_said.size(); ++i) {
        if (m_said[i].rfind(start, 0) == 0) {
          return true;
        }
      }
      if (!readSome(200)) {
        return false;
      }
    }
    return false;
  }

  // Sends the signal; the exit status once the program has ended (-1 when it
  // had not after 30 s) and how long that took.
  std::pair<int, std::chrono::steady_clock::duration> endWith(int signal) {
    const auto sent = std::chrono::steady_clock::now();
    ::kill(m_pid, signal);
    int status = -1;
    while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
      if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(30)) {
        return {-1, std::chrono::steady_clock::now() - sent};
      }
      ::usleep(10 * 1000);
    }
    m_ended = true;
    const auto took = std::chrono::steady_clock::now() - sent;
    while (readSome(0)) {
    }
    takeLines();
    return {status, took};
  }

  // The lines said from the given one on that start with `start`.
  std::string saidSince(size_t line, const std::string& start = "") const {
    std::string text;
    for (size_t i = line; i < m_said.size(); ++i) {
      if (m_said[i].rfind(start, 0) == 0) {
        text += m_said[i] + "\n";
      }
    }
    return text;
  }
  size_t linesSaid() const { return m_said.size(); }

private:
  void takeLines() {
    for (size_t end; (end = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, end + 1)) {
      m_said.push_back(m_pending.substr(0, end));
    }
  }
  bool readSome(int waitMs) {
    pollfd ready{m_out, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) {
      return waitMs > 0;
    }
    char buffer[512];
    const ssize_t n = ::read(m_out, buffer, sizeof(buffer));
    if (n <= 0) {
      return false;
    }
    m_pending.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  bool m_ended = false;
  std::string m_pending;
  std::vector<std::string> m_said;
};

} // namespace qztest
