// SPDX-License-Identifier: GPL-3.0-or-later
// The bus's server side: an endpoint registers, accepts its callers' connections
// (each caller's uid checked with SO_PEERCRED), runs their sent messages at
// once and answers each, and queues posted ones for the event loop.
#include "bus_endpoint.h"

#include <QCoreApplication>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "../bus_wire.h"
#include "../unix_socket.h"
#include "bus_registry.h"

namespace corvan::platform {
using namespace detail;

namespace {

constexpr std::size_t kMaxConnections = 64;  // per endpoint; more are turned away

std::mutex g_endpointsMutex;
std::vector<std::weak_ptr<BusEndpoint::Impl>> g_endpoints;

}  // namespace

namespace detail {

std::vector<std::shared_ptr<BusEndpoint::Impl>> ownEndpoints() {
  std::vector<std::shared_ptr<BusEndpoint::Impl>> out;
  std::lock_guard<std::mutex> g(g_endpointsMutex);
  auto me = std::this_thread::get_id();
  for (auto it = g_endpoints.begin(); it != g_endpoints.end();) {
    if (auto e = it->lock()) {
      if (e->thread == me && e->registered) out.push_back(std::move(e));
      ++it;
    } else {
      it = g_endpoints.erase(it);
    }
  }
  return out;
}

}  // namespace detail

bool BusEndpoint::Impl::open() {
  base = newEndpointBase();
  if (base.empty()) return false;
  listenFd = listenUnix(socketPath());
  if (listenFd < 0) return false;
  if (!writeIdFile(idPath(), windowClass, title)) {
    ::close(listenFd);
    listenFd = -1;
    ::unlink(socketPath().c_str());
    return false;
  }
  context = new QObject;
  listenNotifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, context);
  std::weak_ptr<Impl> weak = weak_from_this();
  QObject::connect(listenNotifier, &QSocketNotifier::activated, context, [weak] {
    if (auto self = weak.lock()) self->acceptAll();
  });
  registered = true;
  return true;
}

void BusEndpoint::Impl::close() {
  if (!registered) return;
  registered = false;
  ::unlink(idPath().c_str());
  ::unlink(socketPath().c_str());
  for (auto& c : connections) {
    if (c->notifier) c->notifier->setEnabled(false);
    ::close(c->fd);
    c->fd = -1;
  }
  connections.clear();
  if (listenNotifier) listenNotifier->setEnabled(false);
  ::close(listenFd);
  listenFd = -1;
  posted.clear();
  // The notifiers may be the senders of the signal now being handled.
  if (context) context->deleteLater();
  context = nullptr;
  listenNotifier = nullptr;
}

namespace {
// A caller that hung up without sending a byte: findWindow's probe of whether
// anybody listens here. It needs no slot.
bool hungUpSilently(int fd) {
  std::uint8_t b;
  return ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
}  // namespace

void BusEndpoint::Impl::serveWaitingConnections() {
  std::vector<pollfd> fds;
  for (const auto& c : connections) fds.push_back({c->fd, POLLIN, 0});
  if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
  // readConnection changes the list: work on a copy of the ready ones.
  std::vector<std::shared_ptr<Connection>> ready;
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents) ready.push_back(connections[i]);
  for (const auto& c : ready) {
    if (!registered) return;
    readConnection(c);
  }
}

void BusEndpoint::Impl::acceptAll() {
  if (!registered) return;
  auto keep = shared_from_this();  // a handler run below may destroy the endpoint
  for (;;) {
    if (!registered) return;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!peerIsSameUser(fd) || hungUpSilently(fd)) {
      ::close(fd);
      continue;
    }
    // Full: the slots of callers that are done (or whose message waits) are
    // freed first, so a busy moment does not turn a real sender away.
    if (connections.size() >= kMaxConnections) serveWaitingConnections();
    if (!registered || connections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
    std::weak_ptr<Impl> weak = weak_from_this();
    std::weak_ptr<Connection> wc = c;
    QObject::connect(c->notifier, &QSocketNotifier::activated, context, [weak, wc] {
      auto self = weak.lock();
      auto conn = wc.lock();
      if (self && conn) self->readConnection(conn);
    });
    connections.push_back(std::move(c));
  }
}

