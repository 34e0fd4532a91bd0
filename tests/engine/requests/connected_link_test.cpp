// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>

#include "requests_fixture.h"

namespace corvan::engine::test {
namespace {

using shared::CommandResponse;

class LinkTest : public RequestsTest {
 protected:
  // Tests that need other settings call start again with their own configuration lines, which
  // begins afresh from the disconnected state.
  void SetUp() override { start(); }
  // Only the link is under test: the uploader leaves received packets alone.
  void connect() {
    RequestsTest::connect();
    upload().ftl0 = 3;
  }
  // Each payload is the PID 0xF0 and one byte that tells its place in the queue, 0xA0 for the
  // first and 0xA1 for the second, so a repeated frame can be matched to the packet it came from.
  void queue(int n) {
    for (int i = 0; i < n; ++i) QueueIFramePayload(*engine, Bytes{0xF0, static_cast<std::uint8_t>(0xA0 + i)});
  }
  static std::vector<int> iFrames(const std::vector<Sent>& frames) {
    std::vector<int> out;
    for (const auto& f : frames)
      if (f.isI()) out.push_back(f.ns());
    return out;
  }
  // The marker bytes that queue wrote: rest holds the PID first, so a queued packet has exactly
  // two bytes there and the marker is the second.
  static std::vector<std::uint8_t> payloads(const std::vector<Sent>& frames) {
    std::vector<std::uint8_t> out;
    for (const auto& f : frames)
      if (f.isI() && f.rest.size() == 2) out.push_back(f.rest[1]);
    return out;
  }
};

// 0x3F is SABM with the P bit and 0x73 is UA with the F bit. The retry timer must stop once the UA
// arrives, and the idle timer takes its place.
TEST_F(LinkTest, ConnectSendsSabmCommandAndUaEstablishes) {
  Connect(*engine);
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x3F);
  EXPECT_EQ(out[0].marking, CommandResponse::Command);
  EXPECT_EQ(shared::addressText(out[0].destination), "SAT1-12");
  EXPECT_EQ(shared::addressText(out[0].source), "G0ABC");
  EXPECT_EQ(link().state, link_state::kAwaitingConnection);
  EXPECT_TRUE(timers.isRunning(101));
  fromBbs(0x73);
  EXPECT_EQ(link().state, link_state::kConnected);
  EXPECT_FALSE(timers.isRunning(101));
  EXPECT_TRUE(timers.isRunning(103));
}

TEST_F(LinkTest, WindowOfThreeWithFivePackets) {
  connect();
  queue(5);
  auto out = sent();
  EXPECT_EQ(iFrames(out), (std::vector<int>{0, 1, 2}));
  for (const auto& f : out) {
    EXPECT_EQ(f.marking, CommandResponse::Command);
    // Bit 0x10 is P: ordinary data goes out without asking for an immediate answer.
    EXPECT_EQ(f.control & 0x10, 0);
    EXPECT_EQ(f.pid(), 0xF0);
  }
  EXPECT_EQ(link().outstanding, 3);
  fromBbs(0x01 | (2 << 5));  // RR N(R) 2
  out = sent();
  EXPECT_EQ(iFrames(out), (std::vector<int>{3, 4}));
  EXPECT_EQ(payloads(out), (std::vector<std::uint8_t>{0xA3, 0xA4}));
  // The queue keeps sent packets until they are acknowledged. N(R) 2 released packets 0 and 1, so
  // 2, 3 and 4 remain, and all three are in flight.
  EXPECT_EQ(link().queue.size(), 3u);
  EXPECT_EQ(link().outstanding, 3);
  fromBbs(0x01 | (5 << 5));
  EXPECT_TRUE(link().queue.empty());
  EXPECT_FALSE(timers.isRunning(101));
  EXPECT_TRUE(timers.isRunning(103));
}

// An N(R) is valid only up to the next number to be sent, here 2. Accepting 5 would drop packets
// the far end never confirmed. The valid RR afterwards shows that the bad one did no lasting harm.
TEST_F(LinkTest, AcknowledgementBeyondWhatWasSentFreesNothing) {
  connect();
  queue(2);
  sent();
  fromBbs(0x01 | (5 << 5));  // RR N(R) 5 with only 0 and 1 in flight
  EXPECT_EQ(link().queue.size(), 2u);
  EXPECT_EQ(link().outstanding, 2);
  fromBbs(0x01 | (2 << 5));
  EXPECT_TRUE(link().queue.empty());
}

// REJ also acknowledges: N(R) 1 releases packet 0, then 1 and 2 are sent again with their old
// numbers and payloads, which brings V(S) back to 3.
TEST_F(LinkTest, RejectRewindsToItsSequenceNumber) {
  connect();
  queue(3);
  sent();
  fromBbs(0x09 | (1 << 5));  // REJ N(R) 1
  auto out = sent();
  EXPECT_EQ(iFrames(out), (std::vector<int>{1, 2}));
  EXPECT_EQ(payloads(out), (std::vector<std::uint8_t>{0xA1, 0xA2}));
  EXPECT_EQ(link().queue.size(), 2u);
  EXPECT_EQ(link().vs, 3);
}

// The frame is in sequence, N(S) 0, so only its PID 0xCF can be the reason that V(R) stays at 0
// and no acknowledgement is scheduled.
TEST_F(LinkTest, InformationWithAnotherPidIsIgnoredCompletely) {
  connect();
  bbsI(0, 0, ftl0(2, cat({le32(1), {1}})), true, 0xCF);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(link().vr, 0);
  EXPECT_FALSE(timers.isRunning(102));
  EXPECT_TRUE(sink.logs().empty());
}

TEST_F(LinkTest, RetryLimit) {
  struct Case {
    int retries, expiries, state;
  };
  // Retries=0 means no limit, so 40 expiries still leave the link trying. With Retries=2 the
  // second expiry is the last one tolerated and the third gives up.
  for (const Case c : {Case{0, 40, link_state::kAwaitingConnection}, Case{2, 2, link_state::kAwaitingConnection},
                       Case{2, 3, link_state::kDisconnected}}) {
    SCOPED_TRACE(c.retries);
    start("", "Retries=" + std::to_string(c.retries) + "\n");
    Connect(*engine);
    sent();
    for (int i = 0; i < c.expiries; ++i) timers.fireNow(101);
    EXPECT_EQ(link().state, c.state);
    const auto out = sent();
    const std::size_t sabms = std::count_if(out.begin(), out.end(), [](const Sent& s) { return s.control == 0x3F; });
    // The SABM from Connect was already discarded, so these are repeats only. Each expiry repeats
    // it except the one that gives up: 3 expiries with a limit of 2 yield 2 SABMs. Disconnected is
    // state 0, hence the bare test of c.state.
    EXPECT_EQ(sabms, static_cast<std::size_t>(c.state ? c.expiries : c.expiries - 1));
  }
}

// Values below 1000 are raised to 1000, while 1000 and 4500 pass unchanged. The limit must show
// both in the link's own period and in the timer that Connect starts.
TEST_F(LinkTest, RetryTimeFromTheFileIsAtLeastOneSecond) {
  // 0, or seconds written where milliseconds belong, once repeated SABMs
  // every few milliseconds.
  for (const auto& [key, ms] : {std::pair{"0", 1000u}, {"5", 1000u}, {"999", 1000u}, {"1000", 1000u}, {"4500", 4500u}}) {
    SCOPED_TRACE(key);
    start("", std::string("Retry Time=") + key + "\n");
    EXPECT_EQ(link().t1.periodMs, ms);
    Connect(*engine);
    EXPECT_EQ(timers.period(101), ms);
  }
}

TEST_F(LinkTest, RetriesExhaustedWhileConnectedGiveUpWithDm) {
  start("", "Retries=2\n");
  connect();
  queue(1);
  sent();
  timers.fireNow(101);  // state 3 -> 4, poll
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  // The mask drops N(R) in the top three bits and leaves the frame type and the P bit.
  EXPECT_EQ(out[0].control & 0x1F, 0x11);  // RR with P
  EXPECT_EQ(out[0].marking, CommandResponse::Command);
  EXPECT_EQ(link().state, link_state::kTimerRecovery);
  timers.fireNow(101);
  timers.fireNow(101);
  out = sent();
  ASSERT_FALSE(out.empty());
  // Two expiries lie behind this batch and the earlier one may have sent something too, so only
  // the last frame is checked: DM with F.
  EXPECT_EQ(out.back().control, 0x1F);
  EXPECT_EQ(out.back().marking, CommandResponse::Response);
  EXPECT_EQ(link().state, link_state::kDisconnected);
  EXPECT_TRUE(sink.logged("Retry count exceeded.  Returning to WAIT state.", kDarkRed));
  EXPECT_TRUE(sink.logged("Disconnected"));
  EXPECT_TRUE(link().queue.empty());
  for (int id : {101, 102, 103}) EXPECT_FALSE(timers.isRunning(id));
}

TEST_F(LinkTest, PollIsAnsweredAtOnceWithFinal) {
  connect();
  bbsI(0, 0, ftl0(9), false);  // V(R) becomes 1
  sent();
  fromBbs(0x11, {}, CommandResponse::Command);  // RR command with P
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x31);  // RR, F, N(R) 1
  EXPECT_EQ(out[0].marking, CommandResponse::Response);
  // The answer already carried N(R) 1, so the delayed acknowledgement is no longer owed.
  EXPECT_FALSE(link().ackPending);
}

