// SPDX-License-Identifier: GPL-3.0-or-later
// The real programs: `satsim --modern` serving KISS over loopback TCP, as a
// software TNC does, and `tavo --headless` with "Protocol"=1 on
// COM1=tcp:127.0.0.1:PORT working a pass against it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <corvan/shared/pfh.h>

#include "child_program.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

using corvan::harness::builtProgram;

// The programs' errors go into their output: a failing test shows them.
class Program : public corvan::harness::ChildProgram {
 public:
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& env)
      : ChildProgram(argv, env, Errors::Merge) {}
};

using corvan::harness::freeLoopbackPort;

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

Bytes bodyOf(const Bytes& file) {
  const auto f = corvan::shared::readPfhFields(file);
  if (!f) return {};
  const std::size_t at = f->bodyOffset ? *f->bodyOffset : f->headerEnd;
  return at <= file.size() ? Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.end()) : Bytes{};
}

std::size_t headerLength(const Bytes& file) {
  const auto f = corvan::shared::readPfhFields(file);
  return f ? f->headerEnd : 0;
}

}  // namespace

TEST(ModernBinaries, HeadlessStationWorksAPassAgainstSatsimModernOverTcp) {
  if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
  char tmpl[] = "/tmp/cvm-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl, home = root / "home", sat = root / "sat", files = root / "files";
  fs::create_directories(home);
  fs::create_directories(sat);

  // A message from the station, file number 0 in its header, waiting to go up.
  {
    Program make({builtProgram("satsim"), "--make-message", (sat / "REPLY.OUT").string(), "--station", "N0TEST"}, {});
    make.readUntil(std::chrono::seconds(10), [](const std::string&) { return false; });
  }
  const Bytes message = readFile(sat / "REPLY.OUT");
  ASSERT_FALSE(message.empty());
  ASSERT_EQ(corvan::shared::readPfhFields(message)->fileNumber, 0u);

  const int port = freeLoopbackPort();
  Program sim({builtProgram("satsim"), "--modern", "--tcp", std::to_string(port), "--make-samples", files.string(),
               "--station", "N0TEST", "--time-factor", "4"},
              {});
  ASSERT_TRUE(sim.readUntil(std::chrono::seconds(10), [](const std::string& t) { return t.find('\n') != t.npos; }))
      << sim.text();

  std::ofstream(home / "CORVAN.INI") << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=N0TEST\n"
                                     << "[Ports]\nCOM1=tcp:127.0.0.1:" << port << "\n"
                                     << "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << sat.string()
                                     << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\n"
                                        "Protocol=1\nAOS Delay=0\nRun Postie=0\nProcess Threshold=0\n"
                                        "[Comms 1]\nName=SIM\nPort=1\nTNC Type=8\nTest SMACK=0\n";
  Program tavo({builtProgram("tavo"), "--headless", "PACSIM"},
               {"CORVAN_HOME=" + home.string(), "CORVAN_RUNTIME=" + (root / "run").string()});

  // Done when the upload has come back down, its directory entry too, and
  // every sample file is here.
  const std::regex numbered("Upload file number ([0-9A-F]+)");
  std::string upNumber;
  const bool done = tavo.readUntil(std::chrono::seconds(120), [&](const std::string& t) {
    std::smatch m;
    if (upNumber.empty() && std::regex_search(t, m, numbered)) upNumber = m[1];
    if (upNumber.empty() || t.find("File " + upNumber + " downloaded") == t.npos) return false;
    // Its directory entry, as the list line shows it.
    if (t.find(std::string(8 - std::min<std::size_t>(8, upNumber.size()), ' ') + upNumber + " ") == t.npos) return false;
    for (int n = 0x100; n <= 0x103; ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "File %X downloaded", n);
      if (t.find(line) == t.npos) return false;
    }
    return true;
  });
  const std::string log = tavo.text();
  ASSERT_TRUE(done) << log;
  EXPECT_EQ(WIFEXITED(tavo.end()), true) << "tavo ends cleanly on SIGTERM";
  sim.end();

  EXPECT_NE(log.find("Upload complete and accepted by satellite."), std::string::npos) << log;
  // Every sample file came down whole: its body as the satellite holds it,
  // both checksums right. The upload too, carrying its own number.
  std::map<std::string, Bytes> downloads;
  for (const auto& e : fs::directory_iterator(sat))
    if (e.path().extension() == ".DL") downloads[e.path().stem().string()] = readFile(e.path());
  std::vector<Bytes> samples;
  for (const auto& e : fs::directory_iterator(files)) samples.push_back(readFile(e.path()));
  ASSERT_EQ(samples.size(), 4u);
  std::string names;
  for (const auto& [name, d] : downloads) names += name + " ";
  SCOPED_TRACE("downloads: " + names);
  for (const Bytes& s : samples) {
    bool found = false;
    for (const auto& [name, d] : downloads) found = found || bodyOf(d) == bodyOf(s);
    EXPECT_TRUE(found) << "a sample file's body among the downloads";
  }
  ASSERT_EQ(downloads.count(upNumber), 1u);
  const Bytes& back = downloads[upNumber];
  EXPECT_EQ(bodyOf(back), bodyOf(message));
  EXPECT_EQ(corvan::shared::readPfhFields(back)->fileNumber, std::stoul(upNumber, nullptr, 16));
  std::size_t checked = 0;
  for (const auto& [name, d] : downloads) {
    EXPECT_NE(log.find("File " + name + " downloaded (checksums OK)"), std::string::npos) << name;
    ++checked;
  }
  EXPECT_EQ(checked, 5u);

  // The directory store holds the header of every download, one of them
  // longer than a directory frame carries (two fragments).
  const Bytes store = readFile(sat / "TAVO0000.PFH");
  bool twoFragments = false;
  for (const auto& [name, d] : downloads) {
    const std::size_t n = headerLength(d);
    twoFragments = twoFragments || n > 200;
    EXPECT_NE(std::search(store.begin(), store.end(), d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n)),
              store.end())
        << "header of " << name;
  }
  EXPECT_TRUE(twoFragments);
  std::error_code ec;
  fs::remove_all(root, ec);
}
