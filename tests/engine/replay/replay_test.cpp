// SPDX-License-Identifier: GPL-3.0-or-later
// A pass heard live over the virtual air with Log KISS on, and its capture
// replayed into an empty satellite folder: the replay must leave the same
// directory store, hole lists and downloads, byte for byte, without a port.
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include <corvan/shared/pfh_writer.h>

#include "app/replay.h"
#include "broadcast/reception.h"
#include "config/services.h"
#include "core/events.h"
#include "requests/request_module.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string upperExtension(const fs::path& p) {
  std::string e = p.extension().string();
  for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

// Twenty files: a few wanted by the station's equation, one large enough
// that a short pass leaves it with holes.
satsim::FileStore store() {
  satsim::FileStore s;
  for (int i = 0; i < 20; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%02d", i);
    const bool wanted = i % 6 == 1;
    const std::string title = (wanted ? "WANTED " : "Other ") + std::to_string(i);
    Bytes body(i == 7 ? 150000 : 400 + 131 * i);
    for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 17 + i);
    s.add(harness::textFile(name, title, body), harness::kAirStart - 5000 + 60 * i, "");
  }
  return s;
}

constexpr const char* kEquations = "Files we want\n[AUTO]\n{ TITLE = \"WANTED\" }\n";

// What a pass leaves in the satellite folder: every file but the capture
// itself and the pass log (its statistics count what was transmitted, and a
// replay transmits nothing).
std::map<std::string, Bytes> passFiles(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string ext = upperExtension(e.path());
    const std::string name = e.path().filename().string();
    if (ext == ".KSS" || name == "TAVO.LOG" || name == "TAVO.EQN") continue;
    files[name] = readFile(e.path());
  }
  return files;
}

// The request table's records: the same files with the same statuses. Their
// time stamps are the engine's clock when a record was taken, and the
// replay's clock runs by the bytes heard, not by the air time the live pass
// also spent on frames it lost or never heard; they may differ by seconds.
void expectSameRequests(const Bytes& live, const Bytes& replayed) {
  ASSERT_EQ(live.size(), replayed.size());
  for (std::size_t k = 0; k + 9 <= live.size(); k += 9) {
    const bool sameNumber = std::equal(live.begin() + k, live.begin() + k + 4, replayed.begin() + k);
    EXPECT_TRUE(sameNumber && live[k + 8] == replayed[k + 8]) << "request record " << k / 9;
    const bool liveStamped = live[k + 4] | live[k + 5] | live[k + 6] | live[k + 7];
    const bool replayStamped = replayed[k + 4] | replayed[k + 5] | replayed[k + 6] | replayed[k + 7];
    EXPECT_EQ(liveStamped, replayStamped) << "request record " << k / 9;
  }
}

// A pty standing in for the TNC port the configuration names: a replay must
// leave it alone.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) slave = ::ptsname(master);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  // Bytes written to the slave side so far.
  std::size_t pending() const {
    char buf[256];
    std::size_t n = 0;
    for (ssize_t r; (r = ::read(master, buf, sizeof buf)) > 0;) n += static_cast<std::size_t>(r);
    return n;
  }
};

