// SPDX-License-Identifier: GPL-3.0-or-later
// Broadcast requests: the answers, the queue list and what gets broadcast.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <corvan/shared/crc16.h>

#include "sim_fixture.h"

using namespace satsim_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Sends broadcast requests as single UI frames, lets simulated time pass and then examines what
// was heard. Answers go to the asking station as text, the waiting stations are listed to PBLIST,
// and the requested data goes to QST-1. fileRequest and dirRequest build the requests, and
// piecesOf turns the file frames back into offsets and lengths. With idle broadcasts off, the data
// heard stems from requests alone.
satsim::SimConfig quiet() {
  satsim::SimConfig c;
  c.idleFiles = false;
  c.idleDirectory = false;
  return c;
}

// A hole takes five bytes, three for the offset and two for the length, low byte first: {1000,
// 600} becomes E8 03 00 58 02. Flags and holes are not checked against each other, so a test can
// build a faulty request.
Bytes fileRequest(std::uint8_t flags, std::uint32_t number, std::vector<std::pair<std::uint32_t, std::uint16_t>> holes) {
  Bytes b{flags};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  b.push_back(244);
  b.push_back(0);
  for (auto [off, len] : holes) {
    b.push_back(static_cast<std::uint8_t>(off));
    b.push_back(static_cast<std::uint8_t>(off >> 8));
    b.push_back(static_cast<std::uint8_t>(off >> 16));
    b.push_back(static_cast<std::uint8_t>(len));
    b.push_back(static_cast<std::uint8_t>(len >> 8));
  }
  return b;
}

// Each span adds eight bytes, start and then end. Order is not checked, which lets a test send a
// span that runs backwards.
Bytes dirRequest(std::vector<std::pair<std::uint32_t, std::uint32_t>> spans) {
  Bytes b{0x10, 244, 0};
  for (auto [s, e] : spans)
    for (std::uint32_t v : {s, e})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

// Bytes of file `number` heard in file frames, by offset.
std::map<std::uint32_t, std::size_t> piecesOf(const Ground& g, std::uint32_t number) {
  // Sorted by offset, which the merging in the hole test needs. A piece heard again at the same
  // offset replaces the first and is not counted twice.
  std::map<std::uint32_t, std::size_t> out;
  for (const Heard* h : g.frames("PACSIM-11", "QST-1")) {
    std::span<const std::uint8_t> a(h->afterControl);
    if (a.empty() || a[0] != 0xBB || le(a, 2, 4) != number) continue;
    const std::uint8_t flags = a[1];
    // The offset has 24 bits: two low bytes at 7 and 8, the high byte at 9.
    const std::uint32_t offset = le(a, 7, 2) | (static_cast<std::uint32_t>(a[9]) << 16);
    // With flag 0x01 the frame states its length in bits, hence the shift by 3. Otherwise it
    // follows from the size: 256 bytes less the PID and 11 more leave 244.
    out[offset] = (flags & 0x01) ? le(a, 10, 2) >> 3 : a.size() - 1 - 11;
  }
  return out;
}

}  // namespace

TEST(SatsimRequests, AnswersAsTheStationExpects) {
  const std::uint32_t first = 0x100;  // the store's first number
  // Each hole by itself lies within the file, so it is the list that is refused and not a range.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> twelve(12, {0, 10});
  struct Case {
    const char* what;
    std::uint8_t pid;
    Bytes info;
    std::vector<std::string> answers;
  };
  // An empty answer list means silence: a frame that is not a valid request form gets no NO
  // either.
  const std::vector<Case> cases = {
      {"whole file", 0xBB, fileRequest(0x10, first, {}), {"OK N0CALL"}},
      {"holes of a file", 0xBB, fileRequest(0x12, first, {{0, 100}, {150, 20}}), {"OK N0CALL"}},
      {"file not there", 0xBB, fileRequest(0x10, 0x999, {}), {"NO -2"}},
      {"twelve holes", 0xBB, fileRequest(0x12, first, twelve), {"NO -3"}},
      {"holes all past the end", 0xBB, fileRequest(0x12, first, {{60000, 100}}), {"NO -3"}},
      {"hole list without holes", 0xBB, fileRequest(0x12, first, {}), {"NO -3"}},
      {"directory spans", 0xBD, dirRequest({{kStart - 5000, 0xFFFFFFFF}}), {"OK N0CALL"}},
      {"directory without spans", 0xBD, dirRequest({}), {"NO -4"}},
      {"directory span backwards", 0xBD, dirRequest({{kStart, kStart - 10}}), {"NO -5"}},
      {"unknown flags are not a request", 0xBB, fileRequest(0x55, first, {}), {}},
      {"too short to be a request", 0xBB, Bytes{0x10, 0x00}, {}},
  };
  for (const auto& c : cases) {
    // Heard texts add up and requests take places in the queue, so each case starts with a new
    // ground.
    Ground g(quiet());
    g.sendUi("PACSIM-11", c.pid, c.info);
    g.run(3000);
    EXPECT_EQ(g.texts("PACSIM-11", "N0CALL"), c.answers) << c.what;
    for (const Heard* h : g.frames("PACSIM-11", "N0CALL")) EXPECT_EQ(h->control, 0x03) << c.what;
  }
}

