// SPDX-License-Identifier: GPL-3.0-or-later
// Several stations under one footprint in the virtual air: an engine each,
// with its own folders, callsign and losses, one satellite and one clock.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "broadcast/reception.h"
#include "requests/request_module.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

int simLogged(const VirtualAir& air, const std::string& part) {
  int n = 0;
  for (const auto& l : air.simLog) n += l.find(part) != std::string::npos;
  return n;
}

struct Modules {
  engine::BroadcastReception reception;
  engine::RequestModule requests{7};
};

}  // namespace

TEST(AirStations, EachStationWorksThePassFromItsOwnFoldersThroughOneQueue) {
  // A satellite that broadcasts only what it is asked for: each station's
  // directory comes from its own requests and from what it hears of the
  // others' answers. Station 1 loses half the frames and must ask for what
  // station 0's requests did not bring it; station 2 hears nothing at all.
  std::array<Modules, 3> m;
  harness::AirConfig c;
  c.stations = 3;
  c.stationLoss = {0.15, 0.5, 1.0};
  c.sim.seed = 5;
  c.sim.idleDirectory = false;
  c.sim.idleFiles = false;
  c.reception = &m[0].reception;
  c.requests = &m[0].requests;
  c.hooksOf = [&](std::size_t i) { return harness::StationHooks{&m[i].reception, &m[i].requests, nullptr}; };
  c.commsKeys = "Test SMACK=0\n";
  c.satelliteKeys = "AOS Delay=0\nMaximise Upload=0\n";
  VirtualAir air(c, harness::sampleStore("N0CALL"));
  ASSERT_EQ(air.stationCount(), 3u);
  ASSERT_EQ(air.sim->stationCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) engine::wireReception(*air.station(i).engine, nullptr, &m[i].requests);
  air.start();
  air.run(8 * 60 * 1000);

  EXPECT_EQ(air.station(0).callsign, "N0CALL");
  EXPECT_EQ(air.station(1).callsign, "STN1");
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("station " + std::to_string(i));
    const harness::AirStation& st = air.station(i);
    EXPECT_EQ(st.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
    EXPECT_GT(simLogged(air, "request from " + st.callsign), 0);
    EXPECT_NE(st.satelliteDir(), air.station(1 - i).satelliteDir());
    EXPECT_GT(st.bytesToSatellite(), 0u);
  }
  const auto& mine = air.sim->store().files()[1];  // the message to N0CALL
  char name[16];
  std::snprintf(name, sizeof name, "%X.DL", mine.number);
  EXPECT_EQ(readFile(air.station(0).satelliteDir() / name), mine.bytes);

  // The deaf station asks (its uplink is lost) and hears nothing; its engine
  // runs on all the same.
  const harness::AirStation& deaf = air.station(2);
  EXPECT_EQ(deaf.bytesToEngine(), 0u);
  EXPECT_GT(deaf.bytesToSatellite(), 0u);
  EXPECT_EQ(simLogged(air, "request from STN2"), 0);
  EXPECT_EQ(air.sim->lineStats(2).framesHeard, 0u);
  EXPECT_NE(deaf.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");

  // Losses of their own.
  const double sent = air.sim->stats().framesSent;
  EXPECT_NEAR(air.sim->lineStats(0).framesLost / sent, 0.15, 0.07);
  EXPECT_NEAR(air.sim->lineStats(1).framesLost / sent, 0.5, 0.1);
}
