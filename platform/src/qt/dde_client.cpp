// SPDX-License-Identifier: GPL-3.0-or-later
// The data-exchange service's client side: one conversation with a service,
// its transactions answered synchronously (with a time-out) and its advises
// delivered through the event loop or waited for.
#include <corvan/platform/dde.h>

#include <QObject>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

#include "../unix_socket.h"
#include "dde_common.h"

namespace corvan::platform::dde {
using platform::detail::equalsNoCase;
using wire::Frame;
using wire::Type;
using namespace dde::internal;

// The conversation's state, held by a shared_ptr so that queued calls can hold a weak reference
// and find out that the client is gone. Bytes arrive through onReadable from the event loop, or
// through transact while it waits for a reply. Both pass them to sort, which queues advises for
// deliver or waitForAdvise. An fd of -1 means not connected.
struct Client::Impl : std::enable_shared_from_this<Client::Impl> {
  int fd = -1;
  std::vector<std::uint8_t> in;
  std::deque<Advise> advises;
  AdviseHandler adviseHandler;
  std::function<void()> disconnectHandler;
  QObject* context = nullptr;
  QSocketNotifier* notifier = nullptr;
  bool deliveryScheduled = false;

  void closeSocket(bool notify) {
    // Makes a second close do nothing, so the disconnect handler hears of each connection's end at
    // most once.
    if (fd < 0) return;
    if (notifier) {
      notifier->setEnabled(false);
      // The notifier may be the sender of the signal being handled, so it is switched off now and
      // deleted later.
      notifier->deleteLater();
      notifier = nullptr;
    }
    ::close(fd);
    fd = -1;
    in.clear();
    // Runs after the state is reset, so the handler already sees the client as disconnected.
    // Advises received earlier stay queued.
    if (notify && disconnectHandler) disconnectHandler();
  }

  // Reads what is there; false when the connection ended or broke.
  bool readAvailable() {
    return platform::detail::readReady(fd, in, 4 + wire::kMaxBody) && in.size() <= 4 + wire::kMaxBody;
  }

  // Sorts received frames: advises are queued, a reply is returned.
  // Returns false on a malformed frame or a terminate.
  bool sort(std::optional<Frame>* replyOut) {
    // Takes frames until an incomplete one is left in the buffer, so several that arrived together
    // are handled in one call. A reply that nobody waits for, or a second one in the same wait,
    // counts as a protocol error and returns false.
    for (;;) {
      Frame f;
      wire::Take t = wire::take(in, f);
      if (t == wire::Take::NeedMore) return true;
      if (t == wire::Take::Malformed || f.type == Type::Terminate) return false;
      if (f.type == Type::Advise) {
        advises.push_back(Advise{f.name, f.format, std::move(f.data)});
        scheduleDelivery();
      } else if (f.type == Type::Reply && replyOut && !*replyOut) {
        *replyOut = std::move(f);
      } else {
        return false;
      }
    }
  }

  void scheduleDelivery() {
    // Without a handler the advises stay in the queue, where waitForAdvise can take them or
    // setAdviseHandler can schedule them later.
    if (deliveryScheduled || !context || !adviseHandler) return;
    deliveryScheduled = true;
    std::weak_ptr<Impl> weak = weak_from_this();
    QMetaObject::invokeMethod(
        context,
        [weak] {
          if (auto self = weak.lock()) self->deliver();
        },
        Qt::QueuedConnection);
  }

  void deliver() {
    // Cleared before any handler runs, so an advise that arrives meanwhile, for instance in a
    // nested event loop, can schedule another delivery.
    deliveryScheduled = false;
    auto keep = shared_from_this();
    // The member handler is tested again each round: a handler that clears it stops the delivery
    // and leaves the rest queued. A copy is what runs, so replacing the member does not destroy
    // the function in progress.
    while (!advises.empty() && adviseHandler) {
      Advise a = std::move(advises.front());
      advises.pop_front();
      AdviseHandler run = adviseHandler;
      run(a.item, a.format, a.data);
    }
  }

  void onReadable() {
    if (fd < 0) return;
    bool alive = readAvailable();
    // sort comes first in the condition so that frames received just before the connection ended
    // are still processed.
    bool ok = sort(nullptr) && alive;
    if (!ok) closeSocket(true);
  }

  // Sends one frame and waits for its reply, with a single deadline covering both. Advises that
  // arrive in between are queued by sort and not lost. A negative time-out counts as 0, so nothing
  // is waited for.
  std::optional<Frame> transact(const Frame& f, int timeoutMs) {
    if (fd < 0) return std::nullopt;
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto bytes = wire::encode(f);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        closeSocket(true);
        return std::nullopt;
      }
      // The socket's send buffer is full; wait until it has room or the deadline passes.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, msLeft(deadline)) <= 0) return std::nullopt;
    }
    std::optional<Frame> reply;
    for (;;) {
      // Sorting comes before polling, as the buffer may already hold complete frames for which
      // poll would report nothing new.
      if (!sort(&reply)) {
        closeSocket(true);
        return std::nullopt;
      }
      if (reply) return reply;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, msLeft(deadline)) <= 0) return std::nullopt;
      if (!readAvailable() && in.empty()) {
        closeSocket(true);
        return std::nullopt;
      }
    }
  }
};

