// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/fill_policy.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <corvan/shared/request_table.h>

#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "broadcast/request_table.h"
#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "core/hooks.h"
#include "core/timer_ids.h"
#include "link/connected_link.h"
#include "link/pool.h"
#include "requests/pool_share.h"
#include "requests/request_pacing.h"

namespace corvan::engine {

namespace rs = shared::request_status;

namespace {

constexpr std::uint32_t kLargestHoleLimit = 4096000;  // 0x3E8000
constexpr std::uint32_t kBigHole = 65536;
constexpr std::uint16_t kBigHoleRequest = 65535;
constexpr std::uint32_t kUpToDateQuiet = 1800;  // seconds without directory requests
// Bytes that take about the request spacing to broadcast at 9600 bps.
constexpr std::uint64_t kSmallRequestBytes = 2400;

FillState& fillOf(Engine& engine) { return engine.requestState.fill; }

unsigned long ul(std::uint32_t v) { return static_cast<unsigned long>(v); }

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return out;
}

// The station callsign as the satellite writes it in its lists.
std::string stationText(const Engine& engine) { return upper(engine.settings.callsign); }

bool send(Engine& engine, std::uint8_t pid, const std::vector<std::uint8_t>& body) {
  // A request that cannot be sent is dropped; the next cycle tries again.
  return SendUIFrame(engine, engine.ax25.broadcast, pid, body) == 1;
}

void showAuto(Engine& engine, std::uint32_t fileNumber) {
  engine.sink.status(StatusPane::AutoRequest, format("AUTO %lX", ul(fileNumber)));
}

void startRequestTimer(Engine& engine) {
  const int r = engine.requestState.random.next();
  const std::uint32_t period = 300 + static_cast<std::uint32_t>(static_cast<long>(r) * 2700 / 32768);
  engine.timers.start(timer_id::kAutoRequest, period);
}

std::size_t countOf(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The text of a UI frame behind control and PID, cut at its first line feed
// and its first carriage return.
std::string responseText(const ReceivedFrame& frame) {
  const auto rest = frame.afterAddress();
  if (rest.size() < 2) return {};
  std::string text(rest.begin() + 2, rest.end());
  const auto cut = text.find_first_of("\n\r");
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

}  // namespace

std::vector<RequestedHole> encodeFileHoles(const std::vector<Hole>& holes, std::size_t first, bool forward,
                                           std::uint32_t maxBytes, RandomSource& random) {
  std::vector<RequestedHole> out;
  std::uint64_t total = 0;
  for (std::size_t i = first; i < holes.size() && out.size() < kMaxRequestHoles;) {
    const Hole& h = holes[i];
    const std::uint64_t size = h.end > h.start ? static_cast<std::uint64_t>(h.end) - h.start : 0;
    RequestedHole entry;
    std::uint64_t length;
    if (size >= kBigHole) {
      const bool fromEnd = random.below(3) == 0;
      entry.offset = fromEnd && h.end <= kLargestHoleLimit ? h.end - kBigHoleRequest : h.start;
      length = kBigHoleRequest;
    } else {
      entry.offset = h.start;
      length = size;
    }
    if (total + length > maxBytes) length = maxBytes - total;
    entry.length = static_cast<std::uint16_t>(length);
    total += length;
    out.push_back(entry);
    if (total >= maxBytes) break;
    if (forward) {
      ++i;
    } else {
      if (i == 0) break;
      --i;
    }
  }
  return out;
}

std::vector<RequestedHole> chooseFileHoles(const std::vector<Hole>& holes, bool sizeKnown, std::uint32_t maxBytes,
                                           RandomSource& random) {
  if (holes.empty()) return {};
  std::size_t first = 0;
  bool forward = true;
  if (sizeKnown) {
    if (random.below(3) != 0) {
      first = holes.size() - 1;
      forward = false;
    }
    if (random.below(4) == 0) {
      std::uint32_t largest = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < holes.size(); ++i) {
        const Hole& h = holes[i];
        if (h.end >= kLargestHoleLimit || h.end <= h.start) continue;
        if (h.end - h.start > largest) {
          largest = h.end - h.start;
          at = i;
        }
      }
      if (largest >= 4096) first = at;
    }
  }
  return encodeFileHoles(holes, first, forward, maxBytes, random);
}

bool heardRecently(const Engine& engine, std::uint32_t fileNumber) {
  if (fileNumber == 0) return false;
  const FileReceptionState& files = engine.broadcast.files;
  const std::size_t ring = files.heardRing.size();
  const std::size_t window =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(engine.requestState.fill.queueFileCount, 1)), 1, ring);
  const std::size_t next = files.heardIndex % ring;
  for (std::size_t k = 1; k <= window; ++k)
    if (files.heardRing[(next + ring - k) % ring] == fileNumber) return true;
  return false;
}

