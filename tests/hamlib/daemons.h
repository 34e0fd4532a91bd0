// SPDX-License-Identifier: GPL-3.0-or-later
// The rotor and radio daemons' dummy devices ("-m 1") on loopback, on ports
// chosen free at run time, for tests. Each daemon is stopped by its pid.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

extern "C" char** environ;

namespace corvan::hamlib::test {

// A port that nothing listens on now (the kernel's choice for port 0).
inline std::uint16_t freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

inline bool acceptsConnections(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// One daemon ("rotctld" or "rigctld") with its dummy device.
class Daemon {
 public:
  explicit Daemon(std::string program) : m_program(std::move(program)) {}
  ~Daemon() { stop(); }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // Starts it on port (0: a free one) and waits until it accepts
  // connections; false when it did not come up within ten seconds.
  bool start(std::uint16_t port = 0) {
    stop();
    for (int tries = 0; tries < 5; ++tries) {
      m_port = port ? port : freeLoopbackPort();
      const std::string portText = std::to_string(m_port);
      const char* argv[] = {m_program.c_str(), "-m", "1", "-T", "127.0.0.1", "-t", portText.c_str(), nullptr};
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      if (::posix_spawnp(&m_pid, m_program.c_str(), &fa, nullptr, const_cast<char**>(argv), environ) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        m_pid = -1;
        return false;
      }
      posix_spawn_file_actions_destroy(&fa);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // it could not bind: another port
          m_pid = -1;
          break;
        }
        if (acceptsConnections(m_port)) {
          // Another test's daemon may have taken the port in between: ours
          // would then have failed to bind and ended by now.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
          m_pid = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      stop();
      if (port) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // SIGTERM to its pid, and waits for it.
  void stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  std::uint16_t port() const { return m_port; }
  bool running() const { return m_pid > 0; }

 private:
  std::string m_program;
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
};

}  // namespace corvan::hamlib::test
