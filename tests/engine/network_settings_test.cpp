// SPDX-License-Identifier: GPL-3.0-or-later
// [Network]: the broker URL, the start checks that name the setting to fix,
// the password file, and tavo --init --broker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <corvan/platform/profile.h>

#include "config/first_run.h"
#include "config/network_checks.h"
#include "config/network_settings.h"
#include "core/command_line.h"
#include "core/exit_status.h"
#include "scratch_dir.h"

namespace corvan::engine::test {
namespace {

// Feeds settings text to the parsing and checking functions and compares what comes back; no
// broker is started. A table of URLs goes straight through parseBrokerUrl, while the other
// settings tests write an ini into a scratch folder and open it as a Profile for
// loadNetworkSettings or checkNetworkSettings. The ini has to be written before the Profile is
// opened on it. The last test joins the two ends: an answer from the command line becomes
// configuration text, which the same two functions then read back.
TEST(BrokerUrl, SchemeHostAndPort) {
  const struct {
    const char* url;
    bool ok;
    bool tls;
    const char* host;
    int port;
  } cases[] = {
      {"mqtt://127.0.0.1:1884", true, false, "127.0.0.1", 1884},
      {"mqtt://broker.example.org", true, false, "broker.example.org", 1883},
      {"mqtts://broker.example.org", true, true, "broker.example.org", 8883},
      {"mqtts://broker:8884/", true, true, "broker", 8884},
      {"mqtt://[::1]:1883", true, false, "::1", 1883},
      {"mqtt://", false, false, "", 0},
      {"mqtt://:1883", false, false, "", 0},
      {"mqtt://host:", false, false, "", 0},
      {"mqtt://host:0", false, false, "", 0},
      {"mqtt://host:65536", false, false, "", 0},
      {"mqtt://host:12ab", false, false, "", 0},
      {"mqtt://user:pw@host", false, false, "", 0},
      {"mqtt://host/topic", false, false, "", 0},
      {"mqtt://[::1", false, false, "", 0},
      {"http://host", false, false, "", 0},
      {"host:1883", false, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto a = parseBrokerUrl(c.url);
    // ASSERT, not EXPECT: a wrong answer must end the test before an empty result is dereferenced
    // below.
    ASSERT_EQ(a.has_value(), c.ok);
    // A refused URL has no parts to compare, so the false, "" and 0 in those rows are only
    // fillers.
    if (!c.ok) continue;
    EXPECT_EQ(a->tls, c.tls);
    EXPECT_EQ(a->host, c.host);
    // With no port in the URL the scheme decides: 1883 for mqtt, 8883 for mqtts.
    EXPECT_EQ(a->port, c.port);
  }
}

TEST(NetworkSettings, DefaultsAndTopic) {
  ScratchDir dir;
  // Topic Root, Share and Listen are left out so that their defaults show; Listen Rate is given,
  // but as a value that must not be used.
  ScratchDir::write(dir.ini(), "[Network]\nBroker=mqtt://b\nListen Rate=0\n");
  NetworkSettings s;
  loadNetworkSettings(platform::Profile(dir.ini()), s);
  EXPECT_EQ(s.topicRoot, "corvan");
  EXPECT_TRUE(s.share);
  EXPECT_TRUE(s.listen);
  EXPECT_EQ(s.listenRate, kDefaultListenRate) << "a rate of 0 would shut the pool out, not cap it";
  EXPECT_EQ(poolTopic("corvan", "PACSIM-11"), "corvan/PACSIM-11/frames");
}

class NetworkChecks : public ::testing::Test {
 protected:
  std::string file(const char* name, mode_t mode, const char* text = "secret-word\n") {
    const auto path = dir.root() / name;
    // Written first, then given its mode: 0400 would bar an ordinary user from writing it, and
    // chmod, unlike file creation, is not narrowed by the umask.
    ScratchDir::write(path, text);
    ::chmod(path.c_str(), mode);
    return path.string();
  }
  // Opens a new Profile on each call, so a case is judged by the keys just written and not by
  // those of the case before.
  std::optional<StartProblem> check(const std::string& network) {
    ScratchDir::write(dir.ini(), "[Network]\n" + network);
    return checkNetworkSettings(platform::Profile(dir.ini()));
  }
  ScratchDir dir;
};

TEST_F(NetworkChecks, EachProblemNamesItsSettingAndNeverThePassword) {
  // This file and the next differ only in mode, so a complaint about the second can only come from
  // its permissions.
  const std::string secret = file("pw", 0600);
  const std::string open = file("pw-open", 0644);
  // Not a real certificate: the rows using it are about a key that is not named or not there.
  const std::string cert = file("cert.pem", 0644, "x");
  const std::string missing = (dir.root() / "nothing").string();
  const struct {
    std::string network;
    const char* says;  // nullptr: no problem
  } cases[] = {
      {"", nullptr},
      {"Broker=\nPassword File=" + missing + "\n", nullptr},  // no broker, nothing checked
      {"Broker=mqtt://127.0.0.1:1883\nUsername=n0aaa\nPassword File=" + secret + "\n", nullptr},
      {"Broker=tcp://127.0.0.1\n", "[Network] Broker \"tcp://127.0.0.1\" is not mqtt://"},
      {"Broker=mqtt://b\nTopic Root=corvan/#\n", "[Network] Topic Root"},
      {"Broker=mqtt://b\nUsername=n0aaa\nPassword File=" + open + "\n", "may be read by others: make it mode 0600"},
      {"Broker=mqtt://b\nUsername=n0aaa\nPassword File=" + missing + "\n", "[Network] Password File"},
      {"Broker=mqtt://b\nPassword File=" + secret + "\n", "[Network] Username is empty"},
      {"Broker=mqtts://b\nCA File=" + missing + "\n", "[Network] CA File"},
      {"Broker=mqtts://b\nCertificate File=" + cert + "\n", "go together"},
      {"Broker=mqtts://b\nCertificate File=" + cert + "\nKey File=" + missing + "\n", "[Network] Key File"},
      {"Broker=mqtts://b\nCA File=" + dir.root().string() + "\n", "not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network);
    const auto problem = check(c.network);
    if (c.says == nullptr) {
      // The message is streamed only when the expectation fails, that is, when there is a problem
      // to dereference.
      EXPECT_FALSE(problem) << problem->line;
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status, kExitNetworkSettings);
    EXPECT_NE(problem->line.find(c.says), std::string::npos) << problem->line;
    // The message must also give the path of the ini, so that the user knows which file to edit.
    EXPECT_NE(problem->line.find(dir.ini().string()), std::string::npos) << problem->line;
    // "secret-word" is the default text of file(), so it is what a leaked password would look like
    // here.
    EXPECT_EQ(problem->line.find("secret-word"), std::string::npos);
  }
}

TEST_F(NetworkChecks, ThePasswordIsTheFirstLineOfAPrivateFile) {
  // The space inside is kept, the CR and LF are not, and the second line is ignored.
  EXPECT_EQ(readPasswordFile(file("a", 0600, "pa ss\r\nsecond\n")), "pa ss");
  EXPECT_EQ(readPasswordFile(file("b", 0400, "x")), "x");
  // Read permission for the group alone is enough to refuse the file; a missing file gives the
  // same empty result.
  EXPECT_FALSE(readPasswordFile(file("c", 0640)));
  EXPECT_FALSE(readPasswordFile((dir.root() / "none").string()));
}

TEST(InitBroker, TheCommandLineChecksItAndTheConfigurationHoldsIt) {
  const auto good = parseCommandLine({"--init", "--broker", "mqtt://127.0.0.1:1884"});
  EXPECT_TRUE(good.error.empty()) << good.error;
  EXPECT_EQ(good.answers.broker, "mqtt://127.0.0.1:1884");
  // Two different refusals: a scheme that is not MQTT, then a good URL given without --init.
  EXPECT_NE(parseCommandLine({"--init", "--broker", "http://x"}).error.find("--broker wants"), std::string::npos);
  EXPECT_NE(parseCommandLine({"--headless", "--broker", "mqtt://x"}).error.find("go with --init"), std::string::npos);

  ScratchDir dir;
  InitAnswers a = good.answers;
  // The command line above gave only the broker; the other answers are filled in by hand to make a
  // configuration that can be written.
  a.callsign = "N0AAA";
  a.port = "tcp:127.0.0.1:8001";
  a.satellites.push_back({"PACSIM", "PACSIM-11", "PACSIM-12"});
  a.dataFolder = dir.root().string();
  ScratchDir::write(dir.ini(), configurationText(a));
  NetworkSettings s;
  loadNetworkSettings(platform::Profile(dir.ini()), s);
  EXPECT_EQ(s.broker, "mqtt://127.0.0.1:1884");
  EXPECT_FALSE(checkNetworkSettings(platform::Profile(dir.ini())));
  a.broker.clear();
  // With no broker the whole section is left out, not written with an empty key.
  EXPECT_EQ(configurationText(a).find("[Network]"), std::string::npos);
}

}  // namespace
}  // namespace corvan::engine::test
