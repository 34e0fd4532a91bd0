// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/request_pacing.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "core/timer_ids.h"

namespace corvan::engine {

namespace {

FillState& fillOf(Engine& engine) { return engine.requestState.fill; }

std::uint64_t nowMs(const Engine& engine) { return engine.clock.nowMs(); }

bool anyUnanswered(const FillState& fill) {
  return std::any_of(fill.own.begin(), fill.own.end(), [](const OwnRequest& r) { return !r.answered; });
}

// With every answer in, the same timer watches the broadcast instead: a
// channel that stays quiet while requests of ours are queued means they were
// served and the queue list saying so was lost.
void stopWatchUnlessAwaited(Engine& engine) {
  FillState& fill = fillOf(engine);
  // One timer has two uses: while an answer is still due, its running wait must not be replaced by
  // the quiet-channel watch.
  if (anyUnanswered(fill)) return;
  if (fill.own.empty() || engine.settings.answerWaitMs <= 0) {
    engine.timers.kill(timer_id::kAnswerWait);
    return;
  }
  // onAnswerWait() compares against this count, so it has to be taken afresh each time the watch
  // starts.
  fill.heardAtWatch = engine.ax25.broadcastTotal;
  engine.timers.start(timer_id::kAnswerWait, kQuietChannelMs);
}

// The end of a hole list entry as a 64-bit number (0xFFFFFFFF is open).
std::uint64_t endOf(const Hole& h) { return h.end; }

}  // namespace

void scheduleSoon(Engine& engine) {
  const int r = engine.requestState.random.next();
  // The random value 0..32767 is scaled to 0..899: 0 waits 100 ms, 16384 waits 550 ms and 32767
  // waits 999 ms.
  engine.timers.start(timer_id::kAutoRequest, 100 + static_cast<std::uint32_t>(static_cast<long>(r) * 900 / 32768));
}

void noteRequestSent(Engine& engine, bool directory, std::uint32_t fileNumber, std::vector<RequestedHole> holes) {
  FillState& fill = fillOf(engine);
  OwnRequest r;
  r.directory = directory;
  r.fileNumber = fileNumber;
  r.holes = std::move(holes);
  const int wait = engine.settings.answerWaitMs;
  // Without a watch an unanswered request would hold the queue for ever.
  r.answered = wait <= 0;
  if (!directory) {
    // Dropping an older entry of the same file first keeps one entry per number and, with the new
    // one at the back, the order oldest first.
    std::erase_if(fill.askedNotHeard, [&](const auto& a) { return a.first == fileNumber; });
    fill.askedNotHeard.emplace_back(fileNumber, nowMs(engine));
    while (fill.askedNotHeard.size() > kMaxOwnQueued) fill.askedNotHeard.pop_front();
  }
  fill.own.push_back(std::move(r));
  while (fill.own.size() > kMaxOwnQueued) fill.own.pop_front();
  fill.lastRequestMs = nowMs(engine);
  fill.sentAny = true;
  if (wait > 0) engine.timers.start(timer_id::kAnswerWait, static_cast<std::uint32_t>(wait));
  else stopWatchUnlessAwaited(engine);
}

// A single request on record must be answered and in service before another may follow; with two,
// none may. Only the spacing refusal sets a timer: sent at 10000 and asked again at 10500, it
// waits the remaining 1500 ms. The other refusals wait for a further event, such as a queue list.
bool mayRequestNow(Engine& engine) {
  FillState& fill = fillOf(engine);
  if (fill.listedTimes >= 2 || fill.own.size() >= kMaxOwnQueued) return false;
  if (fill.own.size() == 1 && !(fill.own.front().answered && fill.own.front().serving)) return false;
  const std::uint64_t now = nowMs(engine);
  if (fill.sentAny && now - fill.lastRequestMs < kRequestSpacingMs) {
    engine.timers.start(timer_id::kAutoRequest, static_cast<std::uint32_t>(fill.lastRequestMs + kRequestSpacingMs - now));
    return false;
  }
  return true;
}

// Unlike mayRequestNow() this is false for an empty list and ignores the spacing, so a cycle
// started on it can still be put off there.
bool queueAheadDue(const Engine& engine) {
  const FillState& fill = engine.requestState.fill;
  return fill.own.size() == 1 && fill.own.front().answered && fill.own.front().serving && fill.listedTimes < 2;
}

// Example: a file of 1000 bytes has the holes 100..200 and 500..open, and 100 bytes at 100 and 200
// bytes at 400 were asked for. The first range is all hole and proves nothing; in the second,
// bytes up to 500 are there, so `reached` is 500. The result is 100..200: the broadcast went past
// it, while 500..600 may still come.
std::vector<Hole> holesPassed(const std::vector<Hole>& holes, const std::vector<RequestedHole>& asked,
                              std::uint32_t fileSize) {
  // Nothing beyond the end of the file is sent (nor is it a hole).
  const std::uint64_t limit = fileSize != 0 ? fileSize : 0xFFFFFFFFull;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  if (asked.empty()) ranges.push_back({0, limit});
  for (const RequestedHole& a : asked)
    ranges.push_back({a.offset, std::min<std::uint64_t>(limit, std::uint64_t{a.offset} + a.length)});
  std::sort(ranges.begin(), ranges.end());
  // The last byte received inside the ranges: the highest point of a range
  // that no hole covers.
  std::uint64_t reached = 0;
  for (const auto& [lo, hi] : ranges) {
    if (hi <= lo) continue;
    std::uint64_t top = hi;
    // Needs the holes in ascending order. From the top down, a hole that reaches `top` lowers it
    // to the hole's start; the first one that ends below it shows that the byte before `top` was
    // received.
    for (auto it = holes.rbegin(); it != holes.rend(); ++it) {
      if (it->start >= top || endOf(*it) <= lo) continue;
      if (endOf(*it) >= top) top = std::max<std::uint64_t>(lo, it->start);
      else break;
    }
    if (top > lo) reached = std::max(reached, top);
  }
  std::vector<Hole> out;
  if (reached == 0) return out;
  for (const Hole& h : holes) {
    for (const auto& [lo, hi] : ranges) {
      const std::uint64_t s = std::max<std::uint64_t>(h.start, lo);
      const std::uint64_t e = std::min({endOf(h), hi, reached});
      if (s < e) {
        if (!out.empty() && out.back().end == s) out.back().end = static_cast<std::uint32_t>(e);
        else out.push_back({static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e)});
      }
    }
  }
  return out;
}