namespace {

// The status byte of a record follows its file number and time stamp.
constexpr std::size_t kStatusAt = 8;

// Both answers of PickFillTarget, from one pass over the table under one lock.
struct FillChoice {
  std::uint32_t plain = 0;
  std::uint32_t preferHeard = 0;  // in a pool: this station's share, 0 = nothing to ask for now
  bool pooled = false;
};

struct Best {
  bool have = false;
  shared::RequestRecord record;
  std::uint8_t code = 0;
  void take(const shared::RequestRecord& r, std::uint8_t c) {
    record = r;
    code = c;
    have = true;
  }
};

// The callsign of a queue list entry ("G4ABC" or "G4ABC\D").
std::string_view queueEntryCall(std::string_view entry) {
  if (entry.size() >= 2 && entry.substr(entry.size() - 2) == "\\D") entry.remove_suffix(2);
  return entry;
}

// The station is in the queue list heard now; the one listed longest ago
// makes room when the memory is full.
void noteListed(FillState& fill, std::string_view call, std::uint64_t now) {
  auto& listed = fill.lastListed;
  auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& l) { return l.first == call; });
  if (it == listed.end()) {
    if (listed.size() >= kMaxListedStations)
      it = std::min_element(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    else
      it = listed.insert(listed.end(), {std::string(), 0});
    it->first.assign(call);
  }
  it->second = now;
}

// In a pool, a directory request of another station in the queue brings the
// directory to this one too.
bool directoryAskedInPool(const Engine& engine) {
  if (!poolListening(engine)) return false;
  const std::string self = shared::addressText(engine.ax25.own);
  for (const std::string& e : engine.requestState.fill.queued)
    if (queueEntryCall(e) != e && queueEntryCall(e) != self) return true;
  return false;
}

