// SPDX-License-Identifier: GPL-3.0-or-later
// The pool with the real programs: `tavo --headless` stations under one
// `satsim --tcp` footprint, each with its own frame loss, pooling through a
// real mosquitto on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <corvan/shared/crc16.h>
#include <corvan/shared/pool_payload.h>

#include "broker.h"
#include "child_program.h"
#include "testing/frames.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace corvan::engine::test {
namespace {

using harness::builtProgram;
using harness::ChildProgram;

// Runs the built tavo and satsim programs with a mosquitto process and judges them by what they
// print and the files they leave. Satsim feeds the stations over loopback TCP; a station publishes
// what it hears to the broker and takes what others published. The fixture owns the folder, the
// ports and the processes, and its two derived fixtures give the broker passwords or certificates.
// Tests wait for lines as they appear, often past a remembered offset, and read the summary
// figures only after a station has been ended, since its "Network off:" line comes at the close.
bool has(const std::string& text, const std::string& what, std::size_t from = 0) {
  return text.find(what, from) != std::string::npos;
}

// Moves on by one character after a match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The sample set satsim makes: files 100 to 103.
bool allDownloaded(const std::string& log) {
  // File numbers are hexadecimal: 0x100 to 0x103 are printed by %X as 100 to 103.
  for (int n = 0x100; n <= 0x103; ++n) {
    // Room enough: "File 103 downloaded" is 19 characters and a terminator.
    char line[32];
    std::snprintf(line, sizeof line, "File %X downloaded", n);
    if (!has(log, line)) return false;
  }
  return true;
}

// The last "Network ...: N published, N taken, ..." line's figure for `what`.
long summaryFigure(const std::string& log, const std::string& what) {
  // The caller's words go into the pattern as they are, so they must hold no regex signs. With
  // "taken", a line "Network off: 12 published, 5 taken" gives 5.
  const std::regex re("(\\d+) " + what);
  // -1 means that no figure was found, which a test can tell from a real count of 0.
  long value = -1;
  const auto at = log.rfind("Network off:");
  if (at == std::string::npos) return -1;
  std::smatch m;
  // Cut at the end of the line so that a later line cannot supply the figure. If no newline
  // follows, the count is larger than the text and substr takes the rest.
  const std::string line = log.substr(at, log.find('\n', at) - at);
  if (std::regex_search(line, m, re)) value = std::stol(m[1]);
  return value;
}

// One tavo process with its own home, satellite and runtime folders under the root, named by its
// callsign, so two stations of a test need different callsigns. The constructor only writes files;
// start() has to come before prints(), finishes(), end(), text() and size(), which use the
// process.
class Station {
 public:
  Station(const fs::path& root, const std::string& call, int satsimPort, const std::string& network)
      : m_root(root / call) {
    fs::create_directories(m_root / "home");
    fs::create_directories(m_root / "sat");
    // The stream is a temporary, closed at the end of this statement, so the ini is complete on
    // disk before start(). The caller's keys go last, under [Network], and need no heading of
    // their own.
    std::ofstream(m_root / "home" / "CORVAN.INI")
        << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=" << call << "\n"
        << "[Ports]\nCOM1=tcp:127.0.0.1:" << satsimPort << "\n"
        << "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << (m_root / "sat").string()
        << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\nRun Postie=0\n"
           "Process Threshold=0\n[Comms 1]\nName=SIM\nPort=1\n"
        << "[Network]\n" << network;
  }
  void start() {
    // The two variables keep the program in this station's folders, away from the user's own
    // configuration and from the other stations.
    m_tavo = std::make_unique<ChildProgram>(
        std::vector<std::string>{builtProgram("tavo"), "--headless", "PACSIM"},
        std::vector<std::string>{"CORVAN_HOME=" + (m_root / "home").string(),
                                 "CORVAN_RUNTIME=" + (m_root / "run").string()},
        ChildProgram::Errors::Merge);
  }
  bool prints(const std::string& line, std::chrono::seconds limit, std::size_t from = 0) {
    // The offset counts from the start of the whole output. A size() remembered earlier therefore
    // hides lines already printed, such as a first "is connected.".
    return m_tavo->readUntil(limit, [&](const std::string& t) { return has(t, line, from); });
  }
  bool finishes(std::chrono::seconds limit) { return m_tavo->readUntil(limit, allDownloaded); }
  // Ends it with SIGTERM and reads what it says to the end; true on exit status 0.
  bool end() {
    const int status = m_tavo->end();
    // What it said last is still in the pipe.
    m_tavo->readUntil(std::chrono::seconds(5), [](const std::string&) { return false; });
    // Kept because the caller gets only true or false, and a failed test prints the raw status.
    m_status = status;
    // WEXITSTATUS means something only after a normal exit; a station killed by a signal counts as
    // a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  const std::string& text() const { return m_tavo->text(); }
  int status() const { return m_status; }
  std::size_t size() const { return m_tavo->text().size(); }
  fs::path home() const { return m_root / "home"; }
  fs::path sat() const { return m_root / "sat"; }

 private:
  fs::path m_root;
  std::unique_ptr<ChildProgram> m_tavo;
  int m_status = 0;
};

class PoolBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both skips come before anything is created. TearDown still runs after a skip, with m_root
    // empty.
    if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
    if (!MosquittoBroker::installed()) GTEST_SKIP() << "mosquitto is not installed (scripts/install-deps.sh)";
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string t = "/tmp/cvpool-XXXXXX";
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    m_root = t;
    m_satsimPort = harness::freeLoopbackPort();
  }
  void TearDown() override {
    // The stations go first, then what they talk to, and the folder last, when no process of the
    // test still uses it.
    m_stations.clear();
    m_sim.reset();
    m_broker.reset();
    // With an error code remove_all reports a failure instead of throwing. The check for an empty
    // path covers a skipped test, which made no folder.
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
  }
  void startBroker(const std::string& config = "allow_anonymous true\n") {
    // An existing broker is kept, with its port and configuration, and `config` is then ignored.
    // This lets a test bring the same broker back, and lets the derived fixtures set up their own
    // beforehand.
    if (!m_broker) m_broker = std::make_unique<MosquittoBroker>(m_root / "broker", config);
    ASSERT_TRUE(m_broker->start()) << m_broker->text();
  }
  void startSatsim(const std::string& loss) {
    m_sim = std::make_unique<ChildProgram>(
        std::vector<std::string>{builtProgram("satsim"), "--tcp", std::to_string(m_satsimPort), "--time-factor", "4",
                                 "--loss", loss, "--make-samples", (m_root / "files").string(), "--station", "N0AAA"},
        std::vector<std::string>{}, ChildProgram::Errors::Merge);
    // Satsim must have announced its TCP address before a station is started, because the stations
    // connect to that port.
    ASSERT_TRUE(m_sim->readUntil(10s, [](const std::string& t) { return has(t, "TCP 127.0.0.1:"); })) << m_sim->text();
  }
  Station& addStation(const std::string& call, const std::string& network) {
    // Held by pointer so that the references handed out stay valid when the vector grows with the
    // next station.
    m_stations.push_back(std::make_unique<Station>(m_root, call, m_satsimPort, network));
    return *m_stations.back();
  }
  // Needs m_broker to exist, but not to run. It ends in a newline, so more keys can be appended
  // directly.
  std::string brokerKeys() const { return "Broker=" + m_broker->url() + "\n"; }
  // The broker, satsim at `loss` and one station N0AAA linked to the broker.
  void startOneStation(const std::string& loss) {
    // An ASSERT that fails in here leaves only this helper. Tests therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE before they use the station.
    startBroker();
    startSatsim(loss);
    Station& s = addStation("N0AAA", brokerKeys());
    s.start();
    ASSERT_TRUE(s.prints("is connected.", 20s)) << s.text();
  }

