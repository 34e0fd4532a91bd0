// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a helper program as a real second process with pipes to its stdin
// and stdout, for the tests that need two programs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// Spawns a program with pipes on its stdin and stdout and lets a test talk with it line by line.
// The constructor starts the child and keeps the parent's two pipe ends; readLine and wait then
// poll against a deadline, so a silent child cannot hang a test. A child that wait has not
// collected is killed and reaped by the destructor.
extern char** environ;

namespace corvan::platform::test {

inline std::string peerProgram(const char* name) { return std::string(CORVAN_BIN_DIR) + "/" + name; }

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    // Close-on-exec keeps these four descriptors out of the child, which gets only the copies made
    // by dup2 on 0 and 1. A leaked write end would hold off end of file.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> args;
    // The pointers refer to the caller's strings. argv must not be empty: its first entry is the
    // path that is run, with no PATH search.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~ChildProcess() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    // Once wait has reaped the child, its pid may belong to another process and must not be
    // signalled.
    if (m_pid > 0 && !m_reaped) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return m_pid > 0; }
  int pid() const { return m_pid; }

  // One line of the child's output without its line end; empty on time-out/EOF.
  std::string readLine(int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Buffered text comes first, since one read may bring several lines.
      auto nl = m_buffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      pollfd p{m_out, POLLIN, 0};
      // A negative time would make poll wait forever, so it becomes 0; readLine(0) thus still
      // takes what is already there.
      if (::poll(&p, 1, left < 0 ? 0 : static_cast<int>(left)) <= 0) {
        if (left <= 0) return {};
        continue;
      }
      char buf[512];
      ssize_t n = ::read(m_out, buf, sizeof buf);
      if (n <= 0) return {};
      m_buffer.append(buf, static_cast<std::size_t>(n));
    }
  }

  void writeLine(const std::string& line) {
    std::string s = line + "\n";
    (void)!::write(m_in, s.data(), s.size());
  }

  // The exit status (WEXITSTATUS, or 128+signal), -1 when it has not ended in time.
  int wait(int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int status = 0;
      pid_t r = ::waitpid(m_pid, &status, WNOHANG);
      if (r == m_pid) {
        m_reaped = true;
        // Death by SIGKILL gives 128 + 9 = 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      ::usleep(2000);
    }
  }

  bool running() {
    int status = 0;
    return ::waitpid(m_pid, &status, WNOHANG) == 0;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  bool m_reaped = false;
  std::string m_buffer;
};

}  // namespace corvan::platform::test
