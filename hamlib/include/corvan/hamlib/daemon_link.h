// SPDX-License-Identifier: GPL-3.0-or-later
// One TCP connection to a rotor or radio daemon, made when first needed and
// made again after the daemon went away. Each command is one line out and
// a known number of lines back; every wait is bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::hamlib {

struct LinkOptions {
  std::string host = "localhost";
  std::uint16_t port = 0;
  int connectTimeoutMs = 400;
  int replyTimeoutMs = 800;
  // After a failed connect, calls answer Down at once for this long instead
  // of waiting on a daemon that is not there.
  int retryMs = 1000;
};

struct Answer {
  enum class Status { Ok, Down, Refused, Garbled } status = Status::Down;
  int report = 0;                  // the n of "RPRT n" (Refused: non-zero)
  std::vector<std::string> lines;  // the value lines of a query
};

class DaemonLink {
 public:
  explicit DaemonLink(LinkOptions options = {});
  ~DaemonLink();
  DaemonLink(const DaemonLink&) = delete;
  DaemonLink& operator=(const DaemonLink&) = delete;

  // A set command: the answer is one "RPRT n" line (0: Ok).
  Answer set(std::string_view command);
  // A query: valueLines lines, or one "RPRT -n" line in their place.
  Answer query(std::string_view command, int valueLines);

  // Connects now unless connected (within the retry pause: false at once).
  bool ensureConnected();
  void disconnect();
  // Commands sent (as set commands) on every new connection before anything
  // else: what a restarted daemon must be told again (the radio's split,
  // VFO and modes). A refusal of one of them does not stop the others.
  void setGreeting(std::vector<std::string> commands) { m_greeting = std::move(commands); }
  // Sends the greeting on the open connection now; the first refusal's answer, else Ok.
  Answer greet();
  // The answer of the greeting on the last new connection.
  const Answer& greeted() const { return m_greeted; }

  // "host:port" of the daemon.
  std::string address() const;
  // Why the last command or connect failed ("Connection refused", "no
  // answer within 800 ms"); empty after a success.
  const std::string& failure() const { return m_failure; }

  // Takes over a connected stream socket in place of the daemon's (tests
  // and fuzzers speak for a daemon through a socket pair).
  void adopt(int fd);
  bool connected() const { return m_fd >= 0; }
  const LinkOptions& options() const { return m_options; }

 private:
  Answer exchange(std::string_view command, int valueLines);
  Answer attempt(std::string_view command, int valueLines, bool& lost);
  bool readLine(std::string& line, std::chrono::steady_clock::time_point deadline);
  bool connectNow();

  LinkOptions m_options;
  int m_fd = -1;
  std::string m_buffer;  // bytes read beyond the last line
  bool m_peerClosed = false;
  std::chrono::steady_clock::time_point m_nextTry{};
  std::vector<std::string> m_greeting;
  std::string m_failure;
  Answer m_greeted;
};

}  // namespace corvan::hamlib