  fs::path m_root;
  int m_satsimPort = 0;
  std::unique_ptr<MosquittoBroker> m_broker;
  std::unique_ptr<ChildProgram> m_sim;
  std::vector<std::unique_ptr<Station>> m_stations;
};

TEST_F(PoolBroker, ThreeStationsWithIndependentLossCompleteAPassTogether) {
  startBroker();
  startSatsim("0.3");
  // The three are started before any is waited for, so that they share the pass from near its
  // beginning.
  for (const char* call : {"N0AAA", "N0BBB", "N0CCC"}) addStation(call, brokerKeys()).start();
  for (auto& s : m_stations) ASSERT_TRUE(s->prints("is connected.", 20s)) << s->text();
  // No station is ended until the three have finished, since one that left early would stop
  // relaying frames the others may lack.
  for (auto& s : m_stations) ASSERT_TRUE(s->finishes(120s)) << s->text();
  bool saidVia = false;
  for (auto& s : m_stations) {
    ASSERT_TRUE(s->end()) << s->status() << s->text();
    SCOPED_TRACE(s->text());
    // Each shared what it heard and took frames the others heard.
    EXPECT_GT(summaryFigure(s->text(), "published"), 0);
    EXPECT_GT(summaryFigure(s->text(), "taken"), 0);
    // One station saying it is enough: which of them first meets a file through the pool depends
    // on what each happened to lose.
    saidVia = saidVia || std::regex_search(s->text(), std::regex("File 10[0-3] heard via N0(AAA|BBB|CCC)"));
    // A frame dropped here would mean that one station refused what another had properly
    // published.
    EXPECT_EQ(summaryFigure(s->text(), "dropped"), 0);
    std::size_t dl = 0;
    // The comparison adds 1 for each finished file; the four are 100 to 103.
    for (const auto& e : fs::directory_iterator(s->sat())) dl += e.path().extension() == ".DL";
    EXPECT_EQ(dl, 4u);
  }
  // A file first heard through the pool is logged with the station that relayed it.
  EXPECT_TRUE(saidVia);
}

