// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/link.h>

#include <algorithm>
#include <limits>

namespace corvan::satsim {

namespace {
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// The key of a station: its callsign bytes and SSID bits, flags cleared.
std::array<std::uint8_t, 7> keyOf(const shared::Ax25Address& a) {
  auto k = a.bytes;
  k[6] &= 0x1E;
  return k;
}
}  // namespace

// The first `outstanding` entries of queue are sent but not yet acknowledged; the rest have not
// been sent since the last rewind. vs is the number of the next I-frame to send and vr the number
// expected next from the station, both modulo 8.
struct LinkServer::Connection {
  shared::Ax25Address station;
  std::string call;
  bool releasing = false;        // DISC sent, waiting for UA
  std::uint8_t vs = 0, vr = 0;
  std::uint32_t outstanding = 0;
  std::deque<std::vector<std::uint8_t>> queue;  // I-frame information fields, oldest first
  bool rejectSent = false;
  bool remoteBusy = false;
  bool ackPending = false;
  std::uint64_t t1Due = kNever;
  std::uint64_t t2Due = kNever;
  std::uint64_t lastHeard = 0;
  std::uint32_t retries = 0;
  std::unique_ptr<Ftl0Server> ftl0;
};

LinkServer::LinkServer(LinkConfig config, shared::Ax25Address bbs, Ftl0Context& ftl0, Transmit transmit,
                       std::function<void(std::string_view)> log)
    : m_config(config), m_bbs(bbs), m_ftl0(ftl0), m_transmit(std::move(transmit)), m_log(std::move(log)) {
  // Eight frames in flight would make "none acknowledged" and "all acknowledged" the same N(R),
  // and a window of 0 would never send anything.
  m_config.window = std::clamp<std::uint32_t>(m_config.window, 1, 7);
}

LinkServer::~LinkServer() = default;

LinkServer::Connection* LinkServer::find(const shared::Ax25Address& station) {
  auto it = m_connections.find(keyOf(station));
  return it == m_connections.end() ? nullptr : it->second.get();
}

void LinkServer::send(Connection& c, std::uint8_t control, shared::CommandResponse marking) {
  Ax25Frame f;
  f.destination = c.station;
  f.source = m_bbs;
  f.marking = marking;
  f.control = control;
  m_transmit(buildAx25Frame(f));
}

void LinkServer::sendDm(const shared::Ax25Address& station, bool final) {
  Ax25Frame f;
  f.destination = station;
  f.source = m_bbs;
  f.marking = shared::CommandResponse::Response;
  f.control = static_cast<std::uint8_t>(ctl::kDm | (final ? ctl::kPf : 0));
  m_transmit(buildAx25Frame(f));
}

// Destroys the Connection, so pointers and references to it are dead afterwards. The server's
// accepted count is added to the total first, or it would be lost with it.
void LinkServer::drop(const shared::Ax25Address& station, const char* why) {
  auto it = m_connections.find(keyOf(station));
  if (it == m_connections.end()) return;
  m_log("link: " + it->second->call + " " + why);
  m_accepted += it->second->ftl0->accepted();
  m_connections.erase(it);
}

void LinkServer::receive(const Ax25Frame& frame, std::uint64_t nowMs) {
  const bool poll = frame.pollFinal();
  Connection* c = find(frame.source);
  if (frame.isU()) {
    const std::uint8_t type = frame.uType();
    if (type == ctl::kSabm) {
      // The limit applies to new stations; one that is already connected may reconnect at full
      // load because its old entry is replaced.
      if (!c && m_connections.size() >= m_config.maxConnections) {
        sendDm(frame.source, poll);
        m_log("link: " + shared::addressText(frame.source) + " refused, all connections busy");
        return;
      }
      if (c) drop(frame.source, "connects again");
      auto conn = std::make_unique<Connection>();
      conn->station = frame.source;
      conn->call = shared::addressText(frame.source);
      conn->lastHeard = nowMs;
      Connection& ref = *conn;
      // The callback may hold a reference because the Connection lives on the heap: moving the
      // unique_ptr into the map does not move the object. The connection also owns the server that
      // holds the callback.
      ref.ftl0 = std::make_unique<Ftl0Server>(m_ftl0, ref.call, [&ref](std::vector<std::uint8_t> packet) {
        std::vector<std::uint8_t> info;
        info.reserve(packet.size() + 1);
        // The PID travels as the first byte of each queue entry; sendPending() splits it off
        // again.
        info.push_back(kPidNoLayer3);
        info.insert(info.end(), packet.begin(), packet.end());
        ref.queue.push_back(std::move(info));
      });
      m_connections[keyOf(frame.source)] = std::move(conn);
      // UA goes out before the server starts, so the station sees the connection accepted before
      // the first I-frame.
      send(ref, static_cast<std::uint8_t>(ctl::kUa | (poll ? ctl::kPf : 0)), shared::CommandResponse::Response);
      m_log("link: " + ref.call + " connected");
      ref.ftl0->start();
      sendPending(ref, nowMs);
      return;
    }
    if (type == ctl::kDisc) {
      if (c) {
        send(*c, static_cast<std::uint8_t>(ctl::kUa | (poll ? ctl::kPf : 0)), shared::CommandResponse::Response);
        drop(frame.source, "disconnected");
      } else {
        sendDm(frame.source, poll);
      }
      return;
    }
    if (type == ctl::kUa) {
      if (c && c->releasing) drop(frame.source, "released");
      return;
    }
    if (type == ctl::kDm) {
      if (c) drop(frame.source, "sent DM");
      return;
    }
    if (type == ctl::kUi) return;
    if (!c) sendDm(frame.source, poll);
    return;
  }
  if (!c) {
    // A station that thinks it is connected learns that it is not.
    sendDm(frame.source, poll);
    return;
  }
  c->lastHeard = nowMs;
  if (c->releasing) return;
  handleConnected(*c, frame, nowMs);
  // Sends the replies just queued as well as frames for which an acknowledgement opened the
  // window.
  if (Connection* still = find(frame.source)) sendPending(*still, nowMs);
}

// Takes acknowledged frames off the queue, or returns false for an impossible N(R) and changes
// nothing. With vs 2 and 3 outstanding, the oldest is 7: N(R) 1 gives a span of 2 and confirms
// frames 7 and 0, while N(R) 3 gives 4 and is refused.
bool LinkServer::acknowledge(Connection& c, std::uint8_t nr, std::uint64_t nowMs) {
  // N(R) must lie between the oldest unacknowledged frame and V(S).
  const std::uint8_t oldest = static_cast<std::uint8_t>((c.vs - c.outstanding) & 7);
  const std::uint8_t span = static_cast<std::uint8_t>((nr - oldest) & 7);
  if (span > c.outstanding) return false;
  bool any = false;
  for (std::uint8_t i = 0; i < span; ++i) {
    c.queue.pop_front();
    --c.outstanding;
    any = true;
  }
  // Only real progress clears the retries and restarts T1; a repeated N(R) leaves both as they
  // are.
  if (any) c.retries = 0;
  if (c.outstanding == 0) c.t1Due = kNever;
  else if (any) c.t1Due = nowMs + m_config.t1Ms;
  return true;
}

// Marks every outstanding frame as unsent. The entries are still at the front of the queue, so
// sendPending() repeats them under their old numbers: vs 2 with 3 outstanding goes back to 7.
void LinkServer::rewind(Connection& c) {
  c.vs = static_cast<std::uint8_t>((c.vs - c.outstanding) & 7);
  c.outstanding = 0;
}

void LinkServer::handleConnected(Connection& c, const Ax25Frame& frame, std::uint64_t nowMs) {
  const bool poll = frame.pollFinal();
  const bool command = frame.marking == shared::CommandResponse::Command;
  const std::uint8_t rrFinal = static_cast<std::uint8_t>(ctl::kRr | ctl::kPf);
  if (frame.isI()) {
    // The acknowledgement counts even if the frame itself is then out of sequence or has another
    // PID.
    acknowledge(c, frame.nr(), nowMs);
    if (frame.pid != kPidNoLayer3) return;
    if (frame.ns() != c.vr) {
      // One REJ per gap is enough; later frames out of sequence stay unanswered unless they poll,
      // until the expected one arrives and clears the flag.
      if (!c.rejectSent) {
        c.rejectSent = true;
        send(c, static_cast<std::uint8_t>(ctl::kRej | (c.vr << 5) | (poll ? ctl::kPf : 0)),
             shared::CommandResponse::Response);
      } else if (poll) {
        send(c, static_cast<std::uint8_t>(rrFinal | (c.vr << 5)), shared::CommandResponse::Response);
      }
      c.ackPending = false;
      c.t2Due = kNever;
      return;
    }
    c.rejectSent = false;
    c.vr = static_cast<std::uint8_t>((c.vr + 1) & 7);
    if (poll) {
      send(c, static_cast<std::uint8_t>(rrFinal | (c.vr << 5)), shared::CommandResponse::Response);
      c.ackPending = false;
      c.t2Due = kNever;
    } else {
      c.ackPending = true;
      // T2 is not restarted by further frames, so the acknowledgement waits at most t2Ms from the
      // first of them.
      if (c.t2Due == kNever) c.t2Due = nowMs + m_config.t2Ms;
    }
    c.ftl0->receive(frame.info);
    return;
  }
  if (frame.isS()) {
    const std::uint8_t type = frame.sType();
    c.remoteBusy = type == ctl::kRnr;
    // A polling command is answered before its N(R) is checked, so the station gets its answer
    // even if that number is refused.
    if (command && poll) {
      send(c, static_cast<std::uint8_t>(rrFinal | (c.vr << 5)), shared::CommandResponse::Response);
      c.ackPending = false;
      c.t2Due = kNever;
    }
    if (!acknowledge(c, frame.nr(), nowMs)) return;
    // REJ asks for everything from N(R) again; so does the answer to our poll.
    if (type == ctl::kRej || (!command && poll)) {
      if (c.outstanding > 0) rewind(c);
      // The poll is answered, so T1 stops when nothing is queued. Otherwise it keeps running even
      // if the station is still busy, and its expiry polls again.
      if (!command && poll) c.t1Due = c.queue.empty() ? kNever : nowMs + m_config.t1Ms;
    }
  }
}

void LinkServer::sendPending(Connection& c, std::uint64_t nowMs) {
  if (c.releasing || c.remoteBusy) return;
  // outstanding doubles as the index of the first unsent entry.
  while (c.outstanding < c.queue.size() && c.outstanding < m_config.window) {
    Ax25Frame f;
    f.destination = c.station;
    f.source = m_bbs;
    f.marking = shared::CommandResponse::Command;
    f.control = static_cast<std::uint8_t>((c.vr << 5) | (c.vs << 1));
    const auto& info = c.queue[c.outstanding];
    f.pid = info[0];
    f.info.assign(info.begin() + 1, info.end());
    m_transmit(buildAx25Frame(f));
    c.vs = static_cast<std::uint8_t>((c.vs + 1) & 7);
    ++c.outstanding;
    // The I-frame carries vr, so a separate acknowledgement is no longer due.
    c.ackPending = false;
    c.t2Due = kNever;
    if (c.t1Due == kNever) c.t1Due = nowMs + m_config.t1Ms;
  }
}

void LinkServer::advance(std::uint64_t nowMs) {
  // Lost stations are collected and dropped after the loop, because erasing from the map here
  // would invalidate the iterator.
  std::vector<shared::Ax25Address> gone;
  for (auto& [key, cp] : m_connections) {
    Connection& c = *cp;
    if (c.t2Due <= nowMs) {
      c.t2Due = kNever;
      if (c.ackPending && !c.releasing) {
        send(c, static_cast<std::uint8_t>(ctl::kRr | (c.vr << 5)), shared::CommandResponse::Response);
        c.ackPending = false;
      }
    }
    if (!c.releasing && c.lastHeard + m_config.idleMs <= nowMs) {
      c.releasing = true;
      c.retries = 0;
      send(c, static_cast<std::uint8_t>(ctl::kDisc | ctl::kPf), shared::CommandResponse::Command);
      c.t1Due = nowMs + m_config.t1Ms;
      m_log("link: " + c.call + " idle, releasing");
      continue;
    }
    if (c.t1Due <= nowMs) {
      // With n2 at 3, the first three expiries each send a frame and the fourth gives the station
      // up.
      if (++c.retries > m_config.n2) {
        if (!c.releasing) sendDm(c.station, true);
        gone.push_back(c.station);
        continue;
      }
      // I-frames are not repeated on a timeout. The RR poll asks for the station's N(R), and its
      // answer makes handleConnected() rewind and send again.
      if (c.releasing) send(c, static_cast<std::uint8_t>(ctl::kDisc | ctl::kPf), shared::CommandResponse::Command);
      else send(c, static_cast<std::uint8_t>(ctl::kRr | ctl::kPf | (c.vr << 5)), shared::CommandResponse::Command);
      c.ackPending = false;
      c.t1Due = nowMs + m_config.t1Ms;
    }
  }
  for (const auto& s : gone) drop(s, "lost (retry count exceeded)");
}

std::uint64_t LinkServer::nextDueMs() const {
  std::uint64_t due = kNever;
  for (const auto& [key, c] : m_connections) {
    due = std::min({due, c->t1Due, c->t2Due});
    // A connection being released has no idle deadline; T1 alone drives it.
    if (!c->releasing) due = std::min(due, c->lastHeard + m_config.idleMs);
  }
  return due;
}

std::vector<std::string> LinkServer::connected() const {
  std::vector<std::string> out;
  for (const auto& [key, c] : m_connections)
    if (!c->releasing) out.push_back(c->call);
  return out;
}

}  // namespace corvan::satsim
