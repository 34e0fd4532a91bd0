// SPDX-License-Identifier: GPL-3.0-or-later
// Whole passes over the virtual air: the engine and the simulator together.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include <corvan/satsim/samples.h>
#include <corvan/shared/crc16.h>

#include "broadcast/reception.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;

namespace {

using harness::sampleStore;

// Hooks that keep what the dispatch handed over.
class Handed final : public engine::ReceptionHooks, public engine::RequestHooks, public engine::ServiceHooks {
 public:
  // One object serves as three sets of hooks and only counts, so the totals can be held against
  // the simulator's own. The engine keeps working through pointers to it, so the tests declare it
  // before the air.
  int directory = 0, file = 0, badCrc = 0, badLength = 0, queue = 0, bbs = 0;
  std::vector<std::string> queueTexts, kepsTexts;

  // The data still ends with its checksum, so the CRC over it all is 0 when intact. The length
  // handed over is one less than the size: 200 bytes come with length 199.
  void check(std::span<const std::uint8_t> data, std::uint16_t length) {
    if (shared::crc16Xmodem(data) != 0) ++badCrc;
    if (length + 1u != data.size()) ++badLength;
  }
  void onDirectoryBroadcast(engine::Engine&, const engine::ReceivedFrame&, std::span<const std::uint8_t> data,
                            std::uint16_t length) override {
    ++directory;
    check(data, length);
  }
  void onFileBroadcast(engine::Engine&, const engine::ReceivedFrame&, std::span<const std::uint8_t> data,
                       std::uint16_t length) override {
    ++file;
    check(data, length);
  }
  void onQueueAnnouncement(engine::Engine&, const engine::ReceivedFrame& f) override {
    ++queue;
    const auto rest = f.afterAddress();
    // The two bytes after the address are the control byte and the PID. A frame without them is
    // still counted but adds no text.
    if (rest.size() >= 2) queueTexts.emplace_back(rest.begin() + 2, rest.end());
  }
  void onBbsStatus(engine::Engine&, const engine::ReceivedFrame&) override { ++bbs; }
  void onKepsText(engine::Engine&, std::string_view text) override { kepsTexts.emplace_back(text); }
};

// The config holds bare pointers to h. The SMACK probe is switched off here; the test that needs
// it replaces commsKeys afterwards.
harness::AirConfig configWith(Handed& h) {
  harness::AirConfig c;
  c.reception = &h;
  c.requests = &h;
  c.services = &h;
  c.commsKeys = "Test SMACK=0\n";
  return c;
}

}  // namespace

TEST(VirtualAir, EngineHearsAWholePassAndDispatchesEveryFrame) {
  Handed h;
  VirtualAir air(configWith(h), sampleStore("N0CALL"));
  // Measures processor time and not wall time, so a busy machine does not fail the limit below
  // merely by making the test wait.
  const std::clock_t cpu0 = std::clock();
  air.start();
  air.run(5 * 60 * 1000);
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu, 1.0) << "five simulated minutes";

  const auto& s = air.sim->stats();
  // The counts must match exactly, which works only because no loss rate is set here; the limits
  // of 100 after them keep two zeros from counting as agreement.
  EXPECT_EQ(h.directory, static_cast<int>(s.directoryFrames));
  EXPECT_EQ(h.file, static_cast<int>(s.fileFrames));
  EXPECT_GT(h.directory, 100);
  EXPECT_GT(h.file, 100);
  EXPECT_EQ(h.badCrc, 0);
  EXPECT_EQ(h.badLength, 0);
  // Over 300 seconds this asks for a queue announcement at least every 10 seconds on average; the
  // 40 status frames below mean one every 7.5.
  EXPECT_GE(h.queue, 30);
  ASSERT_FALSE(h.queueTexts.empty());
  EXPECT_EQ(h.queueTexts.front(), "PB Empty.");
  EXPECT_GE(h.bbs, 40);
  ASSERT_FALSE(h.kepsTexts.empty());
  EXPECT_GE(h.kepsTexts.front().size(), 130u);

  // The satellite's byte count and the engine's agree: nothing lost.
  EXPECT_EQ(air.engine->ax25.broadcastTotal, s.broadcastBytes);
  EXPECT_EQ(air.sink.pane(engine::StatusPane::Efficiency), "100%");
  // The satellite's clock agrees with the station's.
  EXPECT_TRUE(air.sink.loggedStarting("The time has been updated")) << "TLM frames carry the clock";
  // Exactly one, which fails both a clock that was never set and one that is set again later in
  // the pass.
  EXPECT_EQ(air.host.clockSets.size(), 1u);
  // The engine put the TNC into full duplex on the first frame heard.
  EXPECT_GT(air.bytesToSatellite(), 0u);
}