TEST_F(PoolBroker, AStationWhoseBrokerGoesAwayFinishesAloneAndRejoins) {
  ASSERT_NO_FATAL_FAILURE(startOneStation("0.2"));
  Station& s = *m_stations.back();
  ASSERT_TRUE(s.prints(" downloaded", 120s)) << s.text();
  // With the files already complete, the rest of the test would show nothing about working alone.
  ASSERT_FALSE(allDownloaded(s.text())) << "the broker is to go in the middle of the pass";

  m_broker->stop();
  // Marks where the output stands once the broker is stopped. The searches and the count below
  // start here and leave out the lines of the first connection.
  const std::size_t cut = s.size();
  ASSERT_TRUE(s.prints("has gone away.", 30s, cut)) << s.text().substr(cut);
  ASSERT_TRUE(s.prints("Network: working alone", 5s, cut)) << s.text().substr(cut);
  // Alone, the pass goes on.
  ASSERT_TRUE(s.prints(" downloaded", 120s, cut)) << s.text().substr(cut);
  // The same broker object starts again on the same port, so the URL in the station's ini still
  // holds.
  startBroker();
  ASSERT_TRUE(s.prints("is back.", 70s, cut)) << s.text().substr(cut);
  ASSERT_TRUE(s.finishes(120s)) << s.text().substr(cut);
  ASSERT_TRUE(s.end()) << s.text();
  // Said once, however many tries it took.
  EXPECT_EQ(count(s.text().substr(cut), "Network: "), 3u) << s.text().substr(cut);
}

TEST_F(PoolBroker, ABrokerDownAtStartIsSaidOnceAndJoinedWhenItComes) {
  // Created but not started: the port is chosen and the configuration written, while nothing
  // listens there yet.
  m_broker = std::make_unique<MosquittoBroker>(m_root / "broker");
  startSatsim("0");
  // By name: looked up before each try.
  Station& s = addStation("N0AAA", "Broker=mqtt://localhost:" + std::to_string(m_broker->port()) + "\n");
  s.start();
  ASSERT_TRUE(s.prints("cannot be reached (", 20s)) << s.text();
  // The radio side must come up while the broker is still away.
  ASSERT_TRUE(s.prints("TNC set for Full Duplex", 20s)) << s.text();
  startBroker();
  ASSERT_TRUE(s.prints("is back.", 30s)) << s.text();
  ASSERT_TRUE(s.end()) << s.text();
  EXPECT_EQ(count(s.text(), "cannot be reached"), 1u) << s.text();
}

// Payloads a stranger on the broker may publish: none is a frame of this
// satellite from a station.
// Broadcast data with its CRC behind, as the satellite sends it.
std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> d) {
  // Taken over the data alone, before the two bytes are added, high byte first: 0x1234 goes out as
  // 0x12, 0x34.
  const std::uint16_t crc = shared::crc16Xmodem(d);
  d.push_back(static_cast<std::uint8_t>(crc >> 8));
  d.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return d;
}

