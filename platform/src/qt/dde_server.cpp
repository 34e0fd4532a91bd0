// SPDX-License-Identifier: GPL-3.0-or-later
// The data-exchange service's server side: a service listens on its socket in
// the runtime folder, holds one conversation per connected client (each
// client's uid checked), answers its transactions through the callback and
// sends advises to the conversations that asked for an item.
#include <corvan/platform/dde.h>

#include <QObject>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "../unix_socket.h"
#include "dde_common.h"

namespace corvan::platform::dde {
using platform::detail::equalsNoCase;
using wire::Frame;
using wire::Type;
using namespace dde::internal;

namespace {

// Connections that have not yet been confirmed count towards this limit too.
constexpr std::size_t kMaxConversations = 64;
constexpr std::size_t kMaxPending = 4u << 20;  // unsent bytes before a slow client is dropped

}  // namespace

// One client's connection. It starts unconfirmed with id 0 and gets its id and topic when the
// callback accepts the Connect. After drop its fd is -1, which code still holding the pointer must
// test, since a callback or a failed send can end the conversation at many points.
struct Conversation {
  std::uint32_t id = 0;
  int fd = -1;
  bool confirmed = false;
  std::string topic;
  std::vector<std::pair<std::string, std::string>> advises;  // (item, format)
  // Received bytes not yet forming a whole frame, and encoded bytes the socket has not yet taken.
  std::vector<std::uint8_t> in, out;
  QSocketNotifier* readNotifier = nullptr;
  QSocketNotifier* writeNotifier = nullptr;
};

// The server's working state. The notifiers call acceptAll, readFrom and flush; readFrom cuts the
// input into frames, handle turns each into a callback request, and the answers go through queue
// to flush. All endings of a conversation pass through drop. It is shared so that readFrom can
// keep it alive while a callback destroys the Server.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
  std::string service;
  Callback callback;
  std::string path;
  int listenFd = -1;
  QObject* context = nullptr;
  std::uint32_t nextId = 1;
  std::vector<std::shared_ptr<Conversation>> conversations;

  Result call(const Request& r) {
    Callback run = callback;  // the callback may destroy the server
    return run ? run(r) : Result{};
  }

  Request base(const Conversation& c, Transaction t) const {
    Request r;
    r.type = t;
    r.conversation = c.id;
    r.service = service;
    r.topic = c.topic;
    return r;
  }

  bool open() {
    path = servicePath(service);
    if (path.empty()) return false;
    bool dead = false;
    int probe = detail::connectUnix(path, &dead);
    if (probe >= 0) {
      ::close(probe);
      return false;  // another server offers this service
    }
    // The path may be taken over when its listener is dead, when no socket exists or when the
    // connection is refused. After any other error a live server might still be there, so
    // registration fails. This reads errno from the connection attempt and must come before other
    // system calls.
    if (!dead && errno != ENOENT && errno != ECONNREFUSED) return false;
    listenFd = detail::listenUnix(path);
    if (listenFd < 0) return false;
    context = new QObject;
    auto* n = new QSocketNotifier(listenFd, QSocketNotifier::Read, context);
    std::weak_ptr<Impl> weak = weak_from_this();
    QObject::connect(n, &QSocketNotifier::activated, context, [weak] {
      if (auto self = weak.lock()) self->acceptAll();
    });
    return true;
  }

  void close() {
    if (listenFd < 0) return;
    // drop erases from the member list, so the loop walks a copy.
    auto all = conversations;
    for (auto& c : all) drop(c, true, true);
    ::close(listenFd);
    listenFd = -1;
    ::unlink(path.c_str());
    if (context) context->deleteLater();
    context = nullptr;
  }

