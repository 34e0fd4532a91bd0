// SPDX-License-Identifier: GPL-3.0-or-later
// Two satellites on the same frequency: the station works the first; when
// it sets and the second rises, frames from the second with "Switching" 1
// make the engine leave the first (pass record, TNC shut-down) and enter
// the second, whose directory it then receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <corvan/satsim/samples.h>
#include <corvan/shared/keps_store.h>

#include "broadcast/reception.h"
#include "config/services.h"
#include "core/events.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;

namespace {

namespace fs = std::filesystem;

using harness::sampleStore;

// One engine, two simulated satellites. What the engine sends reaches the
// satellites in view; what a satellite in view sends reaches the engine.
class TwoSatelliteAir {
 public:
  TwoSatelliteAir() {
    std::string tmpl = "/tmp/cvs-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so the name of the new folder is read
    // from tmpl afterwards.
    if (::mkdtemp(tmpl.data())) m_root = tmpl;
    fs::create_directories(dirOf(1));
    fs::create_directories(dirOf(2));
    // The engine changes the process's current folder to that of the satellite it works, so the
    // starting folder is kept for the destructor to return to.
    m_oldCwd = fs::current_path();
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
    // The temporary stream closes at the end of the statement, before the Profile below reads the
    // file. Both satellites use the same comms setting and have "Switching" on; they differ in
    // name, folder and callsigns.
    std::ofstream(m_root / "CORVAN.INI", std::ios::binary)
        << "[General]\nSatellites=2\nComms Settings=1\nCorvan Directory=" << m_root.string()
        << "\n[Station]\nCallsign=N0CALL\n"
           "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << dirOf(1).string()
        << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\nSwitching=1\n"
           "Use Clock=0\nRun Postie=0\n"
           "[Satellite 2]\nName=OTHERSAT\nSatellite Directory=" << dirOf(2).string()
        << "\nComms Setting=SIM\nBBS Callsign=OTHER-12\nBdcst Callsign=OTHER-11\nSwitching=1\n"
           "Use Clock=0\nRun Postie=0\n"
           "[Comms 1]\nName=SIM\nPort=1\nTNC Type=8\nTest SMACK=0\n";

    for (int i = 0; i < 2; ++i) {
      satsim::SimConfig c;
      c.unixStart = harness::kAirStart;
      c.broadcastCall = i == 0 ? "PACSIM-11" : "OTHER-11";
      c.bbsCall = i == 0 ? "PACSIM-12" : "OTHER-12";
      // The second store is shifted by 100000 s so that the two directories differ. The callback
      // drops bytes while the satellite is out of view or the port is closed: they are lost as on
      // the air, not kept for later.
      m_sims[i] = std::make_unique<satsim::Simulator>(
          c, sampleStore("N0CALL", i * 100000u),
          [this, i](std::span<const std::uint8_t> bytes) {
            if (inView[i] && m_portOpen) m_toEngine.insert(m_toEngine.end(), bytes.begin(), bytes.end());
          },
          [](std::string_view) {});
    }

    engine::EngineWiring w{sink,
                           host,
                           timers,
                           timers,
                           platform::Profile(m_root / "CORVAN.INI"),
                           [this](std::string_view, std::size_t, std::size_t) {
                             // Runs at each opening, so portsOpened tells how often the engine
                             // opened its port. Every new port gets the same queue and open flag;
                             // this class never sets the flag itself.
                             platform::CommOpenResult r;
                             ++portsOpened;
                             r.port = std::make_unique<harness::AirLinePort>(
                                 m_toEngine, m_portOpen,
                                 [this](std::span<const std::uint8_t> bytes) {
                                   // The uplink goes to whichever satellites are in view at this
                                   // moment, stamped with the shared virtual time.
                                   for (int i = 0; i < 2; ++i)
                                     if (inView[i]) m_sims[i]->receive(bytes, timers.nowMs());
                                 },
                                 "two satellites");
                             return r;
                           },
                           &reception,
                           nullptr,
                           &services};
    engine = std::make_unique<engine::Engine>(std::move(w));
    engine::wireReception(*engine, nullptr, nullptr);
    // Set after the engine is made, since the callback dereferences it.
    timers.setCallback([this](int id) { engine::onTimer(*engine, id); });
  }
  // The engine must go first: its port works on the queue and flag, which are declared after it
  // and would otherwise be destroyed before it. Then the callback is cleared, as it would reach
  // for an engine that is gone. The current folder is restored before the tree that may contain it
  // is removed, and the error codes keep the destructor from throwing.
  ~TwoSatelliteAir() {
    engine.reset();
    timers.setCallback({});
    std::error_code ec;
    fs::current_path(m_oldCwd, ec);
    fs::remove_all(m_root, ec);
  }