void BusEndpoint::Impl::dropConnection(const std::shared_ptr<Connection>& c) {
  auto it = std::find(connections.begin(), connections.end(), c);
  if (it == connections.end()) return;
  connections.erase(it);
  if (c->notifier) {
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->notifier = nullptr;
  }
  ::close(c->fd);
  c->fd = -1;
}

void BusEndpoint::Impl::readConnection(const std::shared_ptr<Connection>& c) {
  if (!registered || c->fd < 0) return;
  auto keep = shared_from_this();  // the handler may destroy the endpoint
  const bool eof = !readReady(c->fd, c->in, 4 + kMaxFrameBody);  // too much: caught by takeFrame
  for (;;) {
    Frame f;
    TakeResult r = takeFrame(c->in, f);
    if (r == TakeResult::NeedMore) break;
    if (r == TakeResult::Malformed || f.type == FrameType::Reply) {
      dropConnection(c);
      return;
    }
    if (f.type == FrameType::Post) {
      posted.push_back(std::move(f.message));
      scheduleDrain();
      continue;
    }
    // A copy runs, so a handler that destroys its endpoint does not destroy
    // itself while running.
    Handler run = handler;
    std::int32_t result = run ? run(f.message) : 0;
    if (!registered || c->fd < 0) return;
    Frame reply;
    reply.type = FrameType::Reply;
    reply.seq = f.seq;
    reply.result = result;
    auto bytes = encodeFrame(reply);
    // A caller that does not read its replies loses its connection rather
    // than stalling this program.
    if (::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(bytes.size())) {
      dropConnection(c);
      return;
    }
  }
  if (eof) dropConnection(c);
}

void BusEndpoint::Impl::scheduleDrain() {
  if (drainScheduled || !context) return;
  drainScheduled = true;
  std::weak_ptr<Impl> weak = weak_from_this();
  QMetaObject::invokeMethod(
      context,
      [weak] {
        if (auto self = weak.lock()) self->drainOne();
      },
      Qt::QueuedConnection);
}

void BusEndpoint::Impl::drainOne() {
  drainScheduled = false;
  if (!registered || posted.empty()) return;
  auto keep = shared_from_this();
  BusMessage m = std::move(posted.front());
  posted.pop_front();
  // Reschedule first, so a handler that runs a nested loop still sees the rest.
  if (!posted.empty()) scheduleDrain();
  Handler run = handler;
  if (run) run(m);
}

// ---------------------------------------------------------------------------

BusEndpoint::BusEndpoint(std::string windowClass, std::string title, Handler handler)
    : m_impl(std::make_shared<Impl>()) {
  m_impl->windowClass = std::move(windowClass);
  m_impl->title = std::move(title);
  m_impl->handler = std::move(handler);
  if (m_impl->open()) {
    std::lock_guard<std::mutex> g(g_endpointsMutex);
    g_endpoints.push_back(m_impl);
  }
}

BusEndpoint::~BusEndpoint() {
  if (m_impl) {
    m_impl->close();
    m_impl->handler = nullptr;
  }
}

bool BusEndpoint::isRegistered() const { return m_impl && m_impl->registered; }
const std::string& BusEndpoint::windowClass() const { return m_impl->windowClass; }
const std::string& BusEndpoint::title() const { return m_impl->title; }

bool BusEndpoint::setTitle(std::string title) {
  m_impl->title = std::move(title);
  if (!m_impl->registered) return false;
  return writeIdFile(m_impl->idPath(), m_impl->windowClass, m_impl->title);
}

WindowRef BusEndpoint::ref() const {
  return WindowRef{m_impl->windowClass, m_impl->title,
                   m_impl->registered ? m_impl->socketPath() : std::string()};
}

}  // namespace corvan::platform