  void acceptAll() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      // The user is checked before a single byte is read from the connection.
      if (!detail::peerIsSameUser(fd) || conversations.size() >= kMaxConversations) {
        ::close(fd);
        continue;
      }
      auto c = std::make_shared<Conversation>();
      c->fd = fd;
      c->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
      c->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, context);
      // A socket is writable most of the time, so an enabled write notifier would fire without
      // pause. flush enables it while output is waiting.
      c->writeNotifier->setEnabled(false);
      // The slots hold weak references, so they keep neither the server nor the conversation
      // alive, and a late signal finds nothing to do.
      std::weak_ptr<Impl> weak = weak_from_this();
      std::weak_ptr<Conversation> wc = c;
      QObject::connect(c->readNotifier, &QSocketNotifier::activated, context, [weak, wc] {
        auto self = weak.lock();
        auto conv = wc.lock();
        if (self && conv) self->readFrom(conv);
      });
      QObject::connect(c->writeNotifier, &QSocketNotifier::activated, context, [weak, wc] {
        auto self = weak.lock();
        auto conv = wc.lock();
        if (self && conv) self->flush(conv);
      });
      conversations.push_back(std::move(c));
    }
  }

  // Ends a conversation; tells the callback when it had been confirmed and
  // the client when asked to.
  void drop(const std::shared_ptr<Conversation>& c, bool tellClient, bool tellCallback) {
    auto it = std::find(conversations.begin(), conversations.end(), c);
    // Being absent from the list means already dropped. This makes repeated calls harmless, for
    // example when the callback told of the Disconnect asks for the same conversation to be ended.
    if (it == conversations.end()) return;
    conversations.erase(it);
    if (tellClient) {
      // One attempt that does not wait; a client whose buffer is full learns of the end from the
      // closed socket.
      auto bytes = wire::encode(frameOf(Type::Terminate));
      ::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    for (QSocketNotifier* n : {c->readNotifier, c->writeNotifier}) {
      if (!n) continue;
      n->setEnabled(false);
      // drop can run inside a signal of one of these notifiers, so they must not be deleted at
      // once.
      n->deleteLater();
    }
    c->readNotifier = c->writeNotifier = nullptr;
    ::close(c->fd);
    c->fd = -1;
    // Comes last, when the conversation is off the list and its socket closed, so the callback
    // sees the final state. The id and topic are still set for the request.
    if (tellCallback && c->confirmed) call(base(*c, Transaction::Disconnect));
  }

  // Appends behind bytes still unsent, so frames keep their order. The flush may drop the
  // conversation, so callers that go on using it must check fd.
  void queue(const std::shared_ptr<Conversation>& c, const Frame& f) {
    auto bytes = wire::encode(f);
    c->out.insert(c->out.end(), bytes.begin(), bytes.end());
    flush(c);
  }

  // Sends as much as the socket takes and keeps the rest. If 6 of 10 bytes go out, the first 6 are
  // erased; when the next try gives EAGAIN, the write notifier is enabled and calls this again for
  // the other 4.
  void flush(const std::shared_ptr<Conversation>& c) {
    while (c->fd >= 0 && !c->out.empty()) {
      ssize_t n = ::send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c->out.erase(c->out.begin(), c->out.begin() + n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      drop(c, false, true);
      return;
    }
    if (c->fd < 0) return;
    // Tested after sending, so it counts just what the socket would not take. Exactly 4 MiB is
    // still tolerated.
    if (c->out.size() > kMaxPending) {
      drop(c, false, true);  // a client that does not read is not waited for
      return;
    }
    if (c->writeNotifier) c->writeNotifier->setEnabled(!c->out.empty());
  }

  void reply(const std::shared_ptr<Conversation>& c, bool ok,
             const std::optional<std::vector<std::uint8_t>>& data = std::nullopt) {
    Frame f = frameOf(Type::Reply);
    f.ok = ok;
    f.hasData = data.has_value();
    if (data) f.data = *data;
    queue(c, f);
  }

  void readFrom(const std::shared_ptr<Conversation>& c) {
    if (c->fd < 0) return;
    auto keep = shared_from_this();
    // The end of input is remembered, not acted on at once, so complete frames that arrived before
    // the client closed are still answered.
    const bool eof = !platform::detail::readReady(c->fd, c->in, 4 + wire::kMaxBody);
    for (;;) {
      Frame f;
      wire::Take t = wire::take(c->in, f);
      if (t == wire::Take::NeedMore) break;
      if (t == wire::Take::Malformed) {
        drop(c, false, true);
        return;
      }
      handle(c, f);
      // Handling the frame may have dropped the conversation, and its buffer must then not be
      // processed further.
      if (c->fd < 0) return;
    }
    if (eof) drop(c, false, true);
  }

  void handle(const std::shared_ptr<Conversation>& c, const Frame& f) {
    if (f.type == Type::Connect) {
      // A conversation has one topic for its whole life; a second Connect is refused but does not
      // end it.
      if (c->confirmed) {
        reply(c, false);
        return;
      }
      Request r = base(*c, Transaction::Connect);
      // No id has been assigned yet, so the callback is asked with 0 and with the topic from the
      // frame. Ids start at 1 and a refused client uses none up.
      r.conversation = 0;
      r.topic = f.name;
      bool ok = call(r).ack;
      if (!ok) {
        reply(c, false);
        return;
      }
      c->id = nextId++;
      c->topic = f.name;
      c->confirmed = true;
      // Queued before the confirming callback runs, so an advise posted from that callback follows
      // the reply on the wire.
      reply(c, true);
      call(base(*c, Transaction::ConnectConfirm));
      return;
    }
    if (f.type == Type::Disconnect) {
      drop(c, false, true);
      return;
    }
    if (!c->confirmed || f.type == Type::Reply || f.type == Type::Advise || f.type == Type::Terminate) {
      drop(c, false, true);  // out of order: not a client of ours
      return;
    }
    Request r = base(*c, Transaction::Request);
    r.item = f.name;
    r.format = f.format;
    // Items match without regard to case, formats exactly: ("Price", "TEXT") equals ("price",
    // "TEXT") but not ("price", "text").
    auto sameLink = [&](const std::pair<std::string, std::string>& a) {
      return equalsNoCase(a.first, f.name) && a.second == f.format;
    };
    switch (f.type) {
      case Type::AdviseStart: {
        r.type = Transaction::AdviseStart;
        bool ok = call(r).ack;
        // Repeating a start is acknowledged but adds no second link, which would send each advise
        // twice.
        if (ok && std::none_of(c->advises.begin(), c->advises.end(), sameLink)) {
          c->advises.emplace_back(f.name, f.format);
        }
        reply(c, ok);
        break;
      }
      case Type::AdviseStop: {
        // The link is removed before the callback hears of it, and the callback's answer is not
        // consulted. Stopping a link that does not exist gets a negative reply and no callback.
        auto it = std::remove_if(c->advises.begin(), c->advises.end(), sameLink);
        bool had = it != c->advises.end();
        c->advises.erase(it, c->advises.end());
        if (had) {
          r.type = Transaction::AdviseStop;
          call(r);
        }
        reply(c, had);
        break;
      }
      case Type::Request: {
        Result res = call(r);
        // Success depends on whether the callback supplied data, not on its ack; empty data still
        // counts as an answer.
        reply(c, res.data.has_value(), res.data);
        break;
      }
      case Type::Poke: {
        r.type = Transaction::Poke;
        r.data = f.data;
        reply(c, call(r).ack);
        break;
      }
      default:
        break;
    }
  }

  // Asks the callback for fresh data for each matching link and returns how many advises were
  // queued. Two clients that each hold the item in two formats cause four calls, and the result is
  // 4 if all four return data.
  int postAdvise(std::string_view topic, std::string_view item) {
    int sent = 0;
    // The callback may end or change conversations while this runs, so both the list and each
    // conversation's links are walked as copies, and fd is checked again after each call.
    auto all = conversations;
    for (auto& c : all) {
      if (c->fd < 0 || !c->confirmed || !equalsNoCase(c->topic, topic)) continue;
      auto links = c->advises;
      for (auto& [linkItem, format] : links) {
        if (!equalsNoCase(linkItem, item)) continue;
        Request r = base(*c, Transaction::AdviseRequest);
        // The client gets the item back in the spelling it used itself when it started the advise.
        r.item = linkItem;
        r.format = format;
        Result res = call(r);
        if (!res.data || c->fd < 0) continue;
        Frame f = frameOf(Type::Advise);
        f.name = linkItem;
        f.format = format;
        f.data = *res.data;
        queue(c, f);
        ++sent;
      }
    }
    return sent;
  }
};

Server::Server(std::string service, Callback callback) : m_impl(std::make_shared<Impl>()) {
  m_impl->service = std::move(service);
  m_impl->callback = std::move(callback);
  // A failure does not throw; the object exists without a socket and isRegistered tells the
  // caller.
  if (!m_impl->open()) m_impl->listenFd = -1;
}

Server::~Server() {
  // Closing comes before the callback is cleared, so that confirmed conversations still get their
  // Disconnect request.
  m_impl->close();
  m_impl->callback = nullptr;
}

bool Server::isRegistered() const { return m_impl->listenFd >= 0; }
const std::string& Server::service() const { return m_impl->service; }

int Server::postAdvise(std::string_view topic, std::string_view item) {
  return m_impl->postAdvise(topic, item);
}

bool Server::disconnect(std::uint32_t conversation) {
  for (auto& c : m_impl->conversations) {
    if (c->confirmed && c->id == conversation) {
      // c refers to an element of the list that drop erases, so a copy of the pointer is passed.
      // Returning right afterwards matters too, as the erase invalidates the loop's iterators.
      auto keep = c;
      m_impl->drop(keep, true, true);
      return true;
    }
  }
  return false;
}

std::vector<std::uint32_t> Server::conversations() const {
  std::vector<std::uint32_t> out;
  for (auto& c : m_impl->conversations) {
    // Connections still waiting for their Connect to be accepted have id 0 and are left out.
    if (c->confirmed) out.push_back(c->id);
  }
  return out;
}

}  // namespace corvan::platform::dde