  fs::path dirOf(int satellite) const { return m_root / (satellite == 1 ? "a" : "b"); }

  // Moves time to the next moment a satellite has something due, but by no more than 20 ms, so
  // that the engine is served often. With now at 100, due at 107 gives a step of 7 and due at 500
  // gives 20. If something is already due the step is 1, so the loop always gets on, and the last
  // step is cut to end exactly at the requested time.
  void run(std::uint64_t ms) {
    const std::uint64_t end = timers.nowMs() + ms;
    while (timers.nowMs() < end) {
      const std::uint64_t now = timers.nowMs();
      const std::uint64_t due = std::min(m_sims[0]->nextDueMs(), m_sims[1]->nextDueMs());
      std::uint64_t step = due > now ? std::min<std::uint64_t>(due - now, 20) : 1;
      step = std::min(step, end - now);
      timers.advance(step);
      // Both satellites advance, also the one out of view. It goes on sending unheard and its
      // clock stays level with the other's when it rises.
      for (auto& s : m_sims) s->advance(timers.nowMs());
      // One notice per step, however many bytes wait. Bytes left in the queue bring another notice
      // at the next step.
      if (!m_toEngine.empty()) engine::onReceiveNotice(*engine);
    }
  }

  platform::VirtualTimers timers{harness::kAirStart};
  harness::RecordingSink sink;
  engine::doubles::NullHost host{true, 33};
  engine::BroadcastReception reception;
  engine::EngineServices services;
  std::unique_ptr<engine::Engine> engine;
  // Index 0 is satellite 1 and index 1 is satellite 2. Tests change these between calls of run,
  // and both directions of the link obey them at once.
  bool inView[2] = {true, false};
  int portsOpened = 0;

 private:
  fs::path m_root, m_oldCwd;
  std::unique_ptr<satsim::Simulator> m_sims[2];
  std::deque<std::uint8_t> m_toEngine;
  bool m_portOpen = false;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing store counts as 0, so a check for more than 0 fails alike when the file is absent and
// when it is empty.
std::uintmax_t storeSize(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / "TAVO0000.PFH") ? fs::file_size(dir / "TAVO0000.PFH", ec) : 0;
}

TEST(TwoSatellites, FramesFromTheSecondMoveTheStationOverToIt) {
  TwoSatelliteAir air;
  engine::startEngine(*air.engine, "PACSIM");
  air.run(90 * 1000);
  ASSERT_EQ(air.engine->core.satellite, 1);
  EXPECT_GT(storeSize(air.dirOf(1)), 0u) << "the first satellite's directory";
  // The pass record is not there while the session runs; its appearance further down is therefore
  // the sign that the session was ended.
  EXPECT_FALSE(fs::exists(air.dirOf(1) / "TAVO.LOG"));

  // The first sets, the second rises.
  air.inView[0] = false;
  // Both flags change with no time run in between, so the two satellites are never heard together.
  air.inView[1] = true;
  air.run(10 * 1000);
  EXPECT_TRUE(air.sink.logged("Frames heard from OTHER-11"));
  const std::string record = readFile(air.dirOf(1) / "TAVO.LOG");
  EXPECT_EQ(record.rfind("Session started at ", 0), 0u) << record;
  EXPECT_NE(record.find("Session closed at "), std::string::npos);
  EXPECT_EQ(air.portsOpened, 2) << "the port closed and opened again";

  air.run(90 * 1000);
  EXPECT_TRUE(air.engine->core.sessionOpen);
  EXPECT_EQ(air.engine->core.satellite, 2);
  EXPECT_EQ(air.engine->core.satelliteName, "OTHERSAT");
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(air.dirOf(2)));
  EXPECT_TRUE(air.sink.logged("BBS Callsign set to OTHER-12"));
  EXPECT_GT(storeSize(air.dirOf(2)), 0u) << "the second satellite's directory";
  EXPECT_GT(air.engine->ax25.broadcastTotal, 0u);
  // Only one change: the second satellite's own frames are not foreign.
  EXPECT_EQ(air.portsOpened, 2);
}