// `passOver`: a file not to choose (the one being served), 0 for none.
// `queueingAhead`: for the request queued behind the one served.
FillChoice pickFillTargets(Engine& engine, std::uint32_t passOver = 0, bool queueingAhead = false) {
  FillChoice choice;
  const std::uint32_t target = fillOf(engine).target;
  // Alone, of equally wanted files the oldest goes first; in a pool, the
  // stations divide them (pool_share.h).
  const bool pooled = poolListening(engine);
  const std::string self = pooled ? shared::addressText(engine.ax25.own) : std::string();
  const std::vector<std::string> peers = pooled ? activePoolPeers(engine) : std::vector<std::string>();
  auto earlier = [&](const shared::RequestRecord& a, const shared::RequestRecord& b) {
    if (!pooled) return a.timeStamp < b.timeStamp;
    return shareKey(self, peers, a.fileNumber) < shareKey(self, peers, b.fileNumber);
  };
  // While the satellite serves a queue, what it broadcasts now comes to every
  // station of the pool: asking for it again would only have it broadcast
  // twice. Another station's file is asked for only while that station is
  // not in the queue (it has asked for something else, or is away), and
  // after an empty queue only once its owner has had time to ask first.
  const FillState& fill = fillOf(engine);
  const std::uint64_t now = engine.clock.nowMs();
  // Between two requests of its own a station leaves the list for a moment:
  // only one not listed for a while has nothing in hand.
  auto listedLately = [&](std::string_view call) {
    return std::any_of(fill.lastListed.begin(), fill.lastListed.end(), [&](const auto& l) {
      return l.first == call && now - l.second < kPoolHelpGraceMs;
    });
  };
  const bool busy = !fill.queued.empty();
  // While the directory is still coming in, the owners of the files it
  // brings have not yet had their turn.
  const bool directoryWhole = engine.broadcast.directory.holes.holes().size() <= 1;
  const bool ownersHadTheirTurn =
      directoryWhole && (busy || (fill.queueEmptySinceMs && now - *fill.queueEmptySinceMs >= kPoolHelpGraceMs));
  // Of the others free to help (none of their own in the queue lately), one
  // helps: the one of the highest score for the file after its owner.
  std::vector<std::string> idlePeers;
  for (const std::string& p : peers)
    if (!listedLately(p)) idlePeers.push_back(p);
  auto ourShare = [&](std::uint32_t file) {
    if ((busy && heardRecently(engine, file)) || (queueingAhead && askedAndAwaited(engine, file))) return false;
    const std::string_view owner = shareOwner(self, peers, file);
    if (owner == self) return true;
    if (!ownersHadTheirTurn || listedLately(owner)) return false;
    std::vector<std::string> helpers;
    for (const std::string& p : idlePeers)
      if (p != owner) helpers.push_back(p);
    return shareOwner(self, helpers, file) == self;
  };
  withRequestTable(engine, [&](std::span<std::uint8_t> table) {
    Best plain, heard, share;
    const std::size_t n = shared::requestRecordCount(table);
    for (std::size_t i = 0; i < n; ++i) {
      // Most records are not wanted: their status byte alone rules them out.
      const std::uint8_t code = table[i * shared::kRequestRecordSize + kStatusAt] & rs::kCodeMask;
      if (!shared::isWantedStatus(code)) continue;
      const shared::RequestRecord r = shared::readRequestRecord(table, i);
      if (r.fileNumber == 0 || (passOver != 0 && r.fileNumber == passOver)) continue;
      if (!plain.have || code > plain.code || (code == plain.code && earlier(r, plain.record)))
        plain.take(r, code);
      // Preferring heard files, a tie goes to an earlier one only when it was
      // heard and is not the current target.
      if (!heard.have || code > heard.code ||
          (code == heard.code && earlier(r, heard.record) && r.fileNumber != target &&
           heardRecently(engine, r.fileNumber)))
        heard.take(r, code);
      if (pooled && ourShare(r.fileNumber) &&
          (!share.have || code > share.code || (code == share.code && earlier(r, share.record))))
        share.take(r, code);
    }
    if (plain.have) choice.plain = plain.record.fileNumber;
    if (heard.have) choice.preferHeard = heard.record.fileNumber;
    choice.pooled = pooled;
    if (pooled) choice.preferHeard = share.have ? share.record.fileNumber : 0;
  });
  return choice;
}

}  // namespace

std::uint32_t PickFillTarget(Engine& engine, bool preferHeard) {
  const FillChoice choice = pickFillTargets(engine);
  return preferHeard ? choice.preferHeard : choice.plain;
}

std::vector<std::uint8_t> directoryRequestBody(const std::vector<Hole>& holes) {
  std::vector<std::uint8_t> body{0x10};
  put16(body, kRequestBlockSize);
  for (std::size_t i = 0; i < holes.size() && i < kMaxRequestHoles; ++i) {
    put32(body, holes[i].start);
    put32(body, holes[i].end);
  }
  return body;
}

std::vector<std::uint8_t> fileRequestBody(std::uint32_t fileNumber, std::span<const RequestedHole> holes) {
  std::vector<std::uint8_t> body{static_cast<std::uint8_t>(holes.empty() ? 0x10 : 0x12)};
  put32(body, fileNumber);
  put16(body, kRequestBlockSize);
  for (const RequestedHole& h : holes) {
    put16(body, h.offset & 0xFFFF);
    body.push_back(static_cast<std::uint8_t>((h.offset >> 16) & 0xFF));
    put16(body, h.length);
  }
  return body;
}

std::vector<std::uint8_t> receiptAckBody(std::uint32_t fileNumber, std::string_view callsign) {
  std::vector<std::uint8_t> body{0x11};
  put16(body, 0);
  put32(body, fileNumber);
  body.insert(body.end(), callsign.begin(), callsign.end());
  return body;
}

void RequestDirectoryFill(Engine& engine) {
  FillState& fill = fillOf(engine);
  engine.sink.status(StatusPane::AutoRequest, "Auto Dir");
  fill.target = 0;
  const std::vector<Hole>& holes = engine.broadcast.directory.holes.holes();
  if (holes.empty()) return;
  const auto count = std::min(holes.size(), kMaxRequestHoles);
  engine.log(kBlack, format("Auto: Request directory fill, %d holes", static_cast<int>(count)));
  if (engine.settings.autoFillType == 1) fill.directoryLock = true;
  if (send(engine, kPidDirectory, directoryRequestBody(holes))) noteRequestSent(engine, true, 0, {});
}

