// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/live_state.h"

#include <charconv>

#include "core/json.h"

namespace corvan::web {

using shared::FeedKind;

namespace {

// The status panes by number, as the engine's sink numbers them.
constexpr const char* kPaneNames[] = {"directory", "autoRequest", "efficiency", "tncBytes", "dirBytes",
                                      "fileBytes", "upload",      "queue",      "bbs"};

std::string_view kindWord(FeedKind k) {
  switch (k) {
    case FeedKind::Log: return "log";
    case FeedKind::Status: return "status";
    case FeedKind::Link: return "link";
    case FeedKind::Satellite: return "satellite";
  }
  // Reached only by a value outside the four enumerators, which C++ permits an enum to hold.
  return "log";
}

}  // namespace

std::vector<shared::FeedRecord> LiveState::take(std::string_view bytes) {
  std::vector<shared::FeedRecord> out;
  // Joined to the tail left by the last call, so a record cut between two reads is decoded as one
  // line.
  m_partial.append(bytes);
  std::size_t start = 0;
  for (std::size_t nl; (nl = m_partial.find('\n', start)) != std::string::npos; start = nl + 1) {
    if (auto r = shared::decodeFeedRecord(std::string_view(m_partial).substr(start, nl - start))) {
      apply(*r);
      // Moved only after apply() has copied what it keeps; the other way round the state would
      // store emptied strings.
      out.push_back(std::move(*r));
    }
  }
  // start is one past the last newline, or 0 without one: of "ab\ncd" the first 3 bytes go and
  // "cd" waits.
  m_partial.erase(0, start);
  // A line that never ends is not a record: it is not kept growing.
  if (m_partial.size() > 64 * 1024) m_partial.clear();
  return out;
}

void LiveState::reset() { *this = LiveState{}; }

void LiveState::apply(const shared::FeedRecord& r) {
  // Zero stands for not yet set, so the first record's time stays until reset().
  if (m_started == 0) m_started = r.time;
  m_last = r.time;
  switch (r.kind) {
    case FeedKind::Satellite: m_satellite = r.text; break;
    case FeedKind::Link: m_links[r.key] = r.text; break;
    case FeedKind::Status: {
      int pane = -1;
      // A key that does not read as a number leaves pane at -1, and the range check then drops the
      // record. Key "6" sets the pane named "upload".
      std::from_chars(r.key.data(), r.key.data() + r.key.size(), pane);
      if (pane >= 0 && pane < static_cast<int>(std::size(kPaneNames))) m_panes[pane] = r.text;
      break;
    }
    case FeedKind::Log:
      m_log.push_back(r);
      if (m_log.size() > kLiveLogLines) m_log.pop_front();
      break;
  }
}

const std::string& LiveState::pane(int index) const {
  // Gives a pane that was never set something lasting to refer to, without adding an entry to the
  // map.
  static const std::string kNone;
  const auto it = m_panes.find(index);
  return it == m_panes.end() ? kNone : it->second;
}

std::string feedRecordJson(const shared::FeedRecord& r) {
  JsonWriter w;
  w.beginObject().key("time").number(r.time).key("kind").text(kindWord(r.kind));
  w.key("key").text(r.key).key("text").text(r.text).endObject();
  return w.take();
}

std::string liveJson(const LiveState& s, bool engineRunning) {
  JsonWriter w;
  w.beginObject();
  w.key("engine").boolean(engineRunning);
  w.key("satellite").text(s.satellite());
  w.key("started").number(s.started());
  w.key("links").beginArray();
  for (const auto& [name, value] : s.links()) {
    // The first blank parts state from detail: "up 1200 baud" gives "up" and "1200 baud". Without
    // a blank the whole value is the state, and the detail needs its own case because npos + 1
    // wraps to 0 and would repeat the value.
    const auto blank = value.find(' ');
    w.beginObject().key("name").text(name);
    w.key("state").text(value.substr(0, blank));
    w.key("detail").text(blank == std::string::npos ? std::string() : value.substr(blank + 1));
    w.endObject();
  }
  w.endArray();
  w.key("panes").beginObject();
  // Goes through the names and not the map, so the page finds the same keys even for panes not
  // heard from yet.
  for (int i = 0; i < static_cast<int>(std::size(kPaneNames)); ++i) w.key(kPaneNames[i]).text(s.pane(i));
  w.endObject();
  w.key("log").beginArray();
  for (const auto& r : s.log()) w.raw(feedRecordJson(r));
  w.endArray();
  w.endObject();
  return w.take();
}

}  // namespace corvan::web