Client::Client() : m_impl(std::make_shared<Impl>()) {}

Client::~Client() {
  disconnect();
  // Deleted later because the client may be destroyed from a slot that runs on this context.
  if (m_impl->context) m_impl->context->deleteLater();
  m_impl->context = nullptr;
}

bool Client::connect(std::string_view service, std::string_view topic, int timeoutMs) {
  // An existing conversation is ended first, without calling the disconnect handler.
  disconnect();
  std::string path = servicePath(service);
  if (path.empty()) return false;
  int fd = detail::connectUnix(path, nullptr);
  if (fd < 0) return false;
  m_impl->fd = fd;
  Frame f = frameOf(Type::Connect);
  f.name = std::string(topic);
  auto reply = m_impl->transact(f, timeoutMs);
  if (!reply || !reply->ok) {
    m_impl->closeSocket(false);
    return false;
  }
  if (!m_impl->context) m_impl->context = new QObject;
  // Created only after the handshake, so that transact alone reads the socket until the service
  // has accepted the topic. The context outlives single connections and is reused; the notifier is
  // new for each.
  m_impl->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_impl->context);
  std::weak_ptr<Impl> weak = m_impl;
  QObject::connect(m_impl->notifier, &QSocketNotifier::activated, m_impl->context, [weak] {
    if (auto self = weak.lock()) self->onReadable();
  });
  return true;
}

bool Client::isConnected() const { return m_impl->fd >= 0; }

void Client::disconnect() {
  if (m_impl->fd < 0) return;
  auto bytes = wire::encode(frameOf(Type::Disconnect));
  ::send(m_impl->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // The handler reports ends that the caller did not ask for, so it is not called here.
  m_impl->closeSocket(false);
}

bool Client::adviseStart(std::string_view item, std::string_view format, int timeoutMs) {
  Frame f = frameOf(Type::AdviseStart);
  f.name = std::string(item);
  f.format = std::string(format);
  auto r = m_impl->transact(f, timeoutMs);
  return r && r->ok;
}

bool Client::adviseStop(std::string_view item, std::string_view format, int timeoutMs) {
  Frame f = frameOf(Type::AdviseStop);
  f.name = std::string(item);
  f.format = std::string(format);
  auto r = m_impl->transact(f, timeoutMs);
  return r && r->ok;
}

std::optional<std::vector<std::uint8_t>> Client::request(std::string_view item, std::string_view format,
                                                         int timeoutMs) {
  Frame f = frameOf(Type::Request);
  f.name = std::string(item);
  f.format = std::string(format);
  auto r = m_impl->transact(f, timeoutMs);
  // A reply with hasData and no bytes yields an empty vector, which is different from nullopt.
  if (!r || !r->ok || !r->hasData) return std::nullopt;
  return std::move(r->data);
}

bool Client::poke(std::string_view item, std::string_view format, const std::vector<std::uint8_t>& data,
                  int timeoutMs) {
  Frame f = frameOf(Type::Poke);
  f.name = std::string(item);
  f.format = std::string(format);
  f.data = data;
  auto r = m_impl->transact(f, timeoutMs);
  return r && r->ok;
}

void Client::setAdviseHandler(AdviseHandler handler) {
  m_impl->adviseHandler = std::move(handler);
  // Advises that came in before a handler was set are delivered through the event loop, not from
  // inside this call.
  if (!m_impl->advises.empty()) m_impl->scheduleDelivery();
}

void Client::setDisconnectHandler(std::function<void()> handler) {
  m_impl->disconnectHandler = std::move(handler);
}

std::optional<Client::Advise> Client::waitForAdvise(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    // The queue is looked at before the socket, so advises received before a disconnection can
    // still be fetched after it.
    if (!m_impl->advises.empty()) {
      Advise a = std::move(m_impl->advises.front());
      m_impl->advises.pop_front();
      return a;
    }
    if (m_impl->fd < 0) return std::nullopt;
    pollfd p{m_impl->fd, POLLIN, 0};
    int n = ::poll(&p, 1, msLeft(deadline));
    if (n <= 0) return std::nullopt;
    // Processes whatever arrived, which may be part of a frame or the end of the connection; the
    // loop then checks both the queue and fd again.
    m_impl->onReadable();
  }
}

}  // namespace corvan::platform::dde