void RequestFileFill(Engine& engine, std::uint32_t fileNumber) {
  FillState& fill = fillOf(engine);
  auto slot = findSlot(engine, fileNumber);
  if (!slot) slot = openSlot(engine, fileNumber);
  if (!slot) return;
  const ReceptionSlot& s = engine.broadcast.files.downloads[static_cast<std::size_t>(*slot)];
  if (s.holes.empty()) {
    saveSlot(engine, *slot);
    return;
  }
  const std::vector<Hole>& holes = s.holes.holes();
  if (holes.size() == 1 && holes[0].start == 0 && holes[0].end >= 0x7FFFFFFFu) {
    fill.target = fileNumber;
    if (send(engine, kPidFile, fileRequestBody(fileNumber, {}))) noteRequestSent(engine, false, fileNumber, {});
    engine.log(kBlack, format("Auto: Request fill of file %lX", ul(fileNumber)));
    showAuto(engine, fileNumber);
    return;
  }
  fill.target = fileNumber;
  const auto chosen = chooseFileHoles(holes, s.fileSize != 0, fill.maxRequestBytes, engine.requestState.random);
  engine.log(kBlack, format("Auto: Request fill of file %lX, %d holes", ul(fileNumber), static_cast<int>(chosen.size())));
  showAuto(engine, fileNumber);
  if (send(engine, kPidFile, fileRequestBody(fileNumber, chosen))) noteRequestSent(engine, false, fileNumber, chosen);
}

namespace {

bool directoryWantsFill(const Engine& engine) {
  const DirectoryState& d = engine.broadcast.directory;
  return !d.holes.empty() && !(d.holes.size() == 1 && engine.now() - d.upToDateTime < kUpToDateQuiet);
}

// The request queued behind the one being served: the holes its answer has
// already passed, else the next wanted file, else the directory's holes.
void requestAhead(Engine& engine) {
  FillState& fill = fillOf(engine);
  const OwnRequest current = fill.own.front();
  const FillChoice next = pickFillTargets(engine, current.directory ? 0 : current.fileNumber, true);
  const std::uint32_t nextFile = next.preferHeard || next.pooled ? next.preferHeard : next.plain;
  if (!current.directory) {
    const auto slot = findSlot(engine, current.fileNumber);
    if (slot) {
      const ReceptionSlot& s = engine.broadcast.files.downloads[static_cast<std::size_t>(*slot)];
      const std::vector<Hole> passed = holesPassed(s.holes.holes(), current.holes, s.fileSize);
      std::uint64_t bytes = 0;
      for (const Hole& h : passed) bytes += h.end - h.start;
      // A few passed bytes would leave the channel idle behind them (the
      // next request may follow only after kRequestSpacingMs): a next file
      // goes first, and they are asked for while it is served.
      const bool small = bytes < kSmallRequestBytes && nextFile != 0 && !fill.directoryLock;
      if (!passed.empty() && !small) {
        const auto chosen = encodeFileHoles(passed, 0, true, fill.maxRequestBytes, engine.requestState.random);
        fill.target = current.fileNumber;
        engine.log(kBlack, format("Auto: Request fill of file %lX, %d holes", ul(current.fileNumber),
                                  static_cast<int>(chosen.size())));
        showAuto(engine, current.fileNumber);
        if (send(engine, kPidFile, fileRequestBody(current.fileNumber, chosen)))
          noteRequestSent(engine, false, current.fileNumber, chosen);
        return;
      }
    }
  }
  if (fill.directoryLock) return;
  if (nextFile != 0) {
    fill.target = nextFile;
    std::error_code ec;
    if (!findSlot(engine, nextFile) && !std::filesystem::exists(satelliteFile(downloadFileName(nextFile, "HOL")), ec)) {
      // Nothing of it is here yet: the whole file is asked for, and its slot
      // opens with its first frame, as for any wanted file heard.
      if (send(engine, kPidFile, fileRequestBody(nextFile, {}))) noteRequestSent(engine, false, nextFile, {});
      engine.log(kBlack, format("Auto: Request fill of file %lX", ul(nextFile)));
      showAuto(engine, nextFile);
      return;
    }
    RequestFileFill(engine, nextFile);
    return;
  }
  if (!current.directory && directoryWantsFill(engine) && !directoryAskedInPool(engine)) RequestDirectoryFill(engine);
}

// The queue list's entries: the callsigns after "PB:" (or the whole modern text).
std::vector<std::string_view> queueEntries(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.find("Empty.") != std::string_view::npos) return out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!word.empty() && word.back() != ':' && word != "PB") out.push_back(word);
    at = end + 1;
  }
  return out;
}

}  // namespace