// Most start from one good frame with a single thing changed, so that each meets a different
// check. The test below uses the number of entries as the drop count it expects, and the entry at
// index 2 by position.
std::vector<std::string> hostilePayloads() {
  using doubles::ax25Frame;
  auto text = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
  const std::vector<std::uint8_t> body = withCrc({0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'x'});
  const auto good = ax25Frame("QST-1", "PACSIM-11", 0xBB, body);
  auto badCrc = good;
  // Flips one bit of the CRC's low byte; the data before it stays as it was.
  badCrc.back() ^= 0x01;
  auto version2 = shared::encodePoolPayload("N0EVL", 1, good);
  // Only the first byte is changed, so that byte alone must be enough to have the payload refused.
  version2[0] = 2;
  return {
      "garbage \xff\xfe not a payload",
      std::string(64 * 1024, 'Z'),
      text(version2),
      text(shared::encodePoolPayload("N0EVL", 1, ax25Frame("QST-1", "OTHER-11", 0xBB, body))),
      text(shared::encodePoolPayload("N0EVL", 1, badCrc)),
      text(shared::encodePoolPayload("N0EVL", 1, ax25Frame("PBLIST", "PACSIM-11", 0xF0, withCrc({'P', 'B'})))),
  };
}

TEST_F(PoolBroker, AHostilePublisherChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(startOneStation("0.1"));
  Station& s = *m_stations.back();
  // The subscription is made as the connection comes up; give it a moment.
  s.prints("\x01never", 1s);
  const auto payloads = hostilePayloads();
  for (const auto& p : payloads) ASSERT_TRUE(m_broker->publish("corvan/PACSIM-11/frames", p));
  // Another satellite's topic is not even listened to.
  ASSERT_TRUE(m_broker->publish("corvan/OTHER-11/frames", payloads[2]));
  ASSERT_TRUE(s.finishes(120s)) << s.text();
  ASSERT_TRUE(s.end()) << s.text();
  // Six, not seven: the payload sent to the other satellite's topic must not reach the station,
  // not even to be counted as dropped.
  EXPECT_EQ(summaryFigure(s.text(), "dropped"), static_cast<long>(payloads.size())) << s.text();
  EXPECT_EQ(summaryFigure(s.text(), "taken"), 0) << s.text();
  EXPECT_FALSE(has(s.text(), " via ")) << s.text();
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(s.sat())) files += e.path().extension() == ".DL";
  EXPECT_EQ(files, 4u);
}

TEST_F(PoolBroker, AFloodOfWellFormedFramesIsTakenAtTheCappedRateOnly) {
  startBroker();
  startSatsim("0");
  // Five a second against forty frames, so that the cap is reached while they come in.
  Station& s = addStation("N0AAA", brokerKeys() + "Listen Rate=5\n");
  s.start();
  ASSERT_TRUE(s.prints("is connected.", 20s)) << s.text();
  // A text that is never printed: the call waits its full second while the output is still being
  // read.
  s.prints("\x01never", 1s);
  // Frames of the right satellite, shape and CRC, for files nobody has: as
  // much as a stranger can get past the checks.
  constexpr int kFlood = 40;
  // `i` goes into the body and makes each frame different; otherwise the repeats would count as
  // duplicates and never meet the cap.
  for (int i = 0; i < kFlood; ++i) {
    const auto body = withCrc({0x00, static_cast<std::uint8_t>(i), 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'f'});
    const auto payload = shared::encodePoolPayload("N0EVL", 1, doubles::ax25Frame("QST-1", "PACSIM-11", 0xBB, body));
    ASSERT_TRUE(m_broker->publish("corvan/PACSIM-11/frames", std::string(payload.begin(), payload.end())));
  }
  ASSERT_TRUE(s.finishes(120s)) << s.text();
  ASSERT_TRUE(s.end()) << s.text();
  const long taken = summaryFigure(s.text(), "taken");
  const long over = summaryFigure(s.text(), "over the rate cap");
  // The sum shows that none of the forty was lost, dropped or taken for a duplicate.
  EXPECT_EQ(taken + over, kFlood) << s.text();
  // How the forty divide depends on how fast they arrive, so the test asks only that both figures
  // are above zero.
  EXPECT_GT(over, 0) << s.text();
  EXPECT_GT(taken, 0) << s.text();
}

