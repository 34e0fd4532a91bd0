// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's live feed says about now: its satellite, its links, its
// status panes and the latest log lines, kept from the feed's records as
// the web view reads them off the file.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/live_feed.h>

namespace corvan::web {

inline constexpr std::size_t kLiveLogLines = 200;

class LiveState {
 public:
  // The bytes appended to the feed since the last call: whole lines become
  // records (applied, and returned for the pages that follow live); a cut
  // last line waits for the rest.
  std::vector<shared::FeedRecord> take(std::string_view bytes);
  // The feed file was started anew: everything learnt from it is forgotten.
  void reset();
  void apply(const shared::FeedRecord& record);

  const std::string& satellite() const { return m_satellite; }
  std::uint32_t started() const { return m_started; }
  std::uint32_t lastHeard() const { return m_last; }
  const std::map<std::string, std::string>& links() const { return m_links; }
  const std::string& pane(int index) const;
  const std::deque<shared::FeedRecord>& log() const { return m_log; }

 private:
  std::string m_partial;
  std::string m_satellite;
  std::uint32_t m_started = 0, m_last = 0;
  std::map<std::string, std::string> m_links;
  std::map<int, std::string> m_panes;
  std::deque<shared::FeedRecord> m_log;
};

// One record for a page: {"time":..., "kind":"log", "key":..., "text":...}.
std::string feedRecordJson(const shared::FeedRecord& record);

// The live part of the Now page: {"engine":bool, "satellite", "started",
// "links":[{name, state, detail}], "panes":{...}, "log":[records]}. engine:
// whether the engine runs now (its bus endpoint answers).
std::string liveJson(const LiveState& state, bool engineRunning);

}  // namespace corvan::web