void OnAutoIdle(Engine& engine) {
  FillState& fill = fillOf(engine);
  engine.timers.kill(timer_id::kAutoRequest);
  // "Auto Fill" off: the station sends no request of its own.
  if (!engine.settings.autoFill) return;
  if (!mayRequestNow(engine)) return;
  if (queueAheadDue(engine)) {
    requestAhead(engine);
    return;
  }
  fill.tail = true;
  if (fill.directoryLock) {
    if (fill.target != 0) RequestFileFill(engine, fill.target);
    else RequestDirectoryFill(engine);
    return;
  }
  const FillChoice choice = pickFillTargets(engine);
  std::uint32_t f = choice.preferHeard;
  if (f == 0 && !choice.pooled) f = choice.plain;
  if (f != 0) {
    fill.target = f;
    RequestFileFill(engine, f);
    return;
  }
  const DirectoryState& d = engine.broadcast.directory;
  if ((d.holes.size() == 1 && engine.now() - d.upToDateTime < kUpToDateQuiet) || directoryAskedInPool(engine)) {
    engine.sink.status(StatusPane::AutoRequest, "Auto Idle");
    return;
  }
  RequestDirectoryFill(engine);
}

void OnQueueAnnouncement(Engine& engine, std::string_view text) {
  FillState& fill = fillOf(engine);
  engine.sink.status(StatusPane::QueueText, text);
  fill.queueFileCount = 0;
  if (!engine.settings.autoFill) return;

  int e = 0;
  if (text.find("Empty.") == std::string_view::npos) {
    e = static_cast<int>(std::min<std::size_t>(countOf(text, " "), 21));
    const int files = e - static_cast<int>(countOf(text, "\\D"));
    fill.queueFileCount = std::clamp(files, 0, 18);
  }

  const std::vector<std::string_view> entries = queueEntries(text);
  fill.queued.clear();
  for (std::string_view entry : entries) {
    if (fill.queued.size() >= 21) break;  // the most a list holds
    fill.queued.emplace_back(entry);
  }
  for (std::string_view entry : entries) noteListed(fill, queueEntryCall(entry), engine.clock.nowMs());
  if (!entries.empty()) fill.queueEmptySinceMs.reset();
  else if (!fill.queueEmptySinceMs) fill.queueEmptySinceMs = engine.clock.nowMs();

  const std::string call = stationText(engine);
  // After a request of ours the list tells at once what became of it.
  if (onOwnQueueList(engine, entries, call)) return;
  const std::size_t at = call.empty() ? std::string_view::npos : text.find(call);
  const bool listed = at != std::string_view::npos;
  bool schedule = false;
  if (listed && (e < 18 || fill.force)) {
    fill.force = false;
    if (text.find(' ', at + call.size()) != std::string_view::npos) {
      fill.tail = false;
    } else if (!fill.tail) {
      fill.tail = true;
      const int action = engine.settings.eoqAction;
      if (action == 1) schedule = true;
      else if (action == 2) schedule = engine.requestState.random.below(5) == 4;
    }
  } else {
    fill.tail = true;
  }

  // The table is read at most once here: nothing below changes it.
  std::optional<std::uint32_t> picked;
  auto pick = [&] {
    if (!picked) picked = PickFillTarget(engine, false);
    return *picked;
  };
  if (!schedule && listed) {
    const bool directoryQueued = text.find(call + "\\D") != std::string_view::npos;
    if (fill.target == 0 || !directoryQueued || pick() == 0) return;
  }
  if (pick() != 0 || e - fill.queueFileCount < 12 || e < 18) startRequestTimer(engine);
}

void onQueueState(Engine& engine, std::string_view text) { engine.sink.status(StatusPane::QueueText, text); }

