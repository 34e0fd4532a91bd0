// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/live_feed.h"

#include <ctime>

#include "link/pool.h"

namespace corvan::engine::app {

namespace fs = std::filesystem;
using shared::FeedKind;

namespace {

std::string colourKey(Colour c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", colourRed(c), colourGreen(c), colourBlue(c));
  return out;
}

}  // namespace

std::string tncLinkState(const Engine& engine) {
  if (engine.serial.port) return "up";
  return engine.serial.retryDelayMs > 0 ? "retrying" : "down";
}

LiveFeedSink::LiveFeedSink(EngineSink& inner, fs::path folder) : m_inner(inner), m_folder(std::move(folder)) {}

LiveFeedSink::~LiveFeedSink() {
  if (m_file) std::fclose(m_file);
}

bool LiveFeedSink::open() {
  if (m_file) return true;
  if (m_failed || m_folder.empty()) return false;
  // Each run starts a new feed; the previous run's stays as the old file.
  std::error_code ec;
  fs::rename(m_folder / shared::kLiveFeedName, m_folder / shared::kLiveFeedOldName, ec);
  m_file = std::fopen((m_folder / shared::kLiveFeedName).c_str(), "we");
  if (!m_file) {
    // The station works on without the feed.
    m_failed = true;
    return false;
  }
  m_written = 0;
  return true;
}

void LiveFeedSink::startNewFile() {
  std::fclose(m_file);
  m_file = nullptr;
  if (!open()) return;
  // A reader that opens the new file alone still learns the whole state.
  if (!m_satellite.empty()) write(FeedKind::Satellite, {}, m_satellite);
  for (const auto& [name, state] : m_links) write(FeedKind::Link, name, state);
  for (int i = 0; i < kStatusPaneCount; ++i)
    if (!m_panes[static_cast<std::size_t>(i)].empty())
      write(FeedKind::Status, std::to_string(i), m_panes[static_cast<std::size_t>(i)]);
}

void LiveFeedSink::write(FeedKind kind, std::string key, std::string_view text) {
  if (!open()) return;
  if (m_written >= shared::kLiveFeedMaxBytes) startNewFile();
  if (!m_file) return;
  const auto line = shared::encodeFeedRecord(
      {static_cast<std::uint32_t>(std::time(nullptr)), kind, std::move(key), std::string(text)});
  std::fputs(line.c_str(), m_file);
  // Each record reaches the file at once: the reader follows it live.
  std::fflush(m_file);
  m_written += line.size();
}

void LiveFeedSink::refresh() {
  if (!m_engine) return;
  if (m_engine->core.satelliteName != m_satellite) {
    m_satellite = m_engine->core.satelliteName;
    write(FeedKind::Satellite, {}, m_satellite);
  }
  reportLink("TNC", tncLinkState(*m_engine));
  // A station with a broker set has an outlet from the start, up or not.
  if (m_engine->pool.outlet || m_engine->pool.link != PoolLink::Off)
    reportLink("broker", poolLinkText(m_engine->pool.link));
}

void LiveFeedSink::reportLink(const std::string& name, const std::string& state) {
  auto& known = m_links[name];
  if (known == state) return;
  known = state;
  write(FeedKind::Link, name, state);
}

void LiveFeedSink::log(Colour colour, std::string_view text) {
  m_inner.log(colour, text);
  refresh();
  write(FeedKind::Log, colourKey(colour), text);
}

void LiveFeedSink::status(StatusPane pane, std::string_view text) {
  m_inner.status(pane, text);
  refresh();
  const auto index = static_cast<std::size_t>(pane);
  if (index < m_panes.size()) m_panes[index] = std::string(text);
  write(FeedKind::Status, std::to_string(static_cast<int>(pane)), text);
}

}  // namespace corvan::engine::app