class PoolBrokerClub : public PoolBroker {
 protected:
  // The club configuration of docs/mosquitto/ on a test port: its ACL as
  // written, a password file made here.
  void startClub() {
    // Read from the source tree, so the test fails if the documented ACL stops working as these
    // tests expect.
    const fs::path acl = fs::path(CORVAN_SOURCE_TREE) / "docs" / "mosquitto" / "club.acl";
    ASSERT_TRUE(fs::exists(acl)) << acl;
    const fs::path passwd = m_root / "club.passwd";
    m_broker = std::make_unique<MosquittoBroker>(
        m_root / "broker", "allow_anonymous false\npassword_file " + passwd.string() + "\nacl_file " + acl.string() + "\n");
    // The first call creates the password file and the second adds to it. Both must come before
    // the start, as the configuration already names the file.
    ASSERT_TRUE(m_broker->addUser(passwd, "N0AAA", "right-word"));
    ASSERT_TRUE(m_broker->addUser(passwd, "guest", "guest-word"));
    // m_broker is already set, so the default argument that allows anonymous users is not used.
    startBroker();
    startSatsim("0");
  }
  // Returns the keys for a user and writes the password file they name. Mode 0600 is needed: a
  // file that others may read is refused at start.
  std::string login(const std::string& user, const std::string& password) {
    const fs::path file = m_root / ("pw-" + user);
    std::ofstream(file) << password << "\n";
    ::chmod(file.c_str(), 0600);
    return brokerKeys() + "Username=" + user + "\nPassword File=" + file.string() + "\n";
  }
};

TEST_F(PoolBrokerClub, AMemberWithTheRightPasswordJoins) {
  startClub();
  Station& s = addStation("N0AAA", login("N0AAA", "right-word"));
  s.start();
  ASSERT_TRUE(s.prints("is connected.", 20s)) << s.text();
  // The result is not used: this gives a late refusal up to two seconds to appear before the log
  // is searched.
  s.prints("refuses", 2s);
  ASSERT_TRUE(s.end()) << s.text();
  EXPECT_FALSE(has(s.text(), "refuses")) << s.text();
  EXPECT_FALSE(has(s.text(), "right-word")) << "the password is never in the log";
}

TEST_F(PoolBrokerClub, AWrongPasswordIsSaidClearlyAndTheStationWorksAlone) {
  startClub();
  Station& s = addStation("N0AAA", login("N0AAA", "wrong-word"));
  s.start();
  ASSERT_TRUE(s.prints("refuses this station: not authorised.", 20s)) << s.text();
  EXPECT_TRUE(s.prints("see [Network] Username and Password File", 1s)) << s.text();
  // A refused login must not hold up the radio side.
  ASSERT_TRUE(s.prints("TNC set for Full Duplex", 20s)) << s.text();
  // Tried again and again, said once.
  s.prints("\x01never", 4s);
  ASSERT_TRUE(s.end()) << s.text();
  EXPECT_EQ(count(s.text(), "refuses this station"), 1u) << s.text();
  EXPECT_FALSE(has(s.text(), "wrong-word"));
}

TEST_F(PoolBrokerClub, AnAclRefusalIsSaidWithTheTopic) {
  startClub();
  // guest may read, not publish: its first frame shared is refused.
  Station& s = addStation("N0BBB", login("guest", "guest-word"));
  s.start();
  // The guest's login is good, so the connection comes up; the refusal comes only with the first
  // frame published.
  ASSERT_TRUE(s.prints("is connected.", 20s)) << s.text();
  ASSERT_TRUE(s.prints("sharing on corvan/PACSIM-11/frames refused: not authorised.", 30s)) << s.text();
  ASSERT_TRUE(s.finishes(120s)) << s.text();
  ASSERT_TRUE(s.end()) << s.text();
  // Later frames meet the same ACL, yet the message must not be repeated.
  EXPECT_EQ(count(s.text(), "refused"), 1u) << s.text();
}

class PoolBrokerTls : public PoolBroker {
 protected:
  // A club CA, and a broker certificate it signs for `names` (subjectAltName).
  void makeCertificates(const std::string& names) {
    const fs::path d = m_root / "tls";
    fs::create_directories(d);
    auto path = [&](const char* f) { return (d / f).string(); };
    // -nodes leaves the keys without a passphrase, so neither openssl nor the broker stops to ask
    // for one.
    ASSERT_TRUE(runToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path("ca.key"),
                          "-out", path("ca.crt"), "-days", "2", "-subj", "/CN=Club CA"}));
    // The subject names no address the stations use; the name they check is the one put into the
    // extension file below.
    ASSERT_TRUE(runToEnd({"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", path("broker.key"),
                          "-out", path("broker.csr"), "-subj", "/CN=broker"}));
    std::ofstream(d / "ext") << "subjectAltName=" << names << "\n";
    ASSERT_TRUE(runToEnd({"/usr/bin/openssl", "x509", "-req", "-in", path("broker.csr"), "-CA", path("ca.crt"), "-CAkey",
                          path("ca.key"), "-CAcreateserial", "-out", path("broker.crt"), "-days", "2", "-extfile",
                          path("ext")}));
    // Set before startBroker, which then starts this TLS listener and not its plain default.
    m_broker = std::make_unique<MosquittoBroker>(
        m_root / "broker", "allow_anonymous true\ncertfile " + path("broker.crt") + "\nkeyfile " + path("broker.key") +
                               "\ncafile " + path("ca.crt") + "\n");
    startBroker();
    startSatsim("0");
    m_ca = path("ca.crt");
  }
  std::string tlsKeys(const std::string& caFile) const {
    return "Broker=mqtts://127.0.0.1:" + std::to_string(m_broker->port()) + "\n" +
           (caFile.empty() ? "" : "CA File=" + caFile + "\n");
  }
  std::string m_ca;
};

