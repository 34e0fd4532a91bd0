// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/hamlib/daemon_link.h>
#include <corvan/hamlib/protocol.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvan::hamlib {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::size_t kMaxLine = 256;  // a longer line is not an answer of ours

// A deadline that has passed gives 0, since poll takes a negative time-out as a wait without end.
int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// A non-blocking connect that gives up at the deadline; *why says why it failed.
int connectTo(const addrinfo* a, Clock::time_point deadline, std::string* why) {
  // The socket stays non-blocking after the connect, which is why attempt() and readLine() wait
  // with poll and handle EAGAIN.
  int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      *why = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    // A pending connect makes the socket writable when it ends, in success or in failure; SO_ERROR
    // then tells which of the two it was.
    pollfd p{fd, POLLOUT, 0};
    int r;
    // The time left is worked out again after each interrupting signal, so signals cannot stretch
    // the deadline.
    do r = ::poll(&p, 1, remainingMs(deadline));
    while (r < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    if (r <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      *why = r == 0 ? "no connection within the time-out" : std::strerror(err != 0 ? err : errno);
      ::close(fd);
      return -1;
    }
  }
  // Commands are short lines that each wait for an answer, so small segments must not be held back
  // to be joined with later ones.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}
}  // namespace

DaemonLink::DaemonLink(LinkOptions options) : m_options(std::move(options)) {}

DaemonLink::~DaemonLink() { disconnect(); }

// Can be called with nothing open. The buffer is emptied with the socket, as bytes left from the
// old connection would be taken for the answer to the first command on the next one.
void DaemonLink::disconnect() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_buffer.clear();
}

// Takes ownership of fd, which disconnect() later closes. No greeting is sent here, unlike in
// connectNow().
void DaemonLink::adopt(int fd) {
  disconnect();
  m_fd = fd;
}