std::uint32_t onOwnAnswer(Engine& engine, bool ok) {
  FillState& fill = fillOf(engine);
  fill.misses = 0;
  // The answer does not say which request it means, so the oldest unanswered one takes it.
  auto it = std::find_if(fill.own.begin(), fill.own.end(), [](const OwnRequest& r) { return !r.answered; });
  if (it == fill.own.end()) return 0;
  const std::uint32_t file = it->directory ? 0 : it->fileNumber;
  if (ok) {
    it->answered = true;
  } else {
    std::erase_if(fill.askedNotHeard, [&](const auto& a) { return a.first == it->fileNumber; });
    fill.own.erase(it);
  }
  stopWatchUnlessAwaited(engine);
  return file;
}

void onAnswerWait(Engine& engine) {
  FillState& fill = fillOf(engine);
  engine.timers.kill(timer_id::kAnswerWait);
  auto it = std::find_if(fill.own.rbegin(), fill.own.rend(), [](const OwnRequest& r) { return !r.answered; });
  if (it == fill.own.rend()) {
    if (fill.own.empty()) return;
    if (engine.ax25.broadcastTotal != fill.heardAtWatch) {
      stopWatchUnlessAwaited(engine);
      return;
    }
    // No broadcast byte was counted since the watch began, so the queued requests are taken as
    // served. askedNotHeard stays, so askedAndAwaited() still knows the files.
    fill.own.clear();
    if (engine.settings.autoFill) scheduleSoon(engine);
    return;
  }
  // it.base() would name the element behind the one found; one step further gives the request
  // itself.
  fill.own.erase(std::next(it).base());
  ++fill.misses;
  if (fill.misses >= kMaxMisses) {
    engine.log(kDarkRed, "Auto: No answer to three requests, waiting for the queue list");
    return;
  }
  // A request queued ahead may still be in the queue unheard: the list that
  // follows the one served tells. Only a lone request is asked again.
  if (!fill.own.empty()) {
    stopWatchUnlessAwaited(engine);
    return;
  }
  engine.log(kDarkRed, "Auto: No answer, asking again");
  scheduleSoon(engine);
}

