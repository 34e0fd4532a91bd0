// SPDX-License-Identifier: GPL-3.0-or-later
// The real `tavo`: a start that cannot work says why on stderr and ends with
// its own status; engines of two configurations run side by side, the same
// one twice is refused; log lines carry journal priorities under a service
// manager.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvan::harness::ChildProgram;

namespace {

using corvan::harness::builtProgram;

// Declare it before the programs that use its folders: they are then destroyed first, and the tree
// is removed only after they are gone.
struct Scratch {
  fs::path root;
  Scratch() {
    std::string t = "/tmp/cvt-XXXXXX";
    if (mkdtemp(t.data())) root = t;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A station whose TNC (a TCP port nobody serves) is not there.
  fs::path station(const std::string& name, const std::string& ini = {}) {
    const fs::path home = root / name;
    fs::create_directories(home / "sat");
    // An empty ini means the complete default station, whose TNC address refuses connections. The
    // engine starts all the same and keeps retrying, and several tests take its "again in" lines
    // as the sign that it is up. Text that is not empty is written as it stands.
    std::ofstream(home / "CORVAN.INI")
        << (ini.empty() ? "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=N0TEST\n"
                          "[Ports]\nCOM1=tcp:127.0.0.1:1\n[Satellite 1]\nName=PACSIM\nSatellite Directory=" +
                              (home / "sat").string() +
                              "\nComms Setting=SIM\nBdcst Callsign=PACSIM-11\nBBS Callsign=PACSIM-12\nRun Postie=0\n"
                              "[Comms 1]\nName=SIM\nPort=1\n"
                        : ini);
    return home;
  }
};

// A program killed by a signal gives -1, which cannot be confused with a real exit status, as
// those run from 0 to 255.
int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(TavoStart, EachConditionThatStopsAStartHasItsLineAndStatus) {
  if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
  Scratch s;
  const struct {
    std::string ini;  // "-" for none
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {"", {"--headless", "--frobnicate"}, 2, "unknown option --frobnicate"},
      {"-", {"--headless"}, 3, "CORVAN.INI does not exist"},
      {"[Station]\nCallsign=\n", {"--headless"}, 4, "set [Station] Callsign in"},
      {"", {"--headless", "AO16"}, 5, "no satellite named \"AO16\""},
      {"[General]\nSatellites=1\n[Station]\nCallsign=N0TEST\n[Satellite 1]\nName=PACSIM\nSatellite Directory=/nonexistent/x\n",
       {"--headless"}, 6, "the satellite folder \"/nonexistent/x\" does not exist ([Satellite 1] Satellite Directory"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case has a folder of its own, c0 to c4, so nothing carries over. For "-" the default
    // station is written first and its CORVAN.INI then removed, which leaves the folder present
    // and only the file missing.
    const fs::path home = s.station("c" + std::to_string(n++), c.ini == "-" ? "" : c.ini);
    if (c.ini == "-") fs::remove(home / "CORVAN.INI");
    std::vector<std::string> argv = {builtProgram("tavo")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProgram tavo(argv, {"CORVAN_HOME=" + home.string(), "CORVAN_RUNTIME=" + (home / "run").string()},
                      ChildProgram::Errors::Merge);
    // The condition never holds, so this gathers whatever the program prints, for 20 s at most,
    // before its status is taken.
    tavo.readUntil(20s, [](const std::string&) { return false; });
    EXPECT_EQ(exitStatus(tavo.wait()), c.status);
    EXPECT_EQ(tavo.text().rfind("tavo: ", 0), 0u) << tavo.text();
    EXPECT_NE(tavo.text().find(c.says), std::string::npos) << tavo.text();
    // The first line break must also be the last character, so a second line of explanation would
    // fail here.
    EXPECT_EQ(tavo.text().find('\n'), tavo.text().size() - 1) << "one line";
  }
}

TEST(TavoStart, TwoConfigurationsRunSideBySideAndOneTwiceIsRefused) {
  if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
  Scratch s;
  // No CORVAN_RUNTIME: each configuration finds its own runtime folder.
  const fs::path xdg = s.root / "xdg";
  fs::create_directories(xdg);
  // Both engines get the same XDG_RUNTIME_DIR on purpose. Only their configurations differ, so
  // these must be what keeps them apart.
  auto env = [&](const fs::path& home) {
    return std::vector<std::string>{"CORVAN_HOME=" + home.string(), "XDG_RUNTIME_DIR=" + xdg.string()};
  };
  const fs::path a = s.station("a"), b = s.station("b");
  ChildProgram first({builtProgram("tavo"), "--headless"}, env(a), ChildProgram::Errors::Merge);
  // Waiting for the retry line makes sure the first engine is running before the others start;
  // otherwise the refusal below would depend on which came first.
  ASSERT_TRUE(first.readUntil(20s, [](const std::string& t) { return t.find("again in 1 s.") != t.npos; }))
      << first.text();
  ChildProgram second({builtProgram("tavo"), "--headless"}, env(b), ChildProgram::Errors::Merge);
  ASSERT_TRUE(second.readUntil(20s, [](const std::string& t) { return t.find("again in 1 s.") != t.npos; }))
      << second.text();
  // The same configuration again, spelt another way.
  ChildProgram twice({builtProgram("tavo"), "--headless", "--config", (a / "." / "CORVAN.INI").string()},
                     {"XDG_RUNTIME_DIR=" + xdg.string()}, ChildProgram::Errors::Merge);
  twice.readUntil(20s, [](const std::string&) { return false; });
  // The third engine was given a path with "/./" in it and no CORVAN_HOME, so being refused shows
  // that the folder is compared and not its spelling. Status 7 is apart from the 2 to 6 of the
  // failed starts above.
  EXPECT_EQ(exitStatus(twice.wait()), 7);
  EXPECT_NE(twice.text().find("tavo: an engine with the configuration " + a.string() + " runs already"),
            std::string::npos)
      << twice.text();
  // The first two were still running and end normally, so the refused start did them no harm.
  EXPECT_EQ(exitStatus(first.end()), 0);
  EXPECT_EQ(exitStatus(second.end()), 0);
}

TEST(TavoStart, JournalPrioritiesUnderAServiceManagerAndQuietKeepsTheWarnings) {
  if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
  Scratch s;
  const fs::path home = s.station("j");
  // Both rounds use the same home and runtime folder. That works because each program is ended
  // within its round; a second one beside it would be refused.
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    std::vector<std::string> argv = {builtProgram("tavo"), "--headless"};
    if (quiet) argv.push_back("-q");
    // systemd sets JOURNAL_STREAM for services whose output goes to the journal. Setting it by
    // hand brings out the priority prefixes without a service manager.
    ChildProgram tavo(argv,
                      {"CORVAN_HOME=" + home.string(), "CORVAN_RUNTIME=" + (home / "run").string(),
                       "JOURNAL_STREAM=8:12345"});
    // Waits for the second retry, by which time the line of the first, looked for below, has been
    // written.
    ASSERT_TRUE(tavo.readUntil(20s, [](const std::string& t) { return t.find("again in 2 s.") != t.npos; }))
        << tavo.text();
    const std::string& t = tavo.text();
    // The prefixes are syslog levels: 3 is an error, 4 a warning and 6 information. With -q only
    // the information must be missing, which the comparison with !quiet expresses for both rounds.
    EXPECT_NE(t.find("<3>Unable to initialise communications port.\n"), std::string::npos) << t;
    EXPECT_NE(t.find("<4>Trying the TNC port tcp:127.0.0.1:1 again in 1 s.\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("<6>BBS Callsign set to PACSIM-12\n") != std::string::npos, !quiet) << t;
    // Goes from line start to line start. The last line may be cut off in the middle, but its
    // beginning is checked before the loop ends.
    for (std::size_t at = 0; at < t.size();) {
      EXPECT_EQ(t[at], '<') << "every line has its priority: " << t.substr(at, 40);
      const std::size_t end = t.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_EQ(exitStatus(tavo.end()), 0);
  }
}

// What a service manager hears on its notify socket: READY once the session
// runs, STOPPING when the engine begins to end it.
TEST(TavoStart, TellsTheServiceManagerWhenItIsReadyAndWhenItStops) {
  if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
  Scratch s;
  const fs::path home = s.station("n");
  const fs::path socketPath = s.root / "notify";
  // With a datagram socket each notification arrives whole in one recv. SOCK_CLOEXEC keeps the
  // started program from inheriting this end.
  const int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  // Bound before the program starts, because a notification sent to a path without a socket would
  // be lost.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string heard;
  // Everything received stays in heard, so a message that came in during an earlier wait is found
  // at once. The '|' keeps two datagrams from running together into a false match. Polling for 100
  // ms at a time lets the 20 s limit be noticed even when nothing arrives.
  auto listen = [&](const std::string& until) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (heard.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{sock, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = recv(sock, buf, sizeof buf, 0);
      if (n > 0) heard.append(buf, static_cast<std::size_t>(n)).push_back('|');
    }
    return heard.find(until) != std::string::npos;
  };
  {
    ChildProgram tavo({builtProgram("tavo"), "--headless"},
                      {"CORVAN_HOME=" + home.string(), "CORVAN_RUNTIME=" + (home / "run").string(),
                       "NOTIFY_SOCKET=" + socketPath.string()});
    ASSERT_TRUE(listen("READY=1")) << heard;
    EXPECT_NE(heard.find("STATUS=Working PACSIM"), std::string::npos) << heard;
    // Checked while the program still runs, so STOPPING cannot have been sent along with READY.
    EXPECT_EQ(heard.find("STOPPING=1"), std::string::npos);
    EXPECT_EQ(exitStatus(tavo.end()), 0);
  }
  // The program has ended by now, but its datagrams wait in the socket until they are read.
  EXPECT_TRUE(listen("STOPPING=1")) << heard;
  close(sock);
}

}  // namespace
