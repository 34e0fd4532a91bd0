// SPDX-License-Identifier: GPL-3.0-or-later
// Several stations under one footprint: each on its own line with its own
// loss, all of them hearing the one transmitter, their requests in one queue.
#include <gtest/gtest.h>

#include <set>

#include "sim_fixture.h"

using namespace satsim_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A station's ears beside the fixture's: which of the satellite's frames
// (by their number in the order sent) reached it, and in which framing.
struct Ears {
  // The decoder's callback captures this object, as does the one output() hands out, so an Ears
  // must stay where it was built and outlive the simulator's calls.
  explicit Ears(const satsim::Simulator*& sim)
      : m_sim(sim), decoder([this](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); }) {}
  satsim::Simulator::Output output() {
    return [this](std::span<const std::uint8_t> kiss) {
      // The running count of sent frames serves as this frame's number. That needs the simulator
      // to raise the count before it calls out, so that the first frame is 1.
      heard.insert(m_sim->stats().framesSent);
      // Byte 1 follows the frame delimiter and is the KISS type byte; its top bit marks SMACK.
      // Once set, the flag stays set.
      smack = smack || (kiss.size() > 1 && kiss[1] == 0x80);
      decoder.feed(kiss);
    };
  }
  // Information starts at byte 16, after 14 address bytes, control and PID, and a frame with none
  // is left out. Unlike the fixture's texts(), this does not look at the source.
  std::vector<std::string> texts(const char* to) const {
    std::vector<std::string> out;
    for (const Bytes& f : frames)
      if (f.size() > 16 && shared::addressEqual(*shared::readAddress(f), addr(to)))
        out.emplace_back(f.begin() + 16, f.end());
    return out;
  }

  const satsim::Simulator*& m_sim;
  std::set<std::uint32_t> heard;
  std::vector<Bytes> frames;
  bool smack = false;
  satsim::KissDecoder decoder;
};

// A satellite that broadcasts only what it is asked for.
satsim::SimConfig onRequestOnly() {
  satsim::SimConfig config;
  config.idleFiles = false;
  config.idleDirectory = false;
  return config;
}

// The file number goes in low byte first: 0x2A5 becomes A5 02 00 00.
Bytes wholeFileRequest(std::uint32_t number) {
  Bytes b{0x10};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  b.push_back(244);
  b.push_back(0);
  return b;
}

// The station index picks the line the bytes arrive on, while the call goes only into the frame;
// nothing here ties the two together.
void sendFrom(satsim::Simulator& sim, std::size_t station, const char* call, std::uint32_t number, bool smack) {
  const Bytes frame = satsim::buildUiFrame(addr("PACSIM-11"), addr(call), 0xBB, wholeFileRequest(number));
  Bytes kiss;
  if (smack) satsim::appendSmackFrame(frame, kiss);
  else satsim::appendKissFrame(frame, kiss);
  sim.receive(station, kiss, sim.nowMs());
}

}  // namespace

TEST(SatsimStations, EachStationLosesFramesOfItsOwnAndStationZeroIsUnchanged) {
  satsim::SimConfig config;
  config.lossRate = 0.3;
  config.seed = 5;
  // The baseline has the same settings, seed and time span but no added stations, so its frames
  // can be compared one by one.
  Ground alone(config);
  alone.run(120000);

  Ground g(config);
  const satsim::Simulator* view = g.sim.get();
  Ears ear1(view), ear2(view);  // station 0 is the fixture's own line
  // Both stations join before time moves, so their sets of frame numbers cover the run from its
  // first frame.
  g.sim->addStation(ear1.output(), {0.3, 6});
  g.sim->addStation(ear2.output(), {0.3, 7});
  g.run(120000);

  EXPECT_EQ(g.heard.size(), alone.heard.size()) << "other stations change nothing of station 0's air";
  for (std::size_t i = 0; i < std::min(g.heard.size(), alone.heard.size()); ++i)
    ASSERT_EQ(g.heard[i].bytes, alone.heard[i].bytes) << "frame " << i;

  const std::uint32_t sent = g.sim->stats().framesSent;
  // At 500 frames the standard deviation of a 0.7 share is sqrt(0.3 x 0.7 / 500), about 0.02, so
  // the 0.06 allowed below is nearly three of them.
  ASSERT_GT(sent, 500u);
  for (std::size_t k : {1u, 2u}) {
    const Ears& e = k == 1 ? ear1 : ear2;
    EXPECT_EQ(e.heard.size(), sent - g.sim->lineStats(k).framesLost);
    const double share = static_cast<double>(e.heard.size()) / sent;
    EXPECT_NEAR(share, 0.7, 0.06) << "station " << k;
  }
  EXPECT_EQ(g.heard.size(), sent - g.sim->lineStats(0).framesLost);
  EXPECT_EQ(g.sim->stats().framesLost,
            g.sim->lineStats(0).framesLost + g.sim->lineStats(1).framesLost + g.sim->lineStats(2).framesLost);

  // Independent: two stations share about 0.3 x 0.3 of their losses, not 0.3.
  std::uint32_t bothMissed = 0;
  // Numbers run from 1 to sent, as Ears records them. Had both lines lost the same frames, the
  // share would be near 0.3, far outside 0.05 to 0.13.
  for (std::uint32_t n = 1; n <= sent; ++n) bothMissed += !ear1.heard.count(n) && !ear2.heard.count(n);
  EXPECT_NEAR(static_cast<double>(bothMissed) / sent, 0.09, 0.04);
}