bool onOwnQueueList(Engine& engine, const std::vector<std::string_view>& entries, std::string_view call) {
  FillState& fill = fillOf(engine);
  // This and the next value are read before the steps below reset the misses and change the list.
  const bool hadOwn = !fill.own.empty();
  const bool fellBack = fill.misses >= kMaxMisses;
  fill.misses = 0;
  int count = 0;
  const std::string directoryEntry = std::string(call) + "\\D";
  auto ours = [&](std::string_view e) { return !call.empty() && (e == call || e == directoryEntry); };
  for (std::string_view e : entries) count += ours(e);
  // Stored even when no request is on record, since mayRequestNow() also goes by it.
  fill.listedTimes = count;
  if (!hadOwn) return false;
  // What the list shows of ours: the oldest left the queue first.
  auto answered = [&] {
    return static_cast<int>(std::count_if(fill.own.begin(), fill.own.end(), [](const OwnRequest& r) { return r.answered; }));
  };
  if (count == 0) {
    fill.own.clear();
  } else {
    while (answered() > count) fill.own.erase(std::find_if(fill.own.begin(), fill.own.end(), [](const OwnRequest& r) { return r.answered; }));
    // Take two requests on record, the older one answered: a count of 2 marks the newer as taken
    // too, a count of 1 leaves it waiting. Had both been answered, a count of 1 would have dropped
    // the older.
    for (auto& r : fill.own)
      if (!r.answered && answered() < count) r.answered = true;  // the list proves it was taken
  }
  stopWatchUnlessAwaited(engine);
  if (!entries.empty() && ours(entries[0]) &&
      !fill.own.empty() && fill.own.front().answered)
    fill.own.front().serving = true;
  if (fellBack) return false;
  if (fill.own.empty() || queueAheadDue(engine)) scheduleSoon(engine);
  return true;
}

void onFileHeard(Engine& engine, std::uint32_t fileNumber) {
  FillState& fill = fillOf(engine);
  std::erase_if(fill.askedNotHeard, [&](const auto& a) { return a.first == fileNumber; });
  auto it = std::find_if(fill.own.begin(), fill.own.end(),
                         [&](const OwnRequest& r) { return !r.directory && r.fileNumber == fileNumber; });
  if (it == fill.own.end()) return;
  // Served in turn: what came before it is done.
  fill.own.erase(fill.own.begin(), it);
  // The erase has made the match the front. Hearing its file proves the request was taken, even
  // when the "OK" was lost.
  fill.own.front().answered = true;
  fill.own.front().serving = true;
  stopWatchUnlessAwaited(engine);
  // A cycle already waiting keeps its time instead of being put off by a further call.
  if (queueAheadDue(engine) && !engine.timers.isRunning(timer_id::kAutoRequest)) scheduleSoon(engine);
}

// An entry past kAskedForgetMs can stay in the list but no longer counts; at exactly 120000 ms it
// is already forgotten.
bool askedAndAwaited(const Engine& engine, std::uint32_t fileNumber) {
  const std::uint64_t now = nowMs(engine);
  for (const auto& [file, at] : engine.requestState.fill.askedNotHeard)
    if (file == fileNumber && now - at < kAskedForgetMs) return true;
  return false;
}

void resetPacing(Engine& engine) {
  FillState& fill = fillOf(engine);
  fill.own.clear();
  fill.askedNotHeard.clear();
  fill.misses = 0;
  fill.listedTimes = 0;
  // Clearing this flag also voids lastRequestMs, so the first request of a session is not held up
  // by the spacing.
  fill.sentAny = false;
  engine.timers.kill(timer_id::kAnswerWait);
}

}  // namespace corvan::engine