TEST(SatsimRequests, HoleRequestBroadcastsJustThoseBytesAndTheQueueListFollows) {
  Ground g(quiet());
  const satsim::SatFile& picture = g.sim->store().files().back();
  // The holes asked for below reach up to byte 1600 and must lie inside the file.
  ASSERT_GT(picture.bytes.size(), 2000u);
  g.run(1000);
  g.sendUi("PACSIM-11", 0xBB, fileRequest(0x12, picture.number, {{100, 50}, {1000, 600}}));
  g.run(1000);
  EXPECT_NE(std::find(g.texts("PACSIM-11", "PBLIST").begin(), g.texts("PACSIM-11", "PBLIST").end(), "PB: N0CALL"),
            g.texts("PACSIM-11", "PBLIST").end());
  g.run(10000);

  const auto pieces = piecesOf(g, picture.number);
  // Joins pieces that touch. The 600-byte hole needs at least three frames of up to 244 bytes, for
  // example 1000, 1244 and 1488, which merge into {1000, 1600}. A gap or an overlap leaves an
  // extra range and fails the comparison.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> covered;
  for (auto [off, len] : pieces) {
    if (!covered.empty() && covered.back().second == off) covered.back().second = off + len;
    else covered.push_back({off, off + static_cast<std::uint32_t>(len)});
  }
  EXPECT_EQ(covered, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{100, 150}, {1000, 1600}}));
  for (auto [off, len] : pieces) EXPECT_LE(len, 244u);
  EXPECT_EQ(g.texts("PACSIM-11", "PBLIST").back(), "PB Empty.");
}

TEST(SatsimRequests, DirectoryRequestSendsTheEntriesOfTheSpans) {
  Ground g(quiet());
  const auto& files = g.sim->store().files();
  ASSERT_GE(files.size(), 3u);
  // A span holding only the second file's upload time.
  g.sendUi("PACSIM-11", 0xBD, dirRequest({{files[1].uploadTime, files[1].uploadTime + 1}}));
  // A short run, so that the list is read while the request is still waiting; the entries are
  // given time further down.
  g.run(200);
  bool listed = false;
  for (const auto& t : g.texts("PACSIM-11", "PBLIST")) listed |= t == "PB: N0CALL\\D";
  EXPECT_TRUE(listed);
  g.run(5000);
  // A set, because one directory entry may be heard in more than one frame.
  std::set<std::uint32_t> numbers;
  for (const Heard* h : g.frames("PACSIM-11", "QST-1")) {
    std::span<const std::uint8_t> a(h->afterControl);
    ASSERT_EQ(a[0], 0xBD);
    // The CRC is at the end of the frame, so running it over data and CRC together gives 0. The
    // PID in front is not covered.
    EXPECT_EQ(corvan::shared::crc16Xmodem(a.subspan(1)), 0);
    numbers.insert(le(a, 2, 4));
  }
  EXPECT_EQ(numbers, std::set<std::uint32_t>{files[1].number});
}

TEST(SatsimRequests, OneQueueForAllWithAFewPlacesPerStation) {
  // First come, first served; a station holds at most its two places; a full
  // queue refuses everybody and says so.
  satsim::SimConfig config = quiet();
  // With four places, AA1AA takes two and its third request is refused for the station's own
  // limit. BB2BB and N0CALL fill the rest, and CC3CC finds the queue full. Both refusals read NO
  // -1.
  config.queueLimit = 4;
  Ground g(config);
  const std::uint32_t number = g.sim->store().files().back().number;
  auto ask = [&](const char* call) {
    g.send(satsim::buildUiFrame(addr("PACSIM-11"), addr(call), 0xBB, fileRequest(0x10, number, {})));
  };
  for (const char* call : {"AA1AA", "AA1AA", "AA1AA", "BB2BB", "N0CALL", "CC3CC"}) ask(call);
  g.run(1500);
  EXPECT_EQ(g.texts("PACSIM-11", "AA1AA"), (std::vector<std::string>{"OK AA1AA", "OK AA1AA", "NO -1"}));
  EXPECT_EQ(g.texts("PACSIM-11", "N0CALL"), std::vector<std::string>{"OK N0CALL"});
  EXPECT_EQ(g.texts("PACSIM-11", "CC3CC"), std::vector<std::string>{"NO -1"});
  // Two requests are refused but just one notice goes out, so a station at its own limit does not
  // cause it.
  EXPECT_EQ(g.texts("PACSIM-11", "PBFULL").size(), 1u);
  bool inOrder = false;
  for (const auto& t : g.texts("PACSIM-11", "PBLIST")) inOrder |= t == "PB: AA1AA AA1AA BB2BB N0CALL";
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(g.sim->placesOf(addr("AA1AA")), 2u);
}

