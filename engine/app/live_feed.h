// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's live feed (see shared/live_feed.h): a sink that passes every
// report on to the window's or the headless runner's sink and appends the
// message-log lines, the status panes and the link states to the feed file
// in the runtime folder.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <corvan/shared/live_feed.h>

#include "core/sink.h"

namespace corvan::engine::app {

class LiveFeedSink final : public EngineSink {
 public:
  // folder: where the feed file lies (the runtime folder); empty: no feed.
  LiveFeedSink(EngineSink& inner, std::filesystem::path folder);
  ~LiveFeedSink() override;
  LiveFeedSink(const LiveFeedSink&) = delete;
  LiveFeedSink& operator=(const LiveFeedSink&) = delete;

  // The engine whose satellite and links the feed reports.
  void watch(const Engine& engine) { m_engine = &engine; }
  // Writes what changed in the satellite or the TNC link since the last record.
  void refresh();
  // The state of a link ("up", "retrying", "down", then optionally a blank
  // and a detail), written when it changed: the TNC's comes from refresh(),
  // a further link (a broker the station pools through) reports its own and
  // the web view shows it as one more row.
  void reportLink(const std::string& name, const std::string& state);

  void log(Colour colour, std::string_view text) override;
  void monitor(std::string_view text) override { m_inner.monitor(text); }
  void status(StatusPane pane, std::string_view text) override;
  void slotPane(int index, std::string_view text) override { m_inner.slotPane(index, text); }

 private:
  void write(shared::FeedKind kind, std::string key, std::string_view text);
  bool open();
  void startNewFile();

  EngineSink& m_inner;
  std::filesystem::path m_folder;
  std::FILE* m_file = nullptr;
  std::size_t m_written = 0;
  bool m_failed = false;
  const Engine* m_engine = nullptr;
  std::string m_satellite;
  std::map<std::string, std::string> m_links;
  std::array<std::string, kStatusPaneCount> m_panes;
};

// The TNC link's state as the feed reports it: "up" with the port open,
// "retrying" while a lost or missing port is tried again, else "down".
std::string tncLinkState(const Engine& engine);

}  // namespace corvan::engine::app