// Frames 1 and 2 both arrive ahead of V(R) 0, yet only the first draws a REJ; a second would make
// the far end repeat everything twice. Frame 0 closes the gap and allows a new REJ for the next
// one.
TEST_F(LinkTest, OneRejectPerGap) {
  connect();
  bbsI(1, 0, ftl0(9));
  bbsI(2, 0, ftl0(9));
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  // The mask 0xEF ignores the P/F bit, so the check covers the REJ type and N(R) only.
  EXPECT_EQ(out[0].control & 0xEF, 0x09);  // REJ N(R) 0
  EXPECT_EQ(out[0].marking, CommandResponse::Response);
  bbsI(0, 0, ftl0(9));  // in sequence: acknowledged later by T2
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(timers.isRunning(102));
  timers.fireNow(102);
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  // N(R) is 1 and not 3: frames 1 and 2 were discarded rather than kept for later, so the far end
  // has to send them again. That is also why frame 3 below counts as a gap.
  EXPECT_EQ(out[0].control, 0x01 | (1 << 5));
  bbsI(3, 0, ftl0(9));  // a new gap: a new REJ
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control & 0xEF, 0x09 | (1 << 5));
}

// An idle link is probed with an RR command carrying P, and waits in timer recovery until a
// response with F proves the far end is still there.
TEST_F(LinkTest, IdleCheckPollsAndFinalReturnsToConnected) {
  connect();
  timers.fireNow(103);
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x11);
  EXPECT_EQ(link().state, link_state::kTimerRecovery);
  fromBbs(0x11);  // RR response with F
  EXPECT_EQ(link().state, link_state::kConnected);
  EXPECT_TRUE(timers.isRunning(103));
}