TEST(SatsimRequests, ShutBroadcastSaysSoAndTakesNoRequests) {
  Ground g(quiet());
  // Closed before the request is sent; the station then gets no answer at all, not even a NO.
  g.sim->setBroadcastOpen(false);
  g.sendUi("PACSIM-11", 0xBB, fileRequest(0x10, 0x100, {}));
  g.run(3000);
  EXPECT_TRUE(g.texts("PACSIM-11", "N0CALL").empty());
  EXPECT_FALSE(g.texts("PACSIM-11", "PBSHUT").empty());
  EXPECT_TRUE(g.frames("PACSIM-11", "QST-1").empty());
}

TEST(SatsimRequests, LongRequestLeavesTheQueueAfterItsSlice) {
  satsim::SimConfig config = quiet();
  config.jobSliceMs = 5000;
  satsim::FileStore store;
  // At 9600 bps this body alone needs 50 seconds, far more than the slice of 5 and the run of 20,
  // so the file cannot be finished.
  Bytes body(60000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  const auto big = satsim::sampleMessage("AB1CD", "ALL", "Big", std::string(body.begin(), body.end()), kStart);
  // The number is taken here because the store is moved into the ground on the next line.
  const std::uint32_t number = *store.add(big, kStart - 100, "");
  Ground g(config, std::move(store));
  g.sendUi("PACSIM-11", 0xBB, fileRequest(0x10, number, {}));
  g.run(20000);
  std::size_t bytes = 0;
  std::uint32_t highest = 0;
  // The sum of the lengths equals the highest end only if the pieces start at 0 and leave no gap;
  // a missing piece would make the sum smaller.
  for (auto [off, len] : piecesOf(g, number)) {
    bytes += len;
    highest = std::max<std::uint32_t>(highest, off + static_cast<std::uint32_t>(len));
  }
  // About five seconds of 9600 bps: some 5 to 6 kilobytes, from the start.
  EXPECT_GT(bytes, 4000u);
  EXPECT_LT(bytes, 7000u);
  EXPECT_EQ(highest, bytes) << "sent in order from offset 0";
  EXPECT_EQ(g.texts("PACSIM-11", "PBLIST").back(), "PB Empty.");
  EXPECT_EQ(g.sim->queueLength(), 0u);
}

TEST(SatsimRequests, NeighboursFillTheQueueRepeatably) {
  // Each call builds a new ground and runs it for two simulated minutes; the seed is the only
  // thing that differs between calls.
  auto pass = [](std::uint32_t seed) {
    satsim::SimConfig config = quiet();
    config.neighbours = 6;
    config.neighbourPeriodMs = 1000;
    config.seed = seed;
    auto g = std::make_unique<Ground>(config);
    g->run(120000);
    return g;
  };
  const auto pa = pass(4);
  const Ground& a = *pa;
  std::size_t longest = 0;
  for (const auto& t : a.texts("PACSIM-11", "PBLIST")) {
    if (t == "PB Empty.") continue;
    // rfind with position 0 is a test for the prefix: no other station asks here, so a list that
    // is not empty must begin with a simulated one.
    ASSERT_EQ(t.rfind("PB: SIMS", 0), 0u) << t;
    // One space stands before each callsign, so "PB: A B" has two spaces and counts two stations.
    longest = std::max<std::size_t>(longest, std::count(t.begin(), t.end(), ' '));
  }
  EXPECT_GE(longest, 2u) << "several stations wait at once";
  int answered = 0;
  // The null destination selects frames to any address; the prefix check then keeps those sent to
  // the simulated stations.
  for (const Heard* h : a.frames("PACSIM-11", nullptr)) {
    const std::string to = shared::addressText(h->destination);
    if (to.rfind("SIMS", 0) == 0) ++answered;
  }
  EXPECT_GE(answered, 20);
  EXPECT_GT(a.sim->stats().fileFrames, 100u) << "their requests are broadcast";

  const auto pb = pass(4), pc = pass(5);
  const Ground &b = *pb, &c = *pc;
  auto frames = [](const Ground& g) {
    std::vector<Bytes> out;
    for (const auto& h : g.heard) out.push_back(h.bytes);
    return out;
  };
  // Compares every heard frame byte by byte and in order, so equal seeds must repeat the whole
  // run, while another seed must change it.
  EXPECT_EQ(frames(a), frames(b));
  EXPECT_NE(frames(a), frames(c));
}
