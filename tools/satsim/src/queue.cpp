// SPDX-License-Identifier: GPL-3.0-or-later
// The broadcast queue: requests heard and answered at once, one first-in
// first-out queue for every station with a few places each, its PBLIST text,
// and the requests of the neighbouring stations.
#include <corvan/satsim/simulator.h>

#include <algorithm>
#include <cstdio>

#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"
#include "job.h"

namespace corvan::satsim {

// Takes requests for files and directory entries, answers each one and puts the accepted ones at
// the end of m_queue. handleRequest() parses the frame, works out what would have to be sent, and
// only then checks whether the station may have a place. The neighbours' requests are built as
// real frames and take the same path, so they compete under the same limits. Both dialects share
// this logic; they differ in the answer texts and in how a second request from a queued station is
// treated.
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

// Classic form: "PB: CALL1 CALL2\D", where \D marks a directory request; the order is that of the
// queue.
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

void Simulator::handleRequest(const Ax25Frame& frame) {
  ++m_stats.requests;
  const std::string call = shared::addressText(frame.source);
  // With the broadcast shut, a classic station hears nothing, while a modern one is refused.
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
    // Without a refusal code there is nothing to tell the station, so the request is only logged;
    // otherwise the enum's value is the number sent after "NO -".
    if (bad->refusal == RequestRefusal::None) {
      m_log("unreadable request from " + call + ", ignored");
      return;
    }
    answer(frame.source, "NO -" + std::to_string(static_cast<int>(bad->refusal)));
    return;
  }
  if (const auto* ack = std::get_if<ReceiptAck>(&parsed)) {
    m_log(call + " acknowledges receipt of file " + upperHex(ack->fileNumber));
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
    // The job keeps an index, not a pointer, so it depends on the order of the files in the store
    // staying the same while it is queued.
    job->fileIndex = static_cast<std::size_t>(it - files.begin());
    job->ranges = requestedRanges(*req, size);
    // File frames carry 24-bit offsets, so a larger file cannot be addressed. The test for empty
    // ranges also protects the access to ranges[0] below.
    if (size > kMaxOffset || job->ranges.empty()) {
      answer(frame.source, "NO -3");
      return;
    }
    // A block size of 0 means the station leaves the choice to us; others are forced into 16..244,
    // so 5 becomes 16 and 500 becomes 244.
    job->block = req->blockSize ? std::clamp<std::size_t>(req->blockSize, 16, 244) : m_config.filePiece;
    job->position = job->ranges[0].start;
    m_log("file request from " + call + ": " + upperHex(req->fileNumber) +
          (req->wholeFile ? " whole" : ", " + std::to_string(job->ranges.size()) + " holes"));
  } else {
    const auto& dreq = std::get<DirectoryRequest>(parsed);
    job->directory = true;
    // std::clamp needs its upper bound to be no less than the lower one, so dirFragment must be at
    // least 16.
    job->block = dreq.blockSize ? std::clamp<std::size_t>(dreq.blockSize, 16, m_config.dirFragment)
                                : m_config.dirFragment;
    for (std::size_t i = 0; i < m_store.size(); ++i) {
      const std::uint32_t lo = tOld(i), hi = tNew(i);
      for (const auto& span : dreq.spans) {
        // Holes are half-open, 0xFFFFFFFF standing for "to the end".
        const bool below = span.end != 0xFFFFFFFFu && span.end <= lo;
        // The entry's own range includes both ends. For an entry of 250..399, a hole of 100..250
        // ends just before it and misses, while 399..400 still touches it.
        if (!below && span.start <= hi) {
          job->entries.push_back(i);
          // One matching hole is enough; going on would list the entry twice when two holes
          // overlap it.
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
    // A directory request or a whole-file request is refused aloud; only a hole list stays silent.
    if (!req || req->wholeFile) answer(frame.source, "NO -1");
    return;
  }
  // The common limit comes before the station's own, so a full queue sets m_fullNotice even if the
  // station had used up its places anyway.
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
  // Nothing matched the holes: the station gets its OK, but an empty job would take up a place
  // with nothing to send.
  if (job->directory && job->entries.empty()) return;
  m_queue.push_back(std::move(job));
  m_queueChanged = true;
}

// One of the other stations asks for something: mostly a file (whole, or a
// stretch of it), now and then the whole directory.
void Simulator::neighbourRequest() {
  char call[8];
  // The remainder is 0..N-1, so the numbers run from 01 to N. neighbours must not be 0 here, since
  // the remainder would be undefined.
  std::snprintf(call, sizeof call, "SIMS%02u", static_cast<unsigned>(1 + m_neighbourRng() % std::min(m_config.neighbours, 99u)));
  Ax25Frame f;
  f.destination = m_broadcast;
  f.source = *shared::encodeAddress(call);
  f.control = ctl::kUi;
  std::vector<std::uint8_t>& info = f.info;
  // About three requests in ten are for the directory. An empty store always leads here, which
  // keeps the remainder by m_store.size() below from dividing by zero.
  if (m_store.size() == 0 || m_neighbourRng() % 10 < 3) {
    f.pid = kPidDirectory;
    // 244, 0 is the block size, low byte first; the single hole that follows runs from 0 to the
    // end marker and so asks for every entry.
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
      // Needs a file with at least one byte; the offset then always falls inside it.
      const std::uint32_t offset = m_neighbourRng() % size;
      putLe16(info, static_cast<std::uint16_t>(offset & 0xFFFF));
      info.push_back(static_cast<std::uint8_t>(offset >> 16));
      // The hole is 1 to 4000 bytes long but never runs past the file: at offset 4500 of 5000
      // bytes it is cut to at most 500.
      putLe16(info, static_cast<std::uint16_t>(std::min<std::uint32_t>(size - offset, 1 + m_neighbourRng() % 4000)));
    }
  }
  handleRequest(f);
}

}  // namespace corvan::satsim