void OnBroadcastResponse(Engine& engine, const ReceivedFrame& frame) {
  const auto rest = frame.afterAddress();
  if (rest.size() < 2 || (rest[0] & static_cast<std::uint8_t>(~ax25_control::kPf)) != ax25_control::kUi) return;
  std::string text = responseText(frame);
  if (isModernProtocol(engine)) text = withoutTrailingNuls(text);
  if (!text.empty() && std::isprint(static_cast<unsigned char>(text[0]))) engine.sink.monitor(text);
  if (!shared::addressEqual(frame.destination, engine.requestState.link.source)) return;
  engine.log(kBlack, text);
  const auto no = text.find("NO -");
  if (no == std::string::npos) {
    if (text.rfind("OK", 0) == 0) onOwnAnswer(engine, true);
    return;
  }
  std::size_t i = no + 4;
  while (i < text.size() && text[i] == ' ') ++i;
  int code = -1;
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    code = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && code < 1000)
      code = code * 10 + (text[i++] - '0');
  }
  FillState& fill = fillOf(engine);
  // The answer is to the oldest request of ours still waiting for one.
  const std::uint32_t asked = onOwnAnswer(engine, false);
  switch (code) {
    case 1:
      engine.log(kDarkRed, "Broadcast queue full.");
      break;
    case 2:
    case 3: {
      engine.log(kRed, code == 2 ? "Requested file doesn't exist." : "File unable to be broadcast.");
      fill.directoryLock = false;
      const std::uint32_t refused = asked != 0 ? asked : fill.target;
      SetRequestStatus(engine, refused, rs::kError);
      // The refused file is no longer being filled; a target left set would
      // hold back the immediate requests for new entries.
      if (refused == fill.target) fill.target = 0;
      if (fill.own.empty() && engine.settings.autoFill) scheduleSoon(engine);
      break;
    }
    case 4:
    case 5:
      engine.log(kRed, "Directory request error.");
      break;
    default:
      engine.log(kRed, "Unknown response.");
      break;
  }
}

void OnNewDirectoryEntry(Engine& engine, std::uint32_t fileNumber, char letter) {
  FillState& fill = fillOf(engine);
  if (letter == 'M' && fill.mine.insert(fileNumber).second && fill.mine.size() > kMaxMineFiles) {
    fill.mine.erase(fill.mine.begin());
    if (!fill.mineCapLogged) {
      fill.mineCapLogged = true;
      engine.log(kRed, format("More than %d files for this station: the oldest are not acknowledged",
                              static_cast<int>(kMaxMineFiles)));
    }
  }
  if (!engine.settings.autoFill || fill.target != 0 || fill.directoryLock) return;
  const int type = engine.settings.autoFillType;
  const bool wanted = std::string_view("MPA123").find(letter) != std::string_view::npos;
  if ((type == 2 && letter == 'M') || (type == 3 && wanted)) RequestFileFill(engine, fileNumber);
}

void onFileDownloaded(Engine& engine, std::uint32_t fileNumber) {
  FillState& fill = fillOf(engine);
  if (fileNumber != 0 && fileNumber == fill.target) {
    fill.target = 0;
    fill.directoryLock = false;
  }
  if (fill.mine.erase(fileNumber) && engine.settings.ackReceipt) {
    engine.log(kBlack, format("Acking receipt of file %lu", ul(fileNumber)));
    send(engine, kPidDirectory, receiptAckBody(fileNumber, stationText(engine)));
  }
}

void requestNow(Engine& engine, std::uint32_t maxRequestBytes) {
  FillState& fill = fillOf(engine);
  fill.maxRequestBytes = std::max<std::uint32_t>(maxRequestBytes, 2048);
  fill.force = true;
}

void resetFillPolicy(Engine& engine) {
  FillState& fill = fillOf(engine);
  fill.directoryLock = false;
  fill.force = false;
  fill.queueFileCount = 0;
  fill.queued.clear();
  fill.queueEmptySinceMs.reset();
  fill.lastListed.clear();
  fill.mine.clear();
  fill.mineCapLogged = false;
  resetPacing(engine);
  withRequestTable(engine, [&](std::span<std::uint8_t> table) {
    const std::size_t n = shared::requestRecordCount(table);
    for (std::size_t i = 0; i < n; ++i) {
      const auto r = shared::readRequestRecord(table, i);
      if (r.fileNumber != 0 && (r.status & rs::kCodeMask) == rs::kMine) fill.mine.insert(r.fileNumber);
    }
  });
}

}  // namespace corvan::engine
