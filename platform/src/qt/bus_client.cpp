// SPDX-License-Identifier: GPL-3.0-or-later
// The bus's client side: SendMessage and PostMessage. Each call opens its own
// connection to the endpoint: one frame out, for a send one reply back. While
// a send waits it serves the messages sent to this thread's own endpoints, so
// two programs sending to each other cannot deadlock. The caller checks the
// listener's uid as the listener checks the caller's.
#include "bus_endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "../bus_wire.h"
#include "../unix_socket.h"
#include "bus_registry.h"

namespace corvan::platform {
using namespace detail;

namespace {

constexpr int kPostTimeoutMs = 2000;

std::atomic<std::uint32_t> g_nextSeq{1};

// Waits until fd shows one of events (returning its revents), or the deadline
// passes (returning 0), serving messages sent to this thread's endpoints in
// the meantime. fd -1 just serves until the deadline.
short waitServing(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    auto own = ownEndpoints();
    std::vector<pollfd> fds;
    struct Slot {
      std::shared_ptr<BusEndpoint::Impl> endpoint;
      std::shared_ptr<Connection> connection;  // null for the listener
    };
    std::vector<Slot> ready;
    if (fd >= 0) fds.push_back({fd, events, 0});
    for (auto& e : own) {
      fds.push_back({e->listenFd, POLLIN, 0});
      ready.push_back({e, nullptr});
      for (auto& c : e->connections) {
        fds.push_back({c->fd, POLLIN, 0});
        ready.push_back({e, c});
      }
    }
    int timeout = msLeft(deadline);
    int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0 && errno != EINTR) return 0;
    if (n <= 0) {
      if (msLeft(deadline) == 0) return 0;
      continue;
    }
    std::size_t first = fd >= 0 ? 1 : 0;
    for (std::size_t i = first; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Slot& s = ready[i - first];
      if (s.connection) {
        s.endpoint->readConnection(s.connection);
      } else {
        s.endpoint->acceptAll();
      }
    }
    if (fd >= 0 && fds[0].revents) return fds[0].revents;
  }
}

bool sendAll(int fd, const std::vector<std::uint8_t>& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    short r = waitServing(fd, POLLOUT, deadline);
    if (r == 0 || (r & (POLLERR | POLLHUP))) return false;
  }
  return true;
}

// Connects to an endpoint, waiting (and serving) while its backlog is full.
int connectServing(const std::string& path, Clock::time_point deadline) {
  if (!inRuntimeDir(path)) return -1;
  for (;;) {
    bool dead = false;
    int fd = connectUnix(path, &dead);
    if (fd >= 0) return fd;
    if (errno != EAGAIN) {
      if (dead) ::unlink(path.c_str());
      return -1;
    }
    if (msLeft(deadline) == 0) return -1;
    waitServing(-1, 0, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
  }
}

}  // namespace

std::int32_t sendMessage(const WindowRef& to, const BusMessage& message, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  int fd = connectServing(to.socketPath, deadline);
  if (fd < 0) return 0;
  Frame f;
  f.type = FrameType::Send;
  f.seq = g_nextSeq.fetch_add(1);
  f.message = message;
  std::int32_t result = 0;
  if (sendAll(fd, encodeFrame(f), deadline)) {
    std::vector<std::uint8_t> in;
    for (bool done = false; !done;) {
      short r = waitServing(fd, POLLIN, deadline);
      if (r == 0) break;
      std::uint8_t buf[64];
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) break;
      in.insert(in.end(), buf, buf + n);
      Frame reply;
      TakeResult t = takeFrame(in, reply);
      if (t == TakeResult::NeedMore) continue;
      if (t == TakeResult::Frame && reply.type == FrameType::Reply && reply.seq == f.seq) {
        result = reply.result;
      }
      done = true;
    }
  }
  ::close(fd);
  return result;
}

bool postMessage(const WindowRef& to, const BusMessage& message) {
  auto deadline = Clock::now() + std::chrono::milliseconds(kPostTimeoutMs);
  int fd = connectServing(to.socketPath, deadline);
  if (fd < 0) return false;
  Frame f;
  f.type = FrameType::Post;
  f.seq = g_nextSeq.fetch_add(1);
  f.message = message;
  bool ok = message.payload.size() <= kMaxPayload && sendAll(fd, encodeFrame(f), deadline);
  ::close(fd);
  return ok;
}

}  // namespace corvan::platform