// The whole line must equal the text and have the red colour; part of a line or another colour
// does not count.
bool loggedRed(const harness::RecordingSink& sink, std::string_view text) {
  return std::any_of(sink.lines.begin(), sink.lines.end(),
                     [&](const auto& l) { return l.text == text && l.colour == engine::kRed; });
}

// The second satellite's folder is missing, or a plain file stands at its name.
struct BadFolder {
  // The two cases fail with different system errors, ENOENT for a name that does not exist and
  // ENOTDIR for a plain file. The reason is the C library's text for each, which the engine is
  // expected to pass on in its log line.
  const char* what;
  bool file;
  const char* reason;
};
const BadFolder kBadFolders[] = {{"missing", false, "No such file or directory"}, {"a file", true, "Not a directory"}};

// To be called after the constructor, which creates both folders, and before the engine starts.
// The folder is removed in either case; a plain file then takes its name if the case asks for one.
void spoilSecondFolder(const TwoSatelliteAir& air, const BadFolder& c) {
  fs::remove_all(air.dirOf(2));
  if (c.file) std::ofstream(air.dirOf(2)) << "not a folder";
}

TEST(TwoSatellites, ASatelliteWhoseFolderCannotBeEnteredIsNotWorked) {
  for (const BadFolder& c : kBadFolders) {
    SCOPED_TRACE(c.what);
    TwoSatelliteAir air;
    spoilSecondFolder(air, c);
    // Whatever folder the program runs in gets nothing of that satellite.
    const fs::path startedIn = air.dirOf(1).parent_path() / "start";
    fs::create_directories(startedIn);
    // The air saved the runner's own folder when it was built, before this change, and its
    // destructor goes back there. The next case therefore starts from the same place.
    fs::current_path(startedIn);
    air.inView[0] = false;
    air.inView[1] = true;
    engine::startEngine(*air.engine, "OTHERSAT");
    air.run(30 * 1000);
    EXPECT_TRUE(loggedRed(air.sink, std::string("Satellite OTHERSAT not worked: ") + c.reason));
    EXPECT_TRUE(loggedRed(air.sink, "Unable to change to the satellite directory " + air.dirOf(2).string()));
    EXPECT_FALSE(air.engine->core.sessionOpen);
    // The number 0 stands for no satellite being worked, as against 1 and 2 for the configured
    // ones.
    EXPECT_EQ(air.engine->core.satellite, 0);
    EXPECT_EQ(air.portsOpened, 0);
    // Closing comes before the last check so that anything written at the end of a run would be
    // found in the start folder too.
    engine::onClose(*air.engine);
    air.run(5 * 1000);
    EXPECT_TRUE(fs::is_empty(startedIn));
  }
}