TEST(SatsimStations, RequestsOfEveryStationJoinOneQueueAndEachUplinkLosesOnItsOwn) {
  Ground g(onRequestOnly());
  const satsim::Simulator* view = g.sim.get();
  Ears clear(view), deaf(view);
  const std::size_t a = g.sim->addStation(clear.output(), {0.0, 2});
  const std::size_t c = g.sim->addStation(deaf.output(), {1.0, 3});  // loses everything, both ways
  ASSERT_EQ(g.sim->stationCount(), 3u);
  const std::uint32_t number = g.sim->store().files().back().number;

  // No virtual time passes between the three requests, and the list expected below names the
  // callers in the order they were sent.
  sendFrom(*g.sim, a, "AA1AA", number, false);
  sendFrom(*g.sim, c, "CC3CC", number, false);
  g.send(satsim::buildUiFrame(addr("PACSIM-11"), addr("N0CALL"), 0xBB, wholeFileRequest(number)));
  g.run(1500);

  EXPECT_EQ(g.sim->lineStats(c).uplinkLost, 1u);
  EXPECT_EQ(g.sim->lineStats(a).framesHeard, 1u);
  EXPECT_EQ(g.sim->stats().framesHeard, 2u);
  bool bothQueued = false;
  // One text must match as a whole, which also shows that CC3CC is not in that list.
  for (const auto& t : g.texts("PACSIM-11", "PBLIST")) bothQueued |= t == "PB: AA1AA N0CALL";
  EXPECT_TRUE(bothQueued);
  // Answers are on the air: every station that hears them hears both.
  EXPECT_EQ(clear.texts("AA1AA"), std::vector<std::string>{"OK AA1AA"});
  EXPECT_EQ(clear.texts("N0CALL"), std::vector<std::string>{"OK N0CALL"});
  EXPECT_EQ(g.texts("PACSIM-11", "AA1AA"), std::vector<std::string>{"OK AA1AA"});
  EXPECT_TRUE(deaf.frames.empty());
}

TEST(SatsimStations, AStationThatSpeaksSmackIsAnsweredInSmackAlone) {
  Ground g(onRequestOnly());
  const satsim::Simulator* view = g.sim.get();
  Ears plain(view), smack(view);
  g.sim->addStation(plain.output(), {0.0, 2});
  const std::size_t s = g.sim->addStation(smack.output(), {0.0, 3});
  sendFrom(*g.sim, s, "BB2BB", g.sim->store().files().back().number, true);
  g.run(3000);
  // On silence the checks of the plain station below would pass without proving anything.
  ASSERT_FALSE(smack.frames.empty());
  EXPECT_TRUE(smack.smack);
  EXPECT_FALSE(plain.smack);
  // Neither line loses frames, so both stations decode the same number whichever framing they get.
  EXPECT_EQ(plain.frames.size(), smack.frames.size());
  EXPECT_EQ(smack.texts("BB2BB"), std::vector<std::string>{"OK BB2BB"});
}
