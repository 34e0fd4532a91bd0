// SPDX-License-Identifier: GPL-3.0-or-later
// Connected mode on the BBS callsign.
#include <gtest/gtest.h>

#include "station_link.h"

using namespace satsim_test;
using corvan::shared::CommandResponse;

namespace {

satsim::SimConfig quiet() {
  satsim::SimConfig c;
  c.idleFiles = false;
  c.idleDirectory = false;
  return c;
}

CommandResponse marking(const Heard* h) { return corvan::shared::classifyAddressField(h->destination, h->source); }

std::vector<std::uint8_t> controls(const std::vector<const Heard*>& frames) {
  std::vector<std::uint8_t> out;
  for (const Heard* h : frames) out.push_back(h->control);
  return out;
}

}  // namespace

TEST(SatsimLink, ConnectLoginAndDisconnect) {
  Ground g(quiet());
  g.run(500);
  StationLink s(g);
  s.command(0x3F);  // SABM with P
  g.run(2000);
  auto frames = s.fresh();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0]->control, 0x73) << "UA with F";
  EXPECT_EQ(marking(frames[0]), CommandResponse::Response);
  // The first I frame carries LOGIN_RESP with the satellite's clock.
  EXPECT_EQ(frames[1]->control, 0x00) << "I, N(S) 0, N(R) 0";
  EXPECT_EQ(marking(frames[1]), CommandResponse::Command);
  const auto& a = frames[1]->afterControl;
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0], 0xF0);
  EXPECT_EQ(a[1], 5);
  EXPECT_EQ(a[2] & 0x1F, satsim::ftl0::kLoginResp);
  EXPECT_NEAR(le(a, 3, 4), kStart + g.sim->nowMs() / 1000, 3);
  EXPECT_EQ(g.sim->connectedStations(), std::vector<std::string>{"N0CALL"});
  bool listed = false;
  for (const auto& t : g.texts("PACSIM-12", "BBSTAT")) listed |= t == "Open ABCD: N0CALL";
  g.run(7000);
  for (const auto& t : g.texts("PACSIM-12", "BBSTAT")) listed |= t == "Open ABCD: N0CALL";
  EXPECT_TRUE(listed) << "BBSTAT names the connected station";

  s.command(0x53);  // DISC with P
  g.run(500);
  frames = s.fresh();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back()->control, 0x73);
  EXPECT_TRUE(g.sim->connectedStations().empty());
  // Not connected now: an I frame is answered with DM.
  s.sendPacket(satsim::ftl0::kDataEnd);
  g.run(500);
  EXPECT_EQ(controls(s.fresh()), std::vector<std::uint8_t>{0x0F});
}

TEST(SatsimLink, SequenceErrorsAndPolls) {
  Ground g(quiet());
  StationLink s(g);
  s.connect();
  ASSERT_EQ(s.packets.size(), 1u);
  s.fresh();

  // N(S) 2 and 3 while 0 is expected: one REJ (F = P of the frame), then nothing.
  s.vs = 2;
  s.sendPacket(satsim::ftl0::kDataEnd);
  s.sendPacket(satsim::ftl0::kDataEnd);
  g.run(1000);
  EXPECT_EQ(controls(s.fresh()), std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x09 | (0 << 5))});

  // A poll is answered at once with RR final carrying V(R).
  s.command(static_cast<std::uint8_t>(0x11 | (s.vr << 5)));
  g.run(500);
  auto frames = s.fresh();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->control, 0x11) << "RR, F, N(R) 0: nothing received yet";
  EXPECT_EQ(marking(frames[0]), CommandResponse::Response);

  // An in-sequence I frame is acknowledged by a delayed RR.
  s.vs = 0;
  s.sendPacket(satsim::ftl0::kDataEnd);
  g.run(1000);
  EXPECT_EQ(controls(s.fresh()), std::vector<std::uint8_t>{0x21}) << "RR, N(R) 1";
}

TEST(SatsimLink, UnacknowledgedFramesArePolledThenTheLinkIsDropped) {
  satsim::SimConfig config = quiet();
  config.link.t1Ms = 1000;
  config.link.n2 = 3;
  Ground g(config);
  StationLink s(g);
  s.command(0x3F);
  g.run(500);
  s.fresh();
  // The LOGIN_RESP stays unacknowledged: three polls, then DM.
  g.run(5000);
  EXPECT_EQ(controls(s.fresh()), (std::vector<std::uint8_t>{0x11, 0x11, 0x11, 0x1F}));
  EXPECT_TRUE(g.sim->connectedStations().empty());
}

TEST(SatsimLink, AnswerToAPollResendsWhatWasLost) {
  satsim::SimConfig config = quiet();
  config.link.t1Ms = 1000;
  Ground g(config);
  StationLink s(g);
  s.command(0x3F);
  g.run(1500);
  s.fresh();  // UA, LOGIN_RESP and the first poll; pretend the LOGIN_RESP was lost
  // RR response with F and N(R) 0: the BBS sends N(S) 0 again.
  g.send(s.frame(0x11, CommandResponse::Response));
  g.run(300);
  auto frames = s.fresh();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0]->control & 0x0F, 0x00) << "I frame N(S) 0 again";
  EXPECT_EQ(frames[0]->afterControl[2] & 0x1F, satsim::ftl0::kLoginResp);
}

TEST(SatsimLink, ShutBbsRefusesConnects) {
  satsim::SimConfig config = quiet();
  config.bbsOpen = false;
  Ground g(config);
  StationLink s(g);
  s.command(0x3F);
  g.run(7000);
  EXPECT_EQ(controls(s.fresh()), std::vector<std::uint8_t>{0x1F});
  ASSERT_FALSE(g.texts("PACSIM-12", "BBSTAT").empty());
  EXPECT_EQ(g.texts("PACSIM-12", "BBSTAT")[0].find("Open"), std::string::npos);
}

TEST(SatsimLink, BusyStationGetsNothingUntilItIsReadyAgain) {
  Ground g(quiet());
  StationLink s(g);
  s.connect();
  ASSERT_EQ(s.packets.size(), 1u);
  s.fresh();
  // RNR: the station cannot take I frames now.
  g.send(s.frame(static_cast<std::uint8_t>(0x05 | (s.vr << 5)), CommandResponse::Response));
  s.sendPacket(satsim::ftl0::kUploadCmd, {0, 0, 0, 0, 100, 0, 0, 0});
  g.run(3000);
  for (const Heard* h : s.fresh()) EXPECT_NE(h->control & 0x01, 0) << "no I frame while the station is busy";
  // RR: ready again; the answer to the command follows.
  g.send(s.frame(static_cast<std::uint8_t>(0x01 | (s.vr << 5)), CommandResponse::Response));
  g.run(1000);
  s.collect();
  ASSERT_EQ(s.packets.size(), 2u);
  EXPECT_EQ(s.packets[1].type, satsim::ftl0::kUlGoResp);
}
