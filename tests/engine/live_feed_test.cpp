// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's live feed: every report still reaches the window's sink, and
// the feed file holds it as records, started anew per run and past its size.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <corvan/shared/live_feed.h>

#include "app/live_feed.h"
#include "testing/quiet_station.h"

namespace corvan::engine::app {
namespace {

namespace fs = std::filesystem;

// Stands in for the window's sink. It keeps log and pane texts in order; colours, monitor lines
// and slot panes are dropped.
struct Recorder final : EngineSink {
  std::vector<std::string> logs, panes;
  void log(Colour, std::string_view text) override { logs.emplace_back(text); }
  void monitor(std::string_view) override {}
  void status(StatusPane, std::string_view text) override { panes.emplace_back(text); }
  void slotPane(int, std::string_view) override {}
};

// A line that does not decode fails the test and is shown, but is left out of the result, so
// callers check the record count before indexing.
std::vector<shared::FeedRecord> records(const fs::path& file) {
  std::ifstream in(file);
  std::vector<shared::FeedRecord> out;
  for (std::string line; std::getline(in, line);) {
    const auto r = shared::decodeFeedRecord(line);
    EXPECT_TRUE(r) << line;
    if (r) out.push_back(*r);
  }
  return out;
}

class LiveFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/cvlf-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LiveFeed, PassesEverythingOnAndKeepsItAsRecords) {
  // Must exist before the sink is built, because building it is what moves the old feed aside.
  std::ofstream(dir / shared::kLiveFeedName) << "the previous run\n";
  Recorder inner;
  {
    LiveFeedSink feed(inner, dir);
    feed.status(StatusPane::TncBytes, "T:100");
    // The tab and the line feed reach the inner sink unchanged but become dots in the file, where
    // a line feed would break one record into two lines.
    feed.log(kRed, "     101 M T:N0WEB F:EVIL\tHi\nthere");
    feed.reportLink("broker", "up 127.0.0.1:1883");
    feed.reportLink("broker", "up 127.0.0.1:1883");  // unchanged: no record
  }
  EXPECT_EQ(inner.logs, std::vector<std::string>{"     101 M T:N0WEB F:EVIL\tHi\nthere"});
  EXPECT_EQ(inner.panes, std::vector<std::string>{"T:100"});
  const auto r = records(dir / shared::kLiveFeedName);
  // Four reports make three records, in the order they were made.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].kind, shared::FeedKind::Link);
  EXPECT_EQ(r[2].key, "broker");
  EXPECT_EQ(r[2].text, "up 127.0.0.1:1883");
  EXPECT_EQ(r[0].kind, shared::FeedKind::Status);
  EXPECT_EQ(r[0].key, "3");
  EXPECT_EQ(r[1].key, "#ff0000");  // the window's red, as a page colour
  EXPECT_EQ(r[1].text, "     101 M T:N0WEB F:EVIL.Hi.there");
  // The previous run's feed stays beside it.
  std::ifstream old(dir / shared::kLiveFeedOldName);
  std::stringstream was;
  was << old.rdbuf();
  EXPECT_EQ(was.str(), "the previous run\n");
}

TEST_F(LiveFeed, AFullFileStartsAnewWithTheStateAtItsHead) {
  Recorder inner;
  LiveFeedSink feed(inner, dir);
  feed.status(StatusPane::QueueText, "PB: N0WEB");
  const std::string line(90, 'x');
  int lines = 0;
  // The old file's appearance marks the change of files. The limit of 10000 lets a feed that never
  // changes over fail instead of looping forever.
  while (!fs::exists(dir / shared::kLiveFeedOldName) && lines < 10000) {
    feed.log(kBlack, line);
    ++lines;
  }
  // Each record is the line and about 30 bytes of time, kind and colour.
  EXPECT_GT(lines, static_cast<int>(shared::kLiveFeedMaxBytes / 130));
  // Room for the repeated pane state and a line or so, not for a copy of the old records.
  EXPECT_LT(fs::file_size(dir / shared::kLiveFeedName), 300u);
  EXPECT_GE(fs::file_size(dir / shared::kLiveFeedOldName), shared::kLiveFeedMaxBytes);
  const auto r = records(dir / shared::kLiveFeedName);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].kind, shared::FeedKind::Status);
  EXPECT_EQ(r[0].text, "PB: N0WEB");
}

TEST_F(LiveFeed, TheBrokerIsARowOnlyForAPooledStation) {
  doubles::QuietStation station(platform::Profile("/nonexistent/CORVAN.INI"));
  Recorder inner;
  {
    LiveFeedSink feed(inner, dir);
    feed.watch(station.engine);
    feed.log(kBlack, "alone");
    // The link state is set directly, with no call to the feed, which picks it up from the watched
    // engine when a later report comes through.
    station.engine.pool.link = PoolLink::Retrying;
    feed.log(kBlack, "broker away");
    station.engine.pool.link = PoolLink::Up;
    feed.log(kBlack, "broker back");
  }
  std::vector<std::string> links;
  for (const auto& r : records(dir / shared::kLiveFeedName))
    if (r.kind == shared::FeedKind::Link) links.push_back(r.key + " " + r.text);
  // Nothing about the broker comes from the first line, logged before the pool had a link state to
  // show. The TNC state is written once, as it does not change.
  EXPECT_EQ(links, (std::vector<std::string>{"TNC down", "broker retrying", "broker up"}));
}

TEST_F(LiveFeed, NoFolderNoFeedAndTheStationWorksOn) {
  Recorder inner;
  LiveFeedSink feed(inner, dir / "missing");
  // The sink neither creates the folder nor fails without it; the inner sink still gets the line.
  feed.log(kBlack, "still logged");
  EXPECT_EQ(inner.logs.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace corvan::engine::app