TEST_F(LinkTest, FramesByState) {
  struct Case {
    const char* what;
    int state;
    std::uint8_t control;
    CommandResponse marking;
    int answer;  // control sent, -1 none
    int after;
  };
  // Replies copy the P bit of the command into F: SABM 0x2F gets UA 0x63, while 0x3F gets 0x73.
  // The FRMR row differs because its 0x3F is a new SABM of the engine's own, not a reply.
  const Case cases[] = {
      {"state 0 answers anything with DM", 0, 0x11, CommandResponse::Command, 0x1F, 0},
      {"state 1 DM: refused", 1, 0x1F, CommandResponse::Response, -1, 0},
      {"state 1 SABM: UA", 1, 0x2F, CommandResponse::Command, 0x63, 1},
      {"state 1 DISC: DM", 1, 0x43, CommandResponse::Command, 0x0F, 1},
      {"state 2 UA: down", 2, 0x73, CommandResponse::Response, -1, 0},
      {"state 2 SABM: DM", 2, 0x2F, CommandResponse::Command, 0x0F, 2},
      {"state 2 DISC: UA", 2, 0x43, CommandResponse::Command, 0x63, 2},
      {"state 2 poll: DM final", 2, 0x11, CommandResponse::Command, 0x1F, 2},
      {"state 3 DISC: UA and down", 3, 0x53, CommandResponse::Command, 0x73, 0},
      {"state 3 DM: down", 3, 0x0F, CommandResponse::Response, -1, 0},
      {"state 3 SABM: UA, connected again", 3, 0x3F, CommandResponse::Command, 0x73, 3},
      {"state 3 FRMR: re-establish", 3, 0x87, CommandResponse::Response, 0x3F, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    // Each state is reached by real calls and frames, not by setting the field, so timers and
    // counters are those of a genuine link. State 2 needs a completed connection first, then
    // Disconnect.
    if (c.state >= 1) Connect(*engine);
    if (c.state == 2 || c.state == 3) fromBbs(0x73);
    if (c.state == 2) Disconnect(*engine);
    ASSERT_EQ(link().state, c.state);
    sent();
    fromBbs(c.control, {}, c.marking);
    const auto out = sent();
    if (c.answer < 0) {
      EXPECT_TRUE(out.empty());
    } else {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].control, c.answer);
    }
    EXPECT_EQ(link().state, c.after);
  }
  // The table compares only frames and states, so the message shown for a refused connection is
  // checked separately.
  start();
  Connect(*engine);
  fromBbs(0x1F);
  EXPECT_TRUE(sink.logged("Connect refused by satellite", kDarkRed));
}