TEST_F(PoolBrokerTls, TheBrokersCertificateIsChecked) {
  // Has to stand in the test body: GTEST_SKIP returns only from the function it is in, and the
  // helper below needs openssl at once.
  if (::access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "openssl is not installed (scripts/install-deps.sh)";
  makeCertificates("IP:127.0.0.1");
  Station& good = addStation("N0AAA", tlsKeys(m_ca));
  // Without the club's CA the broker's certificate chains to nothing trusted.
  Station& stranger = addStation("N0BBB", tlsKeys(""));
  good.start();
  stranger.start();
  ASSERT_TRUE(good.prints("mqtts://127.0.0.1:" + std::to_string(m_broker->port()) + " is connected.", 20s))
      << good.text();
  ASSERT_TRUE(stranger.prints("cannot be reached (TLS refused", 20s)) << stranger.text();
  ASSERT_TRUE(stranger.prints("TNC set for Full Duplex", 20s)) << stranger.text();
  stranger.prints("\x01never", 2s);
  ASSERT_TRUE(stranger.end()) << stranger.text();
  EXPECT_FALSE(has(stranger.text(), "is connected.")) << stranger.text();
  // What it heard meanwhile was kept for no one.
  EXPECT_GT(count(stranger.text(), " heard"), 0u) << stranger.text();
  // Frames heard while the link was never up are not published, and the summary says so with 0.
  EXPECT_EQ(summaryFigure(stranger.text(), "published"), 0) << stranger.text();
}

TEST_F(PoolBrokerTls, ACertificateForAnotherNameIsRefused) {
  if (::access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "openssl is not installed (scripts/install-deps.sh)";
  // Signed by the CA the station is given, so only the name is wrong: the station connects to
  // 127.0.0.1.
  makeCertificates("DNS:broker.example.org");
  Station& s = addStation("N0AAA", tlsKeys(m_ca));
  s.start();
  ASSERT_TRUE(s.prints("cannot be reached (TLS refused", 20s)) << s.text();
  // Leaves three more seconds in which a wrongly accepted connection would show.
  s.prints("\x01never", 3s);
  EXPECT_FALSE(has(s.text(), "is connected.")) << s.text();
}

TEST_F(PoolBroker, BadSettingsAreSaidAtStartWithTheirName) {
  // Never started, and neither is satsim: the broker object only supplies a URL for the second
  // case, as these settings are refused at start.
  m_broker = std::make_unique<MosquittoBroker>(m_root / "broker");
  const fs::path open = m_root / "pw-open";
  std::ofstream(open) << "x\n";
  ::chmod(open.c_str(), 0644);
  const struct {
    std::string keys;
    const char* says;
  } cases[] = {
      {"Broker=mqtt//127.0.0.1\n", "[Network] Broker \"mqtt//127.0.0.1\" is not"},
      {brokerKeys() + "Username=n0aaa\nPassword File=" + open.string() + "\n", "make it mode 0600"},
      {"Broker=mqtts://127.0.0.1\nCA File=/nonexistent/ca.pem\n", "[Network] CA File \"/nonexistent/ca.pem\""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].keys);
    // A callsign of its own, N0BAD0 to N0BAD2, gives each case its own folders, since the station
    // before it is not ended here.
    Station& s = addStation("N0BAD" + std::to_string(i), cases[i].keys);
    s.start();
    ASSERT_TRUE(s.prints(cases[i].says, 20s)) << s.text();
  }
}

}  // namespace
}  // namespace corvan::engine::test
