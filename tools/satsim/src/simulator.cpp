// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's clock and transmitter: frames heard from the stations,
// time moved on, one frame at a time put on the air at the bit rate. The
// queue of requests, the status frames and what is broadcast in turn live
// in queue.cpp, status_frames.cpp and broadcast_turns.cpp.
#include <corvan/satsim/simulator.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"
#include "job.h"
#include "line.h"

namespace corvan::satsim {

namespace {
// Drives the satellite as a discrete-event simulation: m_now moves only inside advance(), from one
// due event to the next. handleFrame() sorts what is heard into broadcast requests and link
// traffic, and the link server's replies join m_urgent. Whenever the transmitter is free,
// transmitOne() picks one frame and emit() charges its air time to m_txFreeAt, draws the losses
// and hands the framed bytes to each station's output. No real clock is read after construction,
// so the caller sets the pace. The constant marks an event that never falls due.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
}  // namespace

Simulator::Simulator(SimConfig config, FileStore store, Output output, Log log)
    : m_config(std::move(config)),
      m_store(std::move(store)),
      m_log(std::move(log)),
      m_neighbourRng(m_config.seed ^ 0x5EEDu) {
  if (!m_log) m_log = [](std::string_view) {};
  // Zero means the host's clock. This has to come before the next line, which takes its default
  // from it.
  if (m_config.unixStart == 0) m_config.unixStart = static_cast<std::uint32_t>(std::time(nullptr));
  if (m_config.elements.epochUnix == 0) m_config.elements.epochUnix = m_config.unixStart;
  // airtimeMs() divides by the bit rate.
  if (m_config.bitRate == 0) m_config.bitRate = 9600;
  // Station 0 always exists; lineStats() relies on m_lines not being empty.
  m_lines.push_back(std::make_unique<Line>(*this, 0, std::move(output), GroundStation{m_config.lossRate, m_config.seed}));
  m_config.dirFragment = std::clamp<std::size_t>(m_config.dirFragment, 16, 244);
  m_config.filePiece = std::clamp<std::size_t>(m_config.filePiece, 16, 244);
  // Comes after the clamping, so the modern dialect's own sizes stand whatever the configuration
  // says.
  if (m_config.modern) {
    m_config.filePiece = modern::kPieceSize;
    m_config.link.idleMs = modern::kLinkIdleMs;
  }
  auto b = shared::encodeAddress(m_config.broadcastCall);
  auto s = shared::encodeAddress(m_config.bbsCall);
  // A callsign that cannot be encoded does not stop construction; callers have to ask valid()
  // before running.
  m_valid = b && s;
  if (b) m_broadcast = *b;
  if (s) m_bbs = *s;
  // These callbacks and those of the link server capture this, so the object must stay at its
  // address. The context is made first because the server is given a reference to it.
  m_ftl0 = std::make_unique<Ftl0Context>(Ftl0Context{m_store, m_partials, [this] { return unixTime(); },
                                                     [this](std::string_view line) { m_log(line); }});
  m_ftl0->modern = m_config.modern;
  m_ftl0->completeUnknown = m_config.completeUnknown;
  m_link = std::make_unique<LinkServer>(
      m_config.link, m_bbs, *m_ftl0, [this](std::vector<std::uint8_t> frame) { queueUrgent(std::move(frame)); },
      [this](std::string_view line) { m_log(line); });
  // Status frames start at once, then keep their periods.
  m_nextPblist = m_nextBbstat = m_nextTlm = m_nextKeps = 0;
  m_nextNeighbour = m_config.neighbours ? m_config.neighbourPeriodMs : kNever;
}

Simulator::~Simulator() = default;

std::uint32_t Simulator::unixTime() const { return m_config.unixStart + static_cast<std::uint32_t>(m_now / 1000); }

std::uint64_t Simulator::airtimeMs(std::size_t bytes) const {
  // Flags and the frame check sequence travel too: four bytes more.
  const std::uint64_t bits = (static_cast<std::uint64_t>(bytes) + 4) * 8;
  // Rounds up: 256 bytes at 9600 bps are 2080 bits, or 217 ms. The minimum of 1 ms makes every
  // frame move m_txFreeAt on, without which advance() could loop without end at one instant.
  return std::max<std::uint64_t>(1, (bits * 1000 + m_config.bitRate - 1) / m_config.bitRate);
}

// Closing throws away the waiting requests. Either way the change flag makes the new state due as
// a status frame at once.
void Simulator::setBroadcastOpen(bool open) {
  m_config.broadcastOpen = open;
  if (!open) m_queue.clear();
  m_queueChanged = true;
}

std::size_t Simulator::addStation(Output output, GroundStation station) {
  m_lines.push_back(std::make_unique<Line>(*this, m_lines.size(), std::move(output), station));
  return m_lines.size() - 1;
}

// A number out of range gives the last station's counters instead of failing.
const LineStats& Simulator::lineStats(std::size_t station) const {
  return m_lines[std::min(station, m_lines.size() - 1)]->stats;
}

// The first advance() sends what was due before these bytes arrived and sets the clock to their
// arrival; the second lets an answer go out now if the transmitter is free.
void Simulator::receive(std::size_t station, std::span<const std::uint8_t> kissBytes, std::uint64_t nowMs) {
  if (station >= m_lines.size()) return;
  advance(nowMs);
  m_lines[station]->decoder.feed(kissBytes);
  advance(nowMs);
}

void Simulator::handleFrame(Line& line, std::span<const std::uint8_t> bytes) {
  auto frame = parseAx25Frame(bytes);
  if (!frame) return;
  // Loss is drawn once for each readable frame, and before any handling, so a lost frame has no
  // effect beyond the log and the counters.
  const bool isLost = line.lost();
  logFrame("<", bytes, isLost ? "(lost)" : "");
  if (isLost) {
    ++m_stats.uplinkLost;
    ++line.stats.uplinkLost;
    return;
  }
  ++m_stats.framesHeard;
  ++line.stats.framesHeard;
  if (shared::addressEqual(frame->destination, m_broadcast)) {
    if (frame->uType() == ctl::kUi && frame->isU() &&
        (frame->pid == kPidFile || frame->pid == kPidDirectory))
      handleRequest(*frame);
    return;
  }
  if (shared::addressEqual(frame->destination, m_bbs)) {
    if (frame->isU() && frame->uType() == ctl::kUi) return;
    // Only a new connect is turned away. Other frames still reach the link server while the BBS is
    // shut, so a session already open can go on.
    const bool refused = !m_config.bbsOpen || (m_config.modern && m_config.clockWrong);
    if (refused && frame->isU() && frame->uType() == ctl::kSabm) {
      Ax25Frame dm;
      dm.destination = frame->source;
      dm.source = m_bbs;
      dm.marking = shared::CommandResponse::Response;
      // The final bit of the answer mirrors the poll bit of the connect.
      dm.control = static_cast<std::uint8_t>(ctl::kDm | (frame->pollFinal() ? ctl::kPf : 0));
      queueUrgent(buildAx25Frame(dm));
      m_log("link: BBS shut, connect from " + shared::addressText(frame->source) + " refused");
      return;
    }
    m_link->receive(*frame, m_now);
  }
}

void Simulator::queueUrgent(std::vector<std::uint8_t> frame) { m_urgent.push_back(std::move(frame)); }

void Simulator::queueUi(const shared::Ax25Address& from, const shared::Ax25Address& to, std::string_view text) {
  queueUrgent(buildUiFrame(to, from, kPidNoLayer3, textBytes(text)));
}

// Zero stands for "due now"; a pending flag beats every timer.
std::uint64_t Simulator::statusDue() const {
  if (m_queueChanged || m_fullNotice || m_statusPending) return 0;
  return std::min({m_nextPblist, m_nextBbstat, m_nextTlm, m_nextKeps});
}

// True may still lead to no frame, for instance when idle sending finds nothing; transmitOne()
// copes with that.
bool Simulator::transmitReady() const {
  if (!m_urgent.empty()) return true;
  if (!m_config.broadcastOpen || m_store.size() == 0) return false;
  return !m_queue.empty() || m_config.idleDirectory || m_config.idleFiles;
}

// Has to work out the transmitter's time just as advance() does. If the two differed, a caller
// sleeping until this moment would wake too late or spin.
std::uint64_t Simulator::nextDueMs() const {
  std::uint64_t tx = kNever;
  if (transmitReady()) tx = std::max(m_txFreeAt, m_now);
  else tx = std::max(m_txFreeAt, std::max(statusDue(), m_now));
  return std::min({tx, m_link->nextDueMs(), m_nextNeighbour});
}

// Each pass handles the earliest due moment up to target, so a large jump still produces every
// frame at its own time and in order. The loop ends because whatever is handled gets a later due
// time.
void Simulator::advance(std::uint64_t target) {
  for (;;) {
    const std::uint64_t linkDue = m_link->nextDueMs();
    std::uint64_t txDue = transmitReady() ? std::max(m_txFreeAt, m_now)
                                          : std::max({m_txFreeAt, statusDue(), m_now});
    const std::uint64_t t = std::min({linkDue, txDue, m_nextNeighbour});
    if (t > target) break;
    // A due time may already lie in the past; the clock must not run backwards.
    m_now = std::max(m_now, t);
    if (linkDue <= m_now) m_link->advance(m_now);
    if (m_nextNeighbour <= m_now) {
      neighbourRequest();
      // Between half and one and a half periods.
      m_nextNeighbour = m_now + m_config.neighbourPeriodMs / 2 + m_neighbourRng() % (m_config.neighbourPeriodMs + 1);
    }
    // Worked out again, because the link server or the neighbour may just have queued something to
    // send.
    txDue = transmitReady() ? std::max(m_txFreeAt, m_now) : std::max({m_txFreeAt, statusDue(), m_now});
    if (txDue <= m_now) transmitOne();
  }
  m_now = std::max(m_now, target);
}

void Simulator::logFrame(const char* direction, std::span<const std::uint8_t> bytes, std::string_view lostNote) {
  if (!m_config.logFrames) return;
  auto f = parseAx25Frame(bytes);
  if (!f) {
    m_log(std::string(direction) + " unreadable frame of " + std::to_string(bytes.size()) + " bytes");
    return;
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %s to %s ctl 0x%02X%s%s %zu bytes", direction,
                shared::addressText(f->source).c_str(), shared::addressText(f->destination).c_str(), f->control,
                f->pid ? " PID 0x" : "", f->pid ? upperHex(*f->pid).c_str() : "", f->info.size());
  std::string line = buf;
  if (!lostNote.empty()) line.append(" ").append(lostNote);
  m_log(line);
}

void Simulator::emit(std::vector<std::uint8_t> frame) {
  // Done first, so that the log and every station see the frame as it is sent.
  if (m_config.modern) modern::clearAddressMarks(frame);
  ++m_stats.framesSent;
  // Counts from the end of the previous frame if that is still on the air, so air times never
  // overlap.
  m_txFreeAt = std::max(m_txFreeAt, m_now) + airtimeMs(frame.size());
  // Every station draws its own loss; the log says which lost the frame
  // ("(lost)" with one station, "(lost at 0 2)" with several).
  std::vector<Line*> hearing;
  std::string lostAt;
  for (auto& line : m_lines) {
    if (!line->lost()) {
      hearing.push_back(line.get());
      continue;
    }
    ++m_stats.framesLost;
    ++line->stats.framesLost;
    lostAt += " " + std::to_string(line->index);
  }
  std::string note;
  if (!lostAt.empty()) note = m_lines.size() == 1 ? "(lost)" : "(lost at" + lostAt + ")";
  logFrame(">", frame, note);
  std::vector<std::uint8_t> kiss;
  for (Line* line : hearing) {
    kiss.clear();
    // A station gets SMACK framing only once its own decoder has seen SMACK from it; until then it
    // gets plain KISS.
    if (line->decoder.smackSeen()) appendSmackFrame(frame, kiss);
    else appendKissFrame(frame, kiss);
    if (line->output) line->output(kiss);
  }
}

void Simulator::transmitOne() {
  std::vector<std::uint8_t> frame;
  if (!m_urgent.empty()) {
    // Urgent frames go first, in the order queued. Broadcast data is asked for only when no status
    // frame is due, so status frames keep their periods under load.
    frame = std::move(m_urgent.front());
    m_urgent.pop_front();
  } else if (!nextStatusFrame(frame) && !nextBroadcastFrame(frame)) {
    // Nothing to send after all: look again a millisecond later.
    m_txFreeAt = m_now + 1;
    return;
  }
  emit(frame);
}

}  // namespace corvan::satsim