// The RR arrives while the UA to DISC is still awaited and must not restart data transfer. The UA
// then empties the queue and stops all three timers.
TEST_F(LinkTest, DisconnectSendsDiscAndStateZeroClearsEverything) {
  connect();
  queue(2);
  sent();
  Disconnect(*engine);
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x53);
  EXPECT_EQ(link().state, link_state::kAwaitingRelease);
  fromBbs(0x01 | (2 << 5));  // no I frames go out while releasing
  EXPECT_TRUE(sent().empty());
  fromBbs(0x73);
  EXPECT_EQ(link().state, link_state::kDisconnected);
  EXPECT_TRUE(link().queue.empty());
  for (int id : {101, 102, 103}) EXPECT_FALSE(timers.isRunning(id));
}

// No Connect comes first: UI frames need no link. After the control byte come the PID and then the
// body unchanged.
TEST_F(LinkTest, UiFrameCarriesControlPidAndCommandMarking) {
  const Bytes body{1, 2, 3};
  EXPECT_EQ(SendUIFrame(*engine, *shared::encodeAddress(kBroadcast), 0xBB, body), 1);
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x03);
  EXPECT_EQ(out[0].rest, (Bytes{0xBB, 1, 2, 3}));
  EXPECT_EQ(out[0].marking, CommandResponse::Command);
  EXPECT_EQ(shared::addressText(out[0].destination), "SAT1-11");
}

}  // namespace
}  // namespace corvan::engine::test

namespace corvan::engine::test {
namespace {

// Hostile frames from the satellite's call in every state: the block keeps
// its invariants and nothing reads past a frame.
TEST_F(RequestsTest, RandomFramesKeepTheLinkConsistent) {
  start("AOS Delay=0\n");
  // A fixed seed makes every run feed the same frames, so a failing round can be reproduced. The
  // generator's low bits repeat after short periods, so bits 16 to 23 are used instead.
  std::uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  std::ofstream(dir.sat() / "R.OUT", std::ios::binary) << std::string(3000, 'x');
  for (int round = 0; round < 3000; ++round) {
    // Random DM and DISC frames can bring the link down, so it is connected again every 300
    // rounds; otherwise the rest of the run could exercise only the disconnected state.
    if (round % 300 == 0) {
      upload().inProgress = true;
      Connect(*engine);
    }
    if (link().state == link_state::kConnected && round % 7 == 0)
      QueueIFramePayload(*engine, Bytes{0xF0, next()});
    Bytes rest;
    const std::size_t n = next() % 12;
    for (std::size_t i = 0; i < n; ++i) rest.push_back(next());
    if (next() % 2) rest.insert(rest.begin(), 0xF0);
    const auto marking = static_cast<shared::CommandResponse>(next() % 3);
    fromBbs(next(), rest, marking);
    if (round % 11 == 0) timers.fireNow(101);
    if (round % 13 == 0) timers.fireNow(103);
    const LinkState& l = link();
    ASSERT_LE(l.state, 4);
    // Packets in flight are still held in the queue, so their count can exceed neither its length
    // nor the window.
    ASSERT_LE(l.outstanding, l.queue.size());
    ASSERT_LE(l.outstanding, l.maxFrame);
    // Sequence numbers are three bits wide and wrap from 7 to 0.
    ASSERT_LT(l.vs, 8);
    ASSERT_LT(l.vr, 8);
    if (l.state == link_state::kDisconnected) {
      ASSERT_TRUE(l.queue.empty());
      for (int id : {101, 102, 103}) ASSERT_FALSE(timers.isRunning(id));
    }
    port->writes.clear();
  }
}

}  // namespace
}  // namespace corvan::engine::test