TEST(TwoSatellites, NoChangeToASatelliteWhoseFolderCannotBeEntered) {
  for (const BadFolder& c : kBadFolders) {
    SCOPED_TRACE(c.what);
    TwoSatelliteAir air;
    spoilSecondFolder(air, c);
    engine::startEngine(*air.engine, "PACSIM");
    air.run(90 * 1000);
    ASSERT_EQ(air.engine->core.satellite, 1);

    // The second is heard, but the first stays worked: its session, its
    // port and its folder, with none of the second's files in it.
    air.inView[0] = false;
    air.inView[1] = true;
    air.run(30 * 1000);
    EXPECT_TRUE(air.sink.logged("Frames heard from OTHER-11"));
    EXPECT_TRUE(loggedRed(air.sink, std::string("Not changing to OTHERSAT: ") + c.reason));
    EXPECT_TRUE(loggedRed(air.sink, "Unable to change to the satellite directory " + air.dirOf(2).string()));
    EXPECT_TRUE(air.engine->core.sessionOpen);
    EXPECT_EQ(air.engine->core.satellite, 1);
    // Still the one opening from the start: the refusal comes before the engine gives up its port.
    EXPECT_EQ(air.portsOpened, 1);
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(air.dirOf(1)));
    EXPECT_FALSE(fs::exists(air.dirOf(1) / "TAVO.LOG")) << "the first session did not end";
    // The plain file is still a plain file, and in the other case none has appeared at that name.
    EXPECT_EQ(fs::is_regular_file(air.dirOf(2)), c.file);
  }
}

// The satellite's own KEPSET bulletin, as the simulator formats it, updates
// the station's keps store once in the pass.
TEST(KepsFromTheAir, BulletinUpdatesTheStoredRecordOnce) {
  engine::EngineServices services;
  harness::AirConfig c;
  c.services = &services;
  c.commsKeys = "Test SMACK=0\n";
  c.sim.elements.catalog = 25544;
  // The epoch lies one day before the start of the air; the same moment is computed again below
  // for the comparison.
  c.sim.elements.epochUnix = harness::kAirStart - 86400;
  c.sim.kepsMs = 20000;
  harness::VirtualAir air(c, sampleStore("N0CALL", 0));
  const fs::path store = air.satelliteDir().parent_path() / "CORVAN.KEP";
  shared::KepsStore keps = shared::newKepsStore();
  // The record stands in slot 2 and shares the catalogue number 25544 with the simulator's
  // elements. The name and stationA are the station's own values and must survive the update,
  // while the epoch day 1.0 must be replaced.
  keps[2] = shared::newKepsRecord();
  keps[2].setName("MY PACSIM");
  keps[2].catalogNumber = 25544;
  keps[2].epochYear = 25;
  keps[2].epochDay = 1.0;
  keps[2].stationA = 42.0;
  ASSERT_TRUE(shared::writeKepsStoreFile(store, keps));

  air.start();
  air.run(70 * 1000);  // several bulletins
  const auto after = shared::readKepsStoreFile(store);
  ASSERT_TRUE(after);
  const shared::KepsRecord& r = (*after)[2];
  EXPECT_EQ(r.nameText(), "MY PACSIM");
  EXPECT_EQ(r.epochYear, 25);
  const std::time_t epoch = harness::kAirStart - 86400;
  std::tm tm{};
  gmtime_r(&epoch, &tm);
  // tm_yday counts from 0 while the epoch day counts from 1, and the time of day is added as a
  // fraction: noon on 2 January is 1 + 1 + 0.5 = 2.5. The tolerance of 1e-8 day is a little under
  // a millisecond.
  EXPECT_NEAR(r.epochDay, tm.tm_yday + 1 + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0, 1e-8);
  // The test sets only the catalogue number and the epoch of the elements. These values come from
  // the simulator's side, so finding them here shows that they travelled through the bulletin.
  EXPECT_EQ(r.elementSet, 101);
  EXPECT_EQ(r.epochRev, 4321);
  EXPECT_DOUBLE_EQ(r.inclination, 98.6012);
  EXPECT_DOUBLE_EQ(r.raan, 123.4567);
  EXPECT_NEAR(r.eccentricity, 0.0012345, 1e-12);
  EXPECT_DOUBLE_EQ(r.meanMotion, 14.30112233);
  EXPECT_DOUBLE_EQ(r.decayRate, 0.00000123);
  EXPECT_DOUBLE_EQ(r.stationA, 42.0);
  const auto updates = std::count_if(air.sink.lines.begin(), air.sink.lines.end(),
                                     [](const auto& l) { return l.text == "Keps updated for this satellite."; });
  // Repeated bulletins with the same elements must not report another update.
  EXPECT_EQ(updates, 1);
}

}  // namespace
