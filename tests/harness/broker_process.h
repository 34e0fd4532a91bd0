// SPDX-License-Identifier: GPL-3.0-or-later
// A real mosquitto of the test's (or bench's) own: its configuration in a
// temporary folder, listening on a free loopback port only, ended by its pid
// when the object goes. Nothing of it outlives the object.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "child_program.h"

namespace corvan::harness {

// Debian installs the broker in /usr/sbin, often not in a user's PATH.
inline std::string mosquittoProgram() {
  for (const char* p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

class BrokerProcess {
 public:
  // Starts the broker, `moreConfig` added to its configuration (lines of
  // mosquitto.conf). A port taken meanwhile by someone else is tried again
  // with another. ok() says whether it listens.
  explicit BrokerProcess(const std::string& moreConfig = {}) {
    const std::string program = mosquittoProgram();
    if (program.empty()) return;
    std::string t = "/tmp/cvbroker-XXXXXX";
    if (!::mkdtemp(t.data())) return;
    m_dir = t;
    for (int attempt = 0; attempt < 5 && !ok(); ++attempt) {
      m_port = freeLoopbackPort();
      std::ofstream(m_dir / "mosquitto.conf") << "listener " << m_port << " 127.0.0.1\n"
                                              << "allow_anonymous true\npersistence false\n"
                                              << "log_dest file " << (m_dir / "broker.log").string() << "\n"
                                              << moreConfig;
      m_pid = ::fork();
      if (m_pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        const std::string conf = (m_dir / "mosquitto.conf").string();
        ::execl(program.c_str(), program.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (!waitListening()) stop();
    }
  }
  BrokerProcess(const BrokerProcess&) = delete;
  BrokerProcess& operator=(const BrokerProcess&) = delete;
  ~BrokerProcess() {
    stop();
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

  bool ok() const { return m_pid > 0 && m_listening; }
  int port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(m_port); }
  const std::filesystem::path& folder() const { return m_dir; }

  // SIGTERM, then SIGKILL after two seconds; reaps it.
  void stop() {
    m_listening = false;
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40; ++i) {
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  // Up to five seconds for the port to take a connection; false at once
  // when the broker ended (the port was taken, the configuration refused).
  bool waitListening() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
      }
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(m_port));
      const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (up) return m_listening = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::filesystem::path m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
  bool m_listening = false;
};

}  // namespace corvan::harness
