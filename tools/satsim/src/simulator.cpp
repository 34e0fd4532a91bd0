#include <corvan/satsim/simulator.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"

namespace corvan::satsim {

namespace {
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kMaxOffset = 0xFFFFFF;  // 24-bit offsets of file frames

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

std::span<const std::uint8_t> textBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
}  // namespace

struct Simulator::Job {
  shared::Ax25Address station;
  std::string call;
  bool directory = false;
  std::size_t block = 0;
  // File request: the file's index in the store and the ranges still to send.
  std::size_t fileIndex = 0;
  std::vector<ByteRange> ranges;
  std::size_t rangeIndex = 0;
  std::uint32_t position = 0;
  // Directory request: store indexes of the entries to send.
  std::vector<std::size_t> entries;
  std::size_t entryIndex = 0;
  std::uint32_t fragmentOffset = 0;
  std::uint64_t airtime = 0;  // ms of frames sent for it; at the slice it leaves the queue
};

Simulator::Simulator(SimConfig config, FileStore store, Output output, Log log)
    : m_config(std::move(config)),
      m_store(std::move(store)),
      m_output(std::move(output)),
      m_log(std::move(log)),
      m_decoder([this](std::span<const std::uint8_t> frame) { handleFrame(frame); }),
      m_rng(m_config.seed),
      m_neighbourRng(m_config.seed ^ 0x5EEDu) {
  if (!m_log) m_log = [](std::string_view) {};
  if (m_config.unixStart == 0) m_config.unixStart = static_cast<std::uint32_t>(std::time(nullptr));
  if (m_config.elements.epochUnix == 0) m_config.elements.epochUnix = m_config.unixStart;
  if (m_config.bitRate == 0) m_config.bitRate = 9600;
  m_config.dirFragment = std::clamp<std::size_t>(m_config.dirFragment, 16, 244);
  m_config.filePiece = std::clamp<std::size_t>(m_config.filePiece, 16, 244);
  if (m_config.modern) {
    m_config.filePiece = modern::kPieceSize;
    m_config.link.idleMs = modern::kLinkIdleMs;
  }
  auto b = shared::encodeAddress(m_config.broadcastCall);
  auto s = shared::encodeAddress(m_config.bbsCall);
  m_valid = b && s;
  if (b) m_broadcast = *b;
  if (s) m_bbs = *s;
  m_ftl0 = std::make_unique<Ftl0Context>(Ftl0Context{m_store, m_partials, [this] { return unixTime(); },
                                                     [this](std::string_view line) { m_log(line); }});
  m_ftl0->modern = m_config.modern;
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
  return std::max<std::uint64_t>(1, (bits * 1000 + m_config.bitRate - 1) / m_config.bitRate);
}

void Simulator::setBroadcastOpen(bool open) {
  m_config.broadcastOpen = open;
  if (!open) m_queue.clear();
  m_queueChanged = true;
}

bool Simulator::lost() {
  if (m_config.lossRate <= 0.0) return false;
  return static_cast<double>(m_rng() % 1000000u) < m_config.lossRate * 1000000.0;
}

void Simulator::receive(std::span<const std::uint8_t> kissBytes, std::uint64_t nowMs) {
  advance(nowMs);
  m_decoder.feed(kissBytes);
  advance(nowMs);
}

void Simulator::handleFrame(std::span<const std::uint8_t> bytes) {
  auto frame = parseAx25Frame(bytes);
  if (!frame) return;
  const bool isLost = lost();
  logFrame("<", bytes, isLost);
  if (isLost) {
    ++m_stats.uplinkLost;
    return;
  }
  ++m_stats.framesHeard;
  if (shared::addressEqual(frame->destination, m_broadcast)) {
    if (frame->uType() == ctl::kUi && frame->isU() &&
        (frame->pid == kPidFile || frame->pid == kPidDirectory))
      handleRequest(*frame);
    return;
  }
  if (shared::addressEqual(frame->destination, m_bbs)) {
    if (frame->isU() && frame->uType() == ctl::kUi) return;
    const bool refused = !m_config.bbsOpen || (m_config.modern && m_config.clockWrong);
    if (refused && frame->isU() && frame->uType() == ctl::kSabm) {
      Ax25Frame dm;
      dm.destination = frame->source;
      dm.source = m_bbs;
      dm.marking = shared::CommandResponse::Response;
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

void Simulator::answer(const shared::Ax25Address& station, std::string_view text) {
  m_log("answer to " + shared::addressText(station) + ": " + std::string(text));
  if (m_config.modern) {
    const std::string t = modern::answerText(text, shared::addressText(station));
    queueUrgent(buildUiFrame(station, m_broadcast, kPidFile, textBytes(t)));
    return;
  }
  queueUi(m_broadcast, station, text);
}

std::size_t Simulator::placesOf(const shared::Ax25Address& station) const {
  return static_cast<std::size_t>(std::count_if(m_queue.begin(), m_queue.end(), [&](const auto& j) {
    return shared::addressEqual(j->station, station);
  }));
}

std::string Simulator::queueText() const {
  if (m_config.modern) {
    std::vector<std::pair<std::string, bool>> queue;
    for (const auto& job : m_queue) queue.emplace_back(job->call, job->directory);
    return modern::queueText(queue);
  }
  if (m_queue.empty()) return "PB Empty.";
  std::string text = "PB:";
  for (const auto& job : m_queue) {
    text += ' ';
    text += job->call;
    if (job->directory) text += "\\D";
  }
  return text;
}

std::uint32_t Simulator::tOld(std::size_t index) const {
  if (m_config.modern) return modern::spanStart(m_store.files(), index);
  return index == 0 ? 0 : m_store.files()[index - 1].uploadTime + 1;
}

// Each entry closes the span from just after the previous file's upload time
// up to its own, so the entries together cover all time up to the newest
// upload without overlap. What lies beyond the newest stays open: a station
// that has heard every entry keeps one hole, from the newest upload on, and
// the newest entry's span never grows, so hearing it again adds nothing.
std::uint32_t Simulator::tNew(std::size_t index) const {
  if (m_config.modern) return modern::spanEnd(m_store.files(), index);
  return m_store.files()[index].uploadTime;
}

void Simulator::handleRequest(const Ax25Frame& frame) {
  ++m_stats.requests;
  const std::string call = shared::addressText(frame.source);
  if (!m_config.broadcastOpen) {
    m_log("request from " + call + " while the broadcast is shut, ignored");
    if (m_config.modern) answer(frame.source, "NO -1");
    return;
  }
  const ParsedRequest parsed =
      frame.pid == kPidFile ? parseFileRequest(frame.info) : parseDirectoryRequest(frame.info);
  auto job = std::make_unique<Job>();
  job->station = frame.source;
  job->call = call;

  if (const auto* bad = std::get_if<Malformed>(&parsed)) {
    if (bad->refusal == RequestRefusal::None) {
      m_log("unreadable request from " + call + ", ignored");
      return;
    }
    answer(frame.source, "NO -" + std::to_string(static_cast<int>(bad->refusal)));
    return;
  }
  if (const auto* ack = std::get_if<ReceiptAck>(&parsed)) {
    m_log(call + " acknowledges receipt of file " + hex(ack->fileNumber));
    answer(frame.source, "OK " + call);
    return;
  }
  if (const auto* req = std::get_if<FileRequest>(&parsed)) {
    const auto& files = m_store.files();
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const SatFile& f) { return f.number == req->fileNumber; });
    if (it == files.end()) {
      answer(frame.source, "NO -2");
      return;
    }
    const auto size = static_cast<std::uint32_t>(it->bytes.size());
    job->fileIndex = static_cast<std::size_t>(it - files.begin());
    job->ranges = requestedRanges(*req, size);
    if (size > kMaxOffset || job->ranges.empty()) {
      answer(frame.source, "NO -3");
      return;
    }
    job->block = req->blockSize ? std::clamp<std::size_t>(req->blockSize, 16, 244) : m_config.filePiece;
    job->position = job->ranges[0].start;
    m_log("file request from " + call + ": " + hex(req->fileNumber) +
          (req->wholeFile ? " whole" : ", " + std::to_string(job->ranges.size()) + " holes"));
  } else {
    const auto& dreq = std::get<DirectoryRequest>(parsed);
    job->directory = true;
    job->block = dreq.blockSize ? std::clamp<std::size_t>(dreq.blockSize, 16, m_config.dirFragment)
                                : m_config.dirFragment;
    for (std::size_t i = 0; i < m_store.size(); ++i) {
      const std::uint32_t lo = tOld(i), hi = tNew(i);
      for (const auto& span : dreq.spans) {
        // Holes are half-open, 0xFFFFFFFF standing for "to the end".
        const bool below = span.end != 0xFFFFFFFFu && span.end <= lo;
        if (!below && span.start <= hi) {
          job->entries.push_back(i);
          break;
        }
      }
    }
    m_log("directory request from " + call + ": " + std::to_string(dreq.spans.size()) + " spans, " +
          std::to_string(job->entries.size()) + " entries");
  }

  auto same = std::find_if(m_queue.begin(), m_queue.end(),
                           [&](const auto& j) { return shared::addressEqual(j->station, frame.source); });
  if (m_config.modern && same != m_queue.end()) {
    // Today's servers take one request per station; a hole list sent
    // meanwhile gets no answer at all.
    const auto* req = std::get_if<FileRequest>(&parsed);
    m_log("request from " + call + " while queued, " + (req && !req->wholeFile ? "no answer" : "refused"));
    if (!req || req->wholeFile) answer(frame.source, "NO -1");
    return;
  }
  if (m_queue.size() >= m_config.queueLimit) {
    m_fullNotice = true;
    answer(frame.source, "NO -1");
    return;
  }
  // One queue for all, first come first served, a few places per station.
  if (placesOf(frame.source) >= std::max<std::size_t>(m_config.stationLimit, 1)) {
    m_log("request from " + call + " beyond its " + std::to_string(m_config.stationLimit) + " places, refused");
    answer(frame.source, "NO -1");
    return;
  }
  answer(frame.source, "OK " + call);
  if (job->directory && job->entries.empty()) return;
  m_queue.push_back(std::move(job));
  m_queueChanged = true;
}

// One of the other stations asks for something: mostly a file (whole, or a
// stretch of it), now and then the whole directory.
void Simulator::neighbourRequest() {
  char call[8];
  std::snprintf(call, sizeof call, "SIMS%02u", static_cast<unsigned>(1 + m_neighbourRng() % std::min(m_config.neighbours, 99u)));
  Ax25Frame f;
  f.destination = m_broadcast;
  f.source = *shared::encodeAddress(call);
  f.control = ctl::kUi;
  std::vector<std::uint8_t>& info = f.info;
  if (m_store.size() == 0 || m_neighbourRng() % 10 < 3) {
    f.pid = kPidDirectory;
    info = {0x10, 244, 0};
    putLe32(info, 0);
    putLe32(info, 0xFFFFFFFFu);
  } else {
    const SatFile& file = m_store.files()[m_neighbourRng() % m_store.size()];
    f.pid = kPidFile;
    const bool whole = m_neighbourRng() % 2 == 0;
    info = {static_cast<std::uint8_t>(whole ? 0x10 : 0x12)};
    putLe32(info, file.number);
    putLe16(info, 244);
    if (!whole) {
      const auto size = static_cast<std::uint32_t>(file.bytes.size());
      const std::uint32_t offset = m_neighbourRng() % size;
      putLe16(info, static_cast<std::uint16_t>(offset & 0xFFFF));
      info.push_back(static_cast<std::uint8_t>(offset >> 16));
      putLe16(info, static_cast<std::uint16_t>(std::min<std::uint32_t>(size - offset, 1 + m_neighbourRng() % 4000)));
    }
  }
  handleRequest(f);
}

std::uint64_t Simulator::statusDue() const {
  if (m_queueChanged || m_fullNotice || m_statusPending) return 0;
  return std::min({m_nextPblist, m_nextBbstat, m_nextTlm, m_nextKeps});
}

bool Simulator::transmitReady() const {
  if (!m_urgent.empty()) return true;
  if (!m_config.broadcastOpen || m_store.size() == 0) return false;
  return !m_queue.empty() || m_config.idleDirectory || m_config.idleFiles;
}

std::uint64_t Simulator::nextDueMs() const {
  std::uint64_t tx = kNever;
  if (transmitReady()) tx = std::max(m_txFreeAt, m_now);
  else tx = std::max(m_txFreeAt, std::max(statusDue(), m_now));
  return std::min({tx, m_link->nextDueMs(), m_nextNeighbour});
}

void Simulator::advance(std::uint64_t target) {
  for (;;) {
    const std::uint64_t linkDue = m_link->nextDueMs();
    std::uint64_t txDue = transmitReady() ? std::max(m_txFreeAt, m_now)
                                          : std::max({m_txFreeAt, statusDue(), m_now});
    const std::uint64_t t = std::min({linkDue, txDue, m_nextNeighbour});
    if (t > target) break;
    m_now = std::max(m_now, t);
    if (linkDue <= m_now) m_link->advance(m_now);
    if (m_nextNeighbour <= m_now) {
      neighbourRequest();
      // Between half and one and a half periods.
      m_nextNeighbour = m_now + m_config.neighbourPeriodMs / 2 + m_neighbourRng() % (m_config.neighbourPeriodMs + 1);
    }
    txDue = transmitReady() ? std::max(m_txFreeAt, m_now) : std::max({m_txFreeAt, statusDue(), m_now});
    if (txDue <= m_now) transmitOne();
  }
  m_now = std::max(m_now, target);
}

void Simulator::logFrame(const char* direction, std::span<const std::uint8_t> bytes, bool isLost) {
  if (!m_config.logFrames) return;
  auto f = parseAx25Frame(bytes);
  if (!f) {
    m_log(std::string(direction) + " unreadable frame of " + std::to_string(bytes.size()) + " bytes");
    return;
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %s to %s ctl 0x%02X%s%s %zu bytes%s", direction,
                shared::addressText(f->source).c_str(), shared::addressText(f->destination).c_str(), f->control,
                f->pid ? " PID 0x" : "", f->pid ? hex(*f->pid).c_str() : "", f->info.size(), isLost ? " (lost)" : "");
  m_log(buf);
}

void Simulator::emit(std::vector<std::uint8_t> frame) {
  if (m_config.modern) modern::clearAddressMarks(frame);
  ++m_stats.framesSent;
  m_txFreeAt = std::max(m_txFreeAt, m_now) + airtimeMs(frame.size());
  const bool isLost = lost();
  logFrame(">", frame, isLost);
  if (isLost) {
    ++m_stats.framesLost;
    return;
  }
  std::vector<std::uint8_t> kiss;
  if (m_decoder.smackSeen()) appendSmackFrame(frame, kiss);
  else appendKissFrame(frame, kiss);
  if (m_output) m_output(kiss);
}

void Simulator::transmitOne() {
  std::vector<std::uint8_t> frame;
  if (!m_urgent.empty()) {
    frame = std::move(m_urgent.front());
    m_urgent.pop_front();
  } else if (!nextStatusFrame(frame) && !nextBroadcastFrame(frame)) {
    // Nothing to send after all: look again a millisecond later.
    m_txFreeAt = m_now + 1;
    return;
  }
  emit(frame);
}

bool Simulator::nextStatusFrame(std::vector<std::uint8_t>& frame) {
  using namespace shared::fixed_address;
  if (m_fullNotice) {
    m_fullNotice = false;
    const std::string text = m_config.modern ? modern::nulEnded("PB Full.") : "PB Full.";
    frame = buildUiFrame(pbfull(), m_broadcast, kPidNoLayer3, textBytes(text));
    return true;
  }
  if (m_queueChanged || m_nextPblist <= m_now) {
    m_queueChanged = false;
    m_nextPblist = m_now + m_config.pblistMs;
    if (m_config.broadcastOpen) frame = buildUiFrame(pblist(), m_broadcast, kPidNoLayer3, textBytes(queueText()));
    else if (m_config.modern)
      frame = buildUiFrame(pbshut(), m_broadcast, kPidNoLayer3, textBytes(modern::nulEnded(modern::kClosedText)));
    else frame = buildUiFrame(pbshut(), m_broadcast, kPidNoLayer3, textBytes("PB Shut."));
    return true;
  }
  if (m_nextBbstat <= m_now) {
    m_nextBbstat = m_now + m_config.bbstatMs;
    m_statusPending = true;
    std::string text = m_config.bbsOpen ? "Open ABCD:" : "Shut: ABCD";
    for (const auto& call : m_link->connected()) text += " " + call;
    if (m_config.modern) text = modern::bbstatText(m_config.bbsOpen && !m_config.clockWrong, m_link->connected());
    frame = buildUiFrame(bbstat(), m_bbs, kPidNoLayer3, textBytes(text));
    return true;
  }
  if (m_statusPending) {
    m_statusPending = false;
    const std::string text = "B:" + std::to_string(m_stats.broadcastBytes) + " Q:" + std::to_string(m_queue.size()) +
                             " F:" + std::to_string(m_store.size());
    frame = buildUiFrame(shared::fixed_address::status(), m_bbs, kPidNoLayer3,
                         textBytes(m_config.modern ? modern::nulEnded(text) : text));
    return true;
  }
  if (m_nextTlm <= m_now) {
    m_nextTlm = m_now + m_config.tlmMs;
    std::vector<std::uint8_t> info;
    putLe32(info, unixTime());
    // A few plausible channels: battery mV, bus mA, two temperatures, frames sent.
    putLe16(info, static_cast<std::uint16_t>(13800 - (m_now / 1000) % 200));
    putLe16(info, static_cast<std::uint16_t>(420 + m_queue.size() * 15));
    info.push_back(static_cast<std::uint8_t>(21 + (m_now / 60000) % 5));
    info.push_back(static_cast<std::uint8_t>(17));
    putLe32(info, m_stats.framesSent);
    frame = buildUiFrame(tlm(), m_bbs, kPidNoLayer3, info);
    return true;
  }
  if (m_nextKeps <= m_now) {
    m_nextKeps = m_now + m_config.kepsMs;
    frame = buildUiFrame(kepset(), m_bbs, kPidNoLayer3, textBytes(formatTle(m_config.elements)));
    return true;
  }
  return false;
}

bool Simulator::directoryFrame(std::size_t index, std::uint32_t& offset, std::size_t maxFragment,
                               std::vector<std::uint8_t>& frame) {
  const auto& files = m_store.files();
  if (index >= files.size()) return false;
  const SatFile& f = files[index];
  const auto header = f.header();
  if (offset >= header.size()) return false;
  const std::size_t len = std::min<std::size_t>(maxFragment, header.size() - offset);
  DirectoryFragment frag;
  frag.fileNumber = f.number;
  frag.offset = offset;
  frag.tOld = tOld(index);
  frag.tNew = tNew(index);
  frag.data = header.subspan(offset, len);
  if (m_config.modern) {
    frag.flags = modern::directoryFlags(offset, len, header.size());
  } else if (offset + len >= header.size()) {
    frag.flags = kDirLastFragment;
    if (index + 1 == files.size()) frag.flags |= kDirNewest;
  }
  const auto info = buildDirectoryInfo(frag);
  frame = buildUiFrame(shared::fixed_address::qst1(), m_broadcast, kPidDirectory, info);
  m_stats.broadcastBytes += static_cast<std::uint32_t>(info.size());
  ++m_stats.directoryFrames;
  offset += static_cast<std::uint32_t>(len);
  return true;
}

bool Simulator::filePieceFrame(const SatFile& file, std::uint32_t offset, std::uint32_t end, std::uint32_t& sent,
                               std::vector<std::uint8_t>& frame) {
  // `sent` carries the block size in and the bytes sent out.
  const std::uint32_t size = static_cast<std::uint32_t>(file.bytes.size());
  end = std::min(end, size);
  if (offset >= end || offset > kMaxOffset) return false;
  const std::uint32_t len = std::min(sent, end - offset);
  FilePiece piece;
  piece.fileNumber = file.number;
  piece.fileType = file.fileType;
  piece.offset = offset;
  piece.lastByte = offset + len == size;
  piece.lengthField = m_pieceCount++ % 3 == 2;  // both forms are on the air
  piece.data = std::span(file.bytes).subspan(offset, len);
  const auto info = m_config.modern ? modern::fileInfo(piece) : buildFileInfo(piece);
  frame = buildUiFrame(shared::fixed_address::qst1(), m_broadcast, kPidFile, info);
  m_stats.broadcastBytes += static_cast<std::uint32_t>(info.size());
  ++m_stats.fileFrames;
  sent = len;
  return true;
}

bool Simulator::jobFrame(Job& job, std::vector<std::uint8_t>& frame) {
  if (job.directory) {
    while (job.entryIndex < job.entries.size()) {
      const std::size_t index = job.entries[job.entryIndex];
      const bool ok = directoryFrame(index, job.fragmentOffset, job.block, frame);
      if (job.fragmentOffset >= m_store.files()[index].headerLength) {
        ++job.entryIndex;
        job.fragmentOffset = 0;
      }
      if (ok) return true;
    }
    return false;
  }
  const SatFile& file = m_store.files()[job.fileIndex];
  while (job.rangeIndex < job.ranges.size()) {
    const ByteRange& r = job.ranges[job.rangeIndex];
    std::uint32_t len = static_cast<std::uint32_t>(job.block);
    std::uint32_t end = r.end;
    if (m_config.modern) {
      // Whole pieces only, even for a shorter hole.
      job.position = modern::pieceStart(job.position);
      end = modern::pieceEnd(job.position, static_cast<std::uint32_t>(file.bytes.size()));
      len = modern::kPieceSize;
    }
    const bool ok = filePieceFrame(file, job.position, end, len, frame);
    if (ok) job.position += len;
    if (!ok || job.position >= r.end) {
      ++job.rangeIndex;
      if (job.rangeIndex < job.ranges.size()) job.position = job.ranges[job.rangeIndex].start;
    }
    if (ok) return true;
  }
  return false;
}

bool Simulator::nextBroadcastFrame(std::vector<std::uint8_t>& frame) {
  const std::size_t n = m_store.size();
  if (!m_config.broadcastOpen || n == 0) return false;
  const std::uint32_t turn = m_broadcastTurn++;
  if (!m_queue.empty() && (turn % 4 != 3 || !m_config.idleDirectory)) {
    while (!m_queue.empty()) {
      Job& job = *m_queue.front();
      const bool ok = jobFrame(job, frame);
      if (ok) job.airtime += airtimeMs(frame.size());
      const bool done = job.directory ? job.entryIndex >= job.entries.size() : job.rangeIndex >= job.ranges.size();
      // A long request gives way after its slice; the station asks again
      // for what it still lacks.
      const bool expired = !done && job.airtime >= m_config.jobSliceMs;
      if (done || expired) {
        m_log("request of " + job.call + (done ? " served" : " ended after its time slice"));
        m_queue.pop_front();
        m_queueChanged = true;
      }
      if (ok) return true;
    }
  }
  if (m_queue.empty() && m_config.idleFiles && (turn % 2 == 1 || !m_config.idleDirectory)) {
    const std::size_t index = n - 1 - (m_fileRotation.index % n);
    const SatFile& file = m_store.files()[index];
    std::uint32_t len = static_cast<std::uint32_t>(m_config.filePiece);
    if (filePieceFrame(file, m_fileRotation.offset, static_cast<std::uint32_t>(file.bytes.size()), len, frame)) {
      m_fileRotation.offset += len;
      if (m_fileRotation.offset >= file.bytes.size()) {
        ++m_fileRotation.index;
        m_fileRotation.offset = 0;
      }
      return true;
    }
    ++m_fileRotation.index;
    m_fileRotation.offset = 0;
  }
  if (!m_config.idleDirectory) return false;
  const std::size_t index = n - 1 - (m_dirRotation.index % n);
  const bool ok = directoryFrame(index, m_dirRotation.offset, m_config.dirFragment, frame);
  if (m_dirRotation.offset >= m_store.files()[index].headerLength) {
    ++m_dirRotation.index;
    m_dirRotation.offset = 0;
  }
  return ok;
}

}  // namespace corvan::satsim
