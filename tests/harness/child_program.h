// SPDX-License-Identifier: GPL-3.0-or-later
// A program the test starts, with its standard output in a pipe (its errors
// merged in or thrown away); ended with SIGTERM when the test lets go of it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvan::harness {

// A program of this build: in CORVAN_BIN_DIR when the test is told one,
// else in the build's own bin folder.
inline std::string builtProgram(const std::string& name) {
  const char* env = std::getenv("CORVAN_BIN_DIR");
  return std::string(env ? env : CORVAN_BIN_DIR) + "/" + name;
}

class ChildProgram {
 public:
  enum class Errors { Discard, Merge };

  // argv[0] is the program's path; env entries are "NAME=value".
  explicit ChildProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                        Errors errors = Errors::Discard) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(fds[1], 1);
      if (errors == Errors::Merge) {
        dup2(fds[1], 2);
      } else {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
      }
      close(fds[0]);
      close(fds[1]);
      for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    m_out = fds[0];
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram() {
    end();
    if (m_out >= 0) close(m_out);
  }

  // Reads output until done(all output so far) holds, the output ends or the
  // time is up; done's last answer.
  template <typename Done>
  bool readUntil(std::chrono::milliseconds limit, Done done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(m_text)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) return done(m_text);
      m_text.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The output that arrives until `until` appears in it (or the time is up).
  std::string readFor(std::chrono::milliseconds limit, const std::string& until = {}) {
    const std::size_t from = m_text.size();
    readUntil(limit, [&](const std::string& t) {
      return !until.empty() && t.find(until, from) != std::string::npos;
    });
    return m_text.substr(from);
  }
  const std::string& text() const { return m_text; }

  // SIGTERM, then the exit status (-1 when it had to be killed).
  int end() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return status;
      }
      usleep(50000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
  }
  // Waits for the program to end by itself; its exit status.
  int wait() {
    int status = -1;
    if (m_pid > 0) waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_text;
};

// A loopback TCP port that was free a moment ago, for a server a test starts.
inline int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace corvan::harness
