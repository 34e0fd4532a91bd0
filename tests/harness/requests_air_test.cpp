// SPDX-License-Identifier: GPL-3.0-or-later
// Requests and uploads over the virtual air: a satellite that broadcasts
// only what it is asked for, and the whole store-and-forward loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <corvan/satsim/samples.h>

#include "broadcast/reception.h"
#include "config/equations.h"
#include "requests/request_module.h"
#include "requests/request_pacing.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;
using Bytes = std::vector<std::uint8_t>;

namespace {

using harness::sampleStore;

Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

bool simLogged(const VirtualAir& air, const std::string& part) {
  for (const auto& l : air.simLog)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Reception and requests wired as the program wires them.
struct Station {
  engine::BroadcastReception reception;
  engine::RequestModule requests{7};
  harness::AirConfig config() {
    harness::AirConfig c;
    c.reception = &reception;
    c.requests = &requests;
    c.commsKeys = "Test SMACK=0\n";
    c.satelliteKeys = "AOS Delay=0\nMaximise Upload=0\n";
    return c;
  }
  void wire(VirtualAir& air) { engine::wireReception(*air.engine, nullptr, &requests); }
};

}  // namespace

TEST(RequestsAir, StationAsksForTheDirectoryAndItsOwnFile) {
  // The satellite broadcasts nothing unasked: the directory and the file
  // addressed to the station come only because the engine requests them.
  // Alone, with loss, and in a queue shared with eight other stations.
  struct Case {
    double loss;
    std::uint32_t neighbours;
  };
  for (const Case& k : {Case{0.0, 0}, Case{0.15, 0}, Case{0.0, 8}}) {
    SCOPED_TRACE(::testing::Message() << "loss " << k.loss << ", neighbours " << k.neighbours);
    Station st;
    harness::AirConfig c = st.config();
    c.sim.idleDirectory = false;
    c.sim.idleFiles = false;
    c.sim.lossRate = k.loss;
    c.sim.neighbours = k.neighbours;
    c.sim.neighbourPeriodMs = 4000;
    c.sim.seed = 5;
    VirtualAir air(c, sampleStore("N0CALL"));
    st.wire(air);
    const std::clock_t cpu0 = std::clock();
    air.start();
    air.run(8 * 60 * 1000);
    EXPECT_LT(static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC, 1.0);

    EXPECT_TRUE(simLogged(air, "directory request from N0CALL"));
    EXPECT_TRUE(air.sink.loggedStarting("Auto: Request directory fill"));
    EXPECT_EQ(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
    const auto& mine = air.sim->store().files()[1];  // the message to N0CALL
    EXPECT_TRUE(simLogged(air, "file request from N0CALL: " + hex(mine.number)));
    EXPECT_EQ(readFile(air.satelliteDir() / (hex(mine.number) + ".DL")), mine.bytes);
    EXPECT_TRUE(air.sink.loggedStarting("File " + hex(mine.number) + " downloaded"));
  }
}

TEST(RequestsAir, LostRequestsAreAskedAgainWithoutCrowdingTheQueue) {
  // 10 % loss both ways, and every third request of the station dropped on
  // purpose besides. Each lone request that went unanswered is sent again
  // after the answer wait (one queued ahead of another is not: the list
  // after the one served tells whether it was taken); none is sent while two of the station's are in
  // the satellite's queue, and never two within the request spacing.
  Station st;
  harness::AirConfig c = st.config();
  c.sim.idleDirectory = false;
  c.sim.idleFiles = false;
  c.sim.lossRate = 0.1;
  c.sim.seed = 9;
  engine::EquationServiceHooks services;
  c.services = &services;
  // Twelve wanted files of 2 to 8 kB, so that the pass needs many requests.
  satsim::FileStore store;
  for (int i = 0; i < 12; ++i) {
    Bytes body(2000 + 500 * static_cast<std::size_t>(i));
    for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 7 + i);
    store.add(harness::textFile("W" + std::to_string(i), "WANTED " + std::to_string(i), body),
              harness::kAirStart - 4000 + 60 * static_cast<std::uint32_t>(i), "");
  }
  VirtualAir air(c, std::move(store));
  st.wire(air);
  std::ofstream(air.satelliteDir() / "TAVO.EQN") << "Files we want\n[AUTO]\n{ TITLE = \"WANTED\" }\n";
  struct Request {
    std::uint64_t atMs;
    std::size_t queued;  // the station's places in the queue as it went out
    std::size_t known;   // its requests the station knew to be queued then
    bool dropped;
  };
  std::vector<Request> sent;
  const auto station = *shared::encodeAddress("N0CALL");
  air.beforeSatellite = [&](std::span<const std::uint8_t> kiss) {
    // KISS data frame: FEND, command 0, then the frame (no escapes before the PID here).
    const bool request = kiss.size() > 19 && kiss[2 + 14] == 0x03 && (kiss[2 + 15] == 0xBB || kiss[2 + 15] == 0xBD);
    if (!request) return false;
    const bool drop = sent.size() % 3 == 1;
    sent.push_back({air.timers.nowMs(), air.sim->placesOf(station), air.engine->requestState.fill.own.size(), drop});
    return drop;
  };
  air.start();
  air.run(8 * 60 * 1000);

  ASSERT_GE(sent.size(), 6u);
  int lone = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "request " << i << " at " << sent[i].atMs << " ms");
    EXPECT_LT(sent[i].queued, 2u) << "sent while two of the station's were queued";
    if (i > 0) EXPECT_GE(sent[i].atMs - sent[i - 1].atMs, engine::kRequestSpacingMs);
    if (sent[i].dropped && sent[i].queued == 0 && sent[i].known == 0 && i + 1 < sent.size()) {
      ++lone;
      // Answer wait (2 s), then the short random wait (under 1 s).
      EXPECT_LE(sent[i + 1].atMs - sent[i].atMs, 3000u) << "the lost request was asked again";
    }
  }
  EXPECT_GE(lone, 2);
  int retries = 0;
  for (const auto& l : air.sink.lines) retries += l.text == "Auto: No answer, asking again";
  EXPECT_GE(retries, lone);
  EXPECT_EQ(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
  for (const auto& f : air.sim->store().files())
    EXPECT_EQ(readFile(air.satelliteDir() / (hex(f.number) + ".DL")), f.bytes) << hex(f.number);
}

