// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's live feed: what its window shows as it happens (message-log
// lines, status panes, the state of each link), appended as text lines to a
// file in the runtime folder so that a program beside it (the web view)
// follows the station within a moment, by watching the file.
//
// One record per line, four fields split by tabs:
//   <unix seconds> <kind> <key> <text>
// kind "log" (key: the colour as "#rrggbb"), "status" (key: the
// pane number), "link" (key: the link's name, text: "up", "retrying",
// "down", then optionally a blank and a detail), "satellite" (key empty,
// text: the satellite's name). Texts from the air may hold any byte: tabs,
// line ends and other control bytes become '.', so a record stays one line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::shared {

// The feed's file name in the runtime folder, and the name the previous
// file gets when the feed starts a new one.
inline constexpr const char* kLiveFeedName = "TAVO-LIVE.TXT";
inline constexpr const char* kLiveFeedOldName = "TAVO-LIVE.OLD";
// A feed file grows to about this many bytes before a new one is started.
inline constexpr std::size_t kLiveFeedMaxBytes = 256 * 1024;

enum class FeedKind { Log, Status, Link, Satellite };

struct FeedRecord {
  std::uint32_t time = 0;
  FeedKind kind = FeedKind::Log;
  std::string key;
  std::string text;
  bool operator==(const FeedRecord&) const = default;
};

// The record as one line, with its line feed.
std::string encodeFeedRecord(const FeedRecord& record);

// One line (without its line feed) back as a record; nullopt for a line
// that is not a record (a cut last line, an unknown kind).
std::optional<FeedRecord> decodeFeedRecord(std::string_view line);

// The text with tabs, line ends and every other control byte as '.'.
std::string feedText(std::string_view text);

}  // namespace corvan::shared