// A scratch config home with one satellite "PACSIM" whose folder is sat/.
struct ReplayHome {
  explicit ReplayHome(const std::string& satelliteKeys = "", const std::string& ports = "") {
    std::string tmpl = "/tmp/cvr-XXXXXX";  // short: the engine keeps 39 characters of the path
    if (::mkdtemp(tmpl.data())) root = tmpl;
    sat = root / "sat";
    fs::create_directories(sat);
    old = fs::current_path();
    ::setenv("CORVAN_HOME", root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    writeFile(root / "CORVAN.INI",
              "[General]\nSatellites=2\nComms Settings=1\nCorvan Directory=" + root.string() +
                  "\n[Station]\nCallsign=N0CALL\n"
                  "[Satellite 1]\nName=PACSIM\nSatellite Directory=" + sat.string() + "\n" + satelliteKeys +
                  "Comms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\nUse Clock=1\nRun Postie=0\n"
                  "[Satellite 2]\nName=OTHER\nSatellite Directory=" + (root / "other").string() +
                  "\nComms Setting=SIM\nBBS Callsign=OTHER-12\nBdcst Callsign=OTHER-11\n"
                  "[Comms 1]\nName=SIM\nPort=1\nTNC Type=8\nTest SMACK=0\n"
                  "[Ports]\n" + ports);
    writeFile(sat / "TAVO.EQN", kEquations);
  }
  ~ReplayHome() {
    std::error_code ec;
    fs::current_path(old, ec);
    fs::remove_all(root, ec);
  }
  engine::app::ReplayResult replay(const fs::path& capture, std::optional<std::uint32_t> start,
                                   std::string satellite = "PACSIM", bool liveSyncs = false) {
    engine::app::ReplayOptions o;
    o.liveSyncs = liveSyncs;
    o.capture = capture;
    o.satellite = satellite;
    o.startTime = start;
    auto r = engine::app::replayCapture(o, platform::Profile(root / "CORVAN.INI"), sink);
    std::error_code ec;
    fs::current_path(old, ec);
    return r;
  }
  fs::path root, sat, old;
  harness::RecordingSink sink;
};

// The live pass: frames lost both ways, requests answered, the pass cut
// off before the large file is complete. Returns the capture and the files.
struct LivePass {
  fs::path capture;
  std::map<std::string, Bytes> files;
  std::vector<harness::RecordingSink::Line> log;
};

LivePass livePass(const fs::path& keep, double loss) {
  engine::BroadcastReception reception;
  engine::RequestModule requests(3);
  engine::EngineServices services;
  harness::AirConfig c;
  c.sim.lossRate = loss;
  c.sim.seed = 11;
  c.reception = &reception;
  c.requests = &requests;
  c.services = &services;
  c.commsKeys = "Test SMACK=0\n";
  c.satelliteKeys = "Log KISS=1\n";
  LivePass out;
  {
    harness::VirtualAir air(c, store());
    engine::wireReception(*air.engine, nullptr, &requests);
    writeFile(air.satelliteDir() / "TAVO.EQN", kEquations);
    air.start();
    air.run(120 * 1000);
    engine::onClose(*air.engine);
    air.run(3000);
    for (const auto& e : fs::directory_iterator(air.satelliteDir()))
      if (upperExtension(e.path()) == ".KSS") {
        out.capture = keep / e.path().filename();
        fs::copy_file(e.path(), out.capture);
      }
    out.files = passFiles(air.satelliteDir());
    out.log = air.sink.lines;
  }
  return out;
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = "/tmp/cvk-XXXXXX";
    if (::mkdtemp(tmpl.data())) keep = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(keep, ec);
  }
  fs::path keep;
};

}  // namespace

TEST_F(ReplayTest, ReplayOfALivePassLeavesTheSameFilesAndTouchesNoPort) {
  // One pass is replayed with the live pass's syncs and checkpoints, the
  // lossy one as a replay runs by default (checkpoints seldom, one sync at
  // the end): the files must be the same either way.
  for (const auto& [loss, liveSyncs] : {std::pair{0.0, true}, std::pair{0.1, false}}) {
    SCOPED_TRACE(loss);
    const fs::path dir = keep / std::to_string(static_cast<int>(loss * 100));
    fs::create_directories(dir);
    const LivePass live = livePass(dir, loss);
    ASSERT_FALSE(live.capture.empty()) << "the live pass kept a KISS log";
    ASSERT_GT(fs::file_size(live.capture), 50'000u);
    // The pass must have made each kind of file, or the comparison says little.
    int stores = 0, holes = 0, downloads = 0;
    for (const auto& [name, bytes] : live.files) {
      const std::string ext = upperExtension(name);
      stores += ext == ".PFH";
      holes += ext == ".HOL";
      downloads += ext == ".DL";
    }
    EXPECT_GT(stores, 0);
    EXPECT_GT(holes, 0) << "a file left incomplete";
    EXPECT_GT(downloads, 0);

    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    ReplayHome home("", "COM1=" + pty.slave + "\n");
    const auto r = home.replay(live.capture, harness::kAirStart, "PACSIM", liveSyncs);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytesReplayed, fs::file_size(live.capture));
    EXPECT_GT(r.bytesTransmitted, 0u) << "the engine did talk to its TNC";
    EXPECT_EQ(pty.pending(), 0u) << "nothing reached the configured port";

    const auto replayed = passFiles(home.sat);
    for (const auto& [name, bytes] : live.files) {
      auto it = replayed.find(name);
      ASSERT_NE(it, replayed.end()) << name << " missing after the replay";
      if (name == "TAVO.INF")
        expectSameRequests(bytes, it->second);
      else
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
    for (const auto& [name, bytes] : replayed) EXPECT_TRUE(live.files.count(name)) << name << " only in the replay";
    // The session ended as a live one ends: the directory's hole list saved.
    EXPECT_TRUE(replayed.count("TAVO.DHL"));
  }
}

TEST_F(ReplayTest, CaptureNamedForTheHourIsNotLoggedIntoItself) {
  const LivePass live = livePass(keep, 0.0);
  ASSERT_FALSE(live.capture.empty());
  ReplayHome home("Log KISS=1\n");
  // The capture in the satellite folder under the name the engine's own log
  // of the replay's first hour has: Log KISS would append to it.
  const fs::path inFolder = home.sat / live.capture.filename();
  fs::copy_file(live.capture, inFolder);
  const auto size = fs::file_size(inFolder);
  const auto r = home.replay(inFolder, std::nullopt);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.bytesReplayed, size);
  EXPECT_EQ(fs::file_size(inFolder), size);
  EXPECT_TRUE(home.sink.logged("Replay: Log KISS is off, its file is the capture"));
}