TEST(VirtualAir, LostFramesShowInTheEfficiency) {
  Handed h;
  harness::AirConfig c = configWith(h);
  c.sim.lossRate = 0.25;
  c.sim.seed = 3;
  VirtualAir air(c, sampleStore("N0CALL"));
  air.start();
  air.run(3 * 60 * 1000);
  const auto& s = air.sim->stats();
  EXPECT_LT(h.directory + h.file, static_cast<int>(s.directoryFrames + s.fileFrames));
  // A lost frame has to vanish whole: what still reaches the hooks is undamaged.
  EXPECT_EQ(h.badCrc, 0);
  const std::string pane = air.sink.pane(engine::StatusPane::Efficiency);
  // std::stoi throws on empty text, so this check has to come first. The number ends at the
  // percent sign, so "75%" reads as 75.
  ASSERT_FALSE(pane.empty());
  const int efficiency = std::stoi(pane);
  // A quarter of the frames is lost, so about 75 is to be expected; the wide bounds leave room for
  // chance and for how the estimate is made.
  EXPECT_LT(efficiency, 95);
  EXPECT_GT(efficiency, 50);
}

TEST(VirtualAir, SmackProbeTurnsBothSidesToSmack) {
  Handed h;
  harness::AirConfig c = configWith(h);
  c.commsKeys = "Test SMACK=1\n";
  VirtualAir air(c, sampleStore("N0CALL"));
  air.start();
  air.run(10000);
  // The first ten seconds leave time for the probe. Counting from here makes sure that the 100
  // frames asked for below came after it.
  const int before = h.directory + h.file;
  air.run(60000);
  EXPECT_TRUE(air.engine->serial.smackMode);
  EXPECT_EQ(air.engine->kiss.badSmackFrames, 0u);
  EXPECT_GT(h.directory + h.file, before + 100) << "SMACK frames are dispatched";
}

TEST(VirtualAir, StationRebuildsTheDirectoryAndDownloadsTheBroadcastFiles) {
  // Without loss, and with a fifth of the frames lost: the broadcast comes
  // round again, so the hole lists fill all the same.
  for (double loss : {0.0, 0.2}) {
    SCOPED_TRACE(loss);
    engine::BroadcastReception reception;
    harness::AirConfig c;
    c.reception = &reception;
    c.commsKeys = "Test SMACK=0\n";
    c.sim.lossRate = loss;
    c.sim.seed = 11;
    VirtualAir air(c, sampleStore("N0CALL"));
    // Has to come before air.start(), so that the reception is connected when the first broadcast
    // is heard.
    engine::wireReception(*air.engine, nullptr, nullptr);
    const std::clock_t cpu0 = std::clock();
    air.start();
    air.run(6 * 60 * 1000);
    EXPECT_LT(static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC, 1.0) << "six simulated minutes";

    // Every file of the satellite is listed, and its header is in the store once.
    const auto& files = air.sim->store().files();
    char line[16];
    for (const auto& f : files) {
      // A directory line starts with the number right-aligned in eight places, so 0x101 is looked
      // for as five blanks and "101". The blanks matter because the match is made at the start of
      // the line.
      std::snprintf(line, sizeof line, "%8X", f.number);
      EXPECT_TRUE(air.sink.loggedStarting(line)) << "directory line for " << std::hex << f.number;
    }
    EXPECT_EQ(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
    std::ifstream store(air.satelliteDir() / "TAVO0000.PFH", std::ios::binary);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(store)), {});
    std::size_t expected = 0;
    for (const auto& f : files) expected += f.headerLength;
    // Nothing is uploaded in this pass, so the sum must be met exactly: a header left out makes
    // the file too short, one stored twice too long.
    EXPECT_EQ(stored.size(), expected) << "each header once";

    // With Grab All on every broadcast file is taken; each download is the
    // satellite's file byte for byte.
    for (const auto& f : files) {
      std::snprintf(line, sizeof line, "%X.DL", f.number);
      std::ifstream in(air.satelliteDir() / line, std::ios::binary);
      // Stops here if the file is absent, so a download that never finished is told apart from one
      // with wrong bytes.
      ASSERT_TRUE(in) << line;
      const std::vector<std::uint8_t> got((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(got, f.bytes) << line;
    }
  }
}