TEST(RequestsAir, UploadJoinsTheSatellitesDirectoryAndComesBackDown) {
  Station st;
  harness::AirConfig c = st.config();
  VirtualAir air(c, sampleStore("N0CALL"));
  st.wire(air);
  // A message from this station as the composer leaves it in the queue.
  auto message = satsim::sampleFiles("AB1CD", harness::kAirStart - 100, satsim::Elements{})[1].bytes;
  { std::ofstream(air.satelliteDir() / "REPLY.OUT", std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size())); }
  const std::size_t before = air.sim->store().size();

  air.start();
  air.run(6 * 60 * 1000);

  ASSERT_EQ(air.sim->store().size(), before + 1) << "the upload was accepted";
  const satsim::SatFile& up = air.sim->store().files().back();
  EXPECT_TRUE(simLogged(air, "accepted"));
  EXPECT_TRUE(std::filesystem::exists(air.satelliteDir() / (hex(up.number) + ".UL")))
      << "the queue file is marked as sent";
  EXPECT_TRUE(air.sink.loggedStarting("Upload complete and accepted by satellite."));
  // The satellite lists it, and the station hears its own file back.
  char line[16];
  std::snprintf(line, sizeof line, "%8X", up.number);
  EXPECT_TRUE(air.sink.loggedStarting(line)) << "directory line for the upload";
  EXPECT_EQ(readFile(air.satelliteDir() / (hex(up.number) + ".DL")), up.bytes);
}
