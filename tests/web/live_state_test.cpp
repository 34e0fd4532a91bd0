// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <corvan/shared/live_feed.h>

#include "core/live_state.h"

namespace corvan::web {
namespace {

using shared::FeedKind;
using shared::FeedRecord;

// Checks the feed's line format and the state built from it. Each record is encoded as one line of
// time, kind, key and text separated by tabs; LiveState takes the bytes as they come, applies the
// complete lines and returns their records, and liveJson renders the result. The format rests on
// the line break standing only at the end, so text is cleaned before it is sent.
TEST(WebLiveFeed, RecordsTravelAsOneLineWhateverTheirText) {
  const FeedRecord records[] = {
      {1, FeedKind::Log, "#ff0000", "     101 M T:N0WEB F:EVIL \tHi\nF~/etc/passwd\r\x1b[2J"},
      {2, FeedKind::Status, "3", "T:14550"},
      {3, FeedKind::Link, "TNC", "retrying /dev/pts/4"},
      {4, FeedKind::Satellite, "", "PACSIM"},
  };
  for (const auto& r : records) {
    const std::string line = shared::encodeFeedRecord(r);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << r.text;
    const auto back = shared::decodeFeedRecord(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    // Compared with the cleaned text, not the original: tabs, line breaks and control bytes do not
    // survive the trip.
    EXPECT_EQ(back->text, shared::feedText(r.text));
    EXPECT_EQ(back->kind, r.kind);
    EXPECT_EQ(back->key, r.key);
  }
  // In turn: nothing at all, a missing text field, a time that is no number, and an unknown kind.
  for (const char* bad : {"", "12\tlog\t#000000", "x\tlog\tk\tt", "1\tnews\tk\tt"})
    EXPECT_FALSE(shared::decodeFeedRecord(bad)) << bad;
}

TEST(WebLiveState, FollowsTheFeedAcrossCutReads) {
  LiveState s;
  const std::string feed = shared::encodeFeedRecord({10, FeedKind::Satellite, "", "PACSIM"}) +
                           shared::encodeFeedRecord({10, FeedKind::Link, "TNC", "up"}) +
                           shared::encodeFeedRecord({11, FeedKind::Status, "7", "PB Empty."}) +
                           shared::encodeFeedRecord({12, FeedKind::Log, "#000000", "File 101 heard"});
  // Read in two pieces cut inside a line: the cut line waits for its end.
  const std::size_t cut = feed.size() - 5;
  EXPECT_EQ(s.take(std::string_view(feed).substr(0, cut)).size(), 3u);
  const auto rest = s.take(std::string_view(feed).substr(cut));
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].text, "File 101 heard");
  EXPECT_EQ(s.satellite(), "PACSIM");
  EXPECT_EQ(s.started(), 10u);
  // A status record's key is the number of its pane; pane 7 is also what the JSON gives as the
  // queue.
  EXPECT_EQ(s.pane(7), "PB Empty.");
  const std::string json = liveJson(s, true);
  EXPECT_NE(json.find(R"("links":[{"name":"TNC","state":"up","detail":""}])"), std::string::npos);
  EXPECT_NE(json.find(R"("queue":"PB Empty.")"), std::string::npos);
  for (int i = 0; i < 250; ++i) s.apply({13, FeedKind::Log, "#000000", "line"});
  // One line from the feed and 250 more exceed the limit, so the log is cut to kLiveLogLines.
  EXPECT_EQ(s.log().size(), kLiveLogLines);
  s.reset();
  EXPECT_TRUE(s.satellite().empty());
}

}  // namespace
}  // namespace corvan::web