TEST_F(ReplayTest, AnyByteStreamEndsTheSessionNormally) {
  // Not every capture is a clean pass: noise, half frames, no frames at all.
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes noise(20000);
  std::uint32_t x = 7;
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  Bytes halfFrame{0xC0, 0x00, 0x82, 0xA6};
  const Case cases[] = {{"empty", {}}, {"noise", noise}, {"half frame", halfFrame}, {"fends", Bytes(3000, 0xC0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayHome home;
    const fs::path capture = keep / "capture.bin";
    std::ofstream(capture, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    const auto r = home.replay(capture, harness::kAirStart);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytesReplayed, c.bytes.size());
    // At 9600 bps a byte takes 10 bits: the virtual clock ran at least that long.
    EXPECT_GE(r.virtualMs, c.bytes.size() * 10 * 1000 / 9600);
    EXPECT_TRUE(fs::exists(home.sat / "TAVO.DHL")) << "the session's end saved the directory holes";
  }
}

// The disk fills during the pass: the operator hears of it once, not once a
// frame, and the session ends as a failure (the program's exit status says so).
TEST_F(ReplayTest, FullDiskIsSaidOnceAndTheSessionEndsAsAFailure) {
  const LivePass live = livePass(keep, 0.0);
  ASSERT_FALSE(live.capture.empty());
  ReplayHome home;
  // A store nearly at the limit (TAVO.INF's 9000 bytes still fit), so the
  // pass's entries find the disk full.
  writeFile(home.sat / "TAVO0000.PFH", std::string(9050, '\0'));
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit tight = old;
  tight.rlim_cur = 9100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const auto r = home.replay(live.capture, harness::kAirStart);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.stateUnsaved);
  int storeLines = 0, diskLines = 0;
  for (const auto& l : home.sink.lines) {
    storeLines += l.text.rfind("Disk error writing TAVO", 0) == 0;
    diskLines += l.text.rfind("Disk error", 0) == 0;
  }
  EXPECT_EQ(storeLines, 1);
  EXPECT_LE(diskLines, 2) << "the store and the downloads say it once each";
  EXPECT_LE(fs::file_size(home.sat / "TAVO0000.PFH"), 9100u);
}

TEST_F(ReplayTest, RefusedInputs) {
  ReplayHome home;
  const fs::path capture = keep / "c.kss";
  writeFile(capture, "\xC0\xC0");
  struct Case {
    const char* what;
    fs::path capture;
    std::string satellite;
    std::string says;
  };
  const Case cases[] = {
      {"missing capture", keep / "nothing.kss", "PACSIM", "Cannot read the capture"},
      {"unknown satellite", capture, "NOSUCH", "No satellite named \"NOSUCH\""},
      {"satellite folder missing", capture, "OTHER",
       "the satellite folder \"" + (home.root / "other").string() + "\" does not exist ([Satellite 2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = home.replay(c.capture, harness::kAirStart, c.satellite);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST_F(ReplayTest, StartTimeAndSatelliteOfACapture) {
  ReplayHome home;
  fs::create_directories(home.root / "other");
  const platform::Profile ini(home.root / "CORVAN.INI");
  EXPECT_EQ(engine::app::satelliteForCapture(ini, home.root / "other" / "x.kss"), "OTHER");
  EXPECT_EQ(engine::app::satelliteForCapture(ini, home.sat / "x.kss"), "PACSIM");
  EXPECT_EQ(engine::app::satelliteForCapture(ini, keep / "x.kss"), "PACSIM") << "elsewhere: the first satellite";

  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 5;
  t.tm_isdst = -1;
  const auto hour = static_cast<std::uint32_t>(std::mktime(&t));
  // Names that are no hour fall back to the file's time less its length on air.
  const fs::path other = keep / "pass.kss", badMonth = keep / "26133105.KSS", named = keep / "26123105.KSS";
  for (const auto& p : {other, badMonth, named}) writeFile(p, std::string(9600, 'x'));
  const auto mtime = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::file_clock::to_sys(fs::last_write_time(other)).time_since_epoch())
          .count());
  EXPECT_EQ(engine::app::captureStartTime(named, 960.0), hour);
  EXPECT_NEAR(engine::app::captureStartTime(other, 960.0), mtime - 10.0, 1.0);
  EXPECT_NEAR(engine::app::captureStartTime(badMonth, 960.0), mtime - 10.0, 2.0);
}