// Connects without regard to the retry pause, which only ensureConnected() checks. The addresses
// tried share one deadline instead of getting one each. True means the socket is still open after
// the greeting, not that the daemon accepted each greeting command.
bool DaemonLink::connectNow() {
  disconnect();
  const auto deadline = Clock::now() + std::chrono::milliseconds(m_options.connectTimeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(m_options.port);
  std::string why = "no port";
  if (m_options.port != 0) {
    if (const int e = ::getaddrinfo(m_options.host.c_str(), service.c_str(), &hints, &list); e != 0) {
      why = ::gai_strerror(e);
    } else {
      for (const addrinfo* a = list; a && m_fd < 0 && Clock::now() < deadline; a = a->ai_next)
        m_fd = connectTo(a, deadline, &why);
      ::freeaddrinfo(list);
    }
  }
  if (m_fd < 0) {
    m_failure = why;
    // Until this time ensureConnected() fails at once, so callers do not pay the connect time-out
    // on every call while the daemon is away.
    m_nextTry = Clock::now() + std::chrono::milliseconds(m_options.retryMs);
    return false;
  }
  m_failure.clear();
  // attempt() may close the socket during the greeting, so m_fd has to be looked at again before
  // success is reported.
  m_greeted = greet();
  return m_fd >= 0;
}

// Sends the greeting in order and returns the first answer that is not Ok, or Ok if there is none.
// A refused command does not keep the later ones from being sent; a closed connection does.
Answer DaemonLink::greet() {
  Answer first;
  first.status = Answer::Status::Ok;
  if (m_fd < 0) return Answer{};
  for (const auto& command : m_greeting) {
    if (m_fd < 0) return Answer{};
    bool lost = false;
    // This calls attempt() and not exchange(), which could reconnect and so start another greeting
    // from within this one.
    const Answer a = attempt(command, 0, lost);
    if (a.status != Answer::Status::Ok && first.status == Answer::Status::Ok) first = a;
  }
  return first;
}

std::string DaemonLink::address() const {
  // A colon in the host means an IPv6 literal, bracketed so that its colons cannot be confused
  // with the one before the port.
  const bool v6 = m_options.host.find(':') != std::string::npos;
  return (v6 ? "[" + m_options.host + "]" : m_options.host) + ":" + std::to_string(m_options.port);
}

bool DaemonLink::ensureConnected() {
  if (m_fd >= 0) return true;
  if (Clock::now() < m_nextTry) return false;
  return connectNow();
}

// Cuts one line off the front of m_buffer and leaves the bytes after it for the next call. False
// covers a time-out, a line that is too long and a closed connection; only the last sets
// m_peerClosed.
bool DaemonLink::readLine(std::string& line, Clock::time_point deadline) {
  for (;;) {
    if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
      line.assign(m_buffer, 0, nl);
      m_buffer.erase(0, nl + 1);
      return line.size() <= kMaxLine;
    }
    // This bounds the buffer when a peer sends data without a newline.
    if (m_buffer.size() > kMaxLine) return false;
    pollfd p{m_fd, POLLIN, 0};
    int r = ::poll(&p, 1, remainingMs(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char chunk[512];
    ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      m_peerClosed = true;
      return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// One command on the open connection. lost: the connection failed before
// any byte of an answer came (the daemon may have gone and come back).
Answer DaemonLink::attempt(std::string_view command, int valueLines, bool& lost) {
  Answer out;
  lost = false;
  std::string line(command);
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::send(m_fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{m_fd, POLLOUT, 0};
      if (::poll(&p, 1, m_options.replyTimeoutMs) > 0) continue;
    }
    // Reached also when the socket stayed full for the whole reply time-out. It counts as lost, so
    // exchange() may try again on a new connection.
    if (n <= 0) {
      lost = true;
      m_failure = "the connection was lost";
      disconnect();
      return out;
    }
    done += static_cast<std::size_t>(n);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(m_options.replyTimeoutMs);
  std::string first;
  m_peerClosed = false;
  if (!readLine(first, deadline)) {
    // No answer at all. A closed connection may be a restarted daemon; a
    // daemon that hangs gets the retry pause, so that callers do not wait
    // on it again at every call.
    lost = m_peerClosed && m_buffer.empty();
    m_failure = m_peerClosed ? "the daemon closed the connection"
                             : "no answer within " + std::to_string(m_options.replyTimeoutMs) + " ms";
    disconnect();
    if (!lost) m_nextTry = Clock::now() + std::chrono::milliseconds(m_options.retryMs);
    return out;
  }
  if (auto report = parseReport(first)) {
    out.report = *report;
    // A set that gets "RPRT 0" is Ok, and "RPRT -1" is Refused for a set and a query alike. "RPRT
    // 0" to a query is Garbled, because values were due. A refusal leaves the connection open, as
    // the daemon is still in step.
    out.status = *report == 0 && valueLines == 0 ? Answer::Status::Ok
                 : *report != 0                  ? Answer::Status::Refused
                                                 : Answer::Status::Garbled;
    if (out.status == Answer::Status::Garbled) disconnect();
    m_failure = out.status == Answer::Status::Ok ? "" : out.status == Answer::Status::Refused
                                                           ? "the daemon answered " + first
                                                           : "an answer out of step";
    return out;
  }
  if (valueLines == 0) {
    out.status = Answer::Status::Garbled;
    m_failure = "an answer out of step";
    disconnect();  // out of step with the daemon: start afresh
    return out;
  }
  out.lines.push_back(std::move(first));
  while (static_cast<int>(out.lines.size()) < valueLines) {
    std::string more;
    if (!readLine(more, deadline)) {
      out.status = Answer::Status::Garbled;
      m_failure = "an answer out of step";
      // Values are handed over complete or not at all, so an Ok answer to a query holds exactly
      // valueLines lines.
      out.lines.clear();
      disconnect();
      return out;
    }
    out.lines.push_back(std::move(more));
  }
  out.status = Answer::Status::Ok;
  m_failure.clear();
  return out;
}

Answer DaemonLink::exchange(std::string_view command, int valueLines) {
  // Noted before ensureConnected(), which would make a new connection look like an old one. A new
  // connection that is lost gets no second try.
  const bool reused = m_fd >= 0;
  if (!ensureConnected()) return Answer{};
  bool lost = false;
  Answer out = attempt(command, valueLines, lost);
  // A connection that served before and now fails at once most likely met
  // a daemon that was restarted: one fresh connection, one more try.
  if (lost && reused && connectNow()) out = attempt(command, valueLines, lost);
  return out;
}

Answer DaemonLink::set(std::string_view command) { return exchange(command, 0); }

Answer DaemonLink::query(std::string_view command, int valueLines) {
  // At least one line is asked for, since 0 tells attempt() to expect a report only.
  return exchange(command, valueLines < 1 ? 1 : valueLines);
}

}  // namespace corvan::hamlib
