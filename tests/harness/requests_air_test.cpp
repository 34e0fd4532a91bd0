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
#include "requests/request_module.h"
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
    std::uint32_t crowd;
  };
  for (const Case& k : {Case{0.0, 0}, Case{0.15, 0}, Case{0.0, 8}}) {
    SCOPED_TRACE(::testing::Message() << "loss " << k.loss << ", crowd " << k.crowd);
    Station st;
    harness::AirConfig c = st.config();
    c.sim.idleDirectory = false;
    c.sim.idleFiles = false;
    c.sim.lossRate = k.loss;
    c.sim.crowd = k.crowd;
    c.sim.crowdPeriodMs = 4000;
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
