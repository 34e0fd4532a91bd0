// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tavo: modes, the --init answers, and the lines that
// are refused with the reason.
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace corvan::engine {
namespace {

// Feeds argument lists to parseCommandLine and checks the structure it returns, along with the
// text of helpText. A good line leaves error empty and fills in the mode, options and answers; a
// bad one is reported through error, with a reason the user can act on. Nothing is started or
// written here, so paths and ports in the lines need not exist.
TEST(CommandLine, ModesOptionsAndTheSatelliteName) {
  CommandLine c = parseCommandLine({"--headless", "-q", "ao", "16"});
  EXPECT_TRUE(c.error.empty()) << c.error;
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.verbosity, -1);
  // Loose words are joined with one space, so a satellite name of two words needs no quotes.
  EXPECT_EQ(c.satellite, "ao 16");

  c = parseCommandLine({"--replay", "cap.kss", "--live-sync", "SAT"});
  EXPECT_EQ(c.replayFile, "cap.kss");
  EXPECT_TRUE(c.liveSyncs);
  EXPECT_EQ(c.satellite, "SAT");

  c = parseCommandLine({"--init", "--config", "/etc/corvan/a", "--callsign", "n0call-1", "--port", "tcp:localhost:8001",
                        "--satellite", "pacsim", "--satellite", "sat2,sat2-11,sat2-12", "--position", "52.2,-1.5,120",
                        "--force"});
  ASSERT_TRUE(c.error.empty()) << c.error;
  EXPECT_TRUE(c.init && c.answered && c.answers.force);
  EXPECT_EQ(c.config, "/etc/corvan/a");
  EXPECT_EQ(c.answers.callsign, "N0CALL-1");
  ASSERT_EQ(c.answers.satellites.size(), 2u);
  // A bare "pacsim" is put in upper case and given its calls, -11 for broadcast and -12 for the
  // BBS. Other satellites must name both, as the second one does.
  EXPECT_EQ(c.answers.satellites[0].broadcastCall, "PACSIM-11");
  EXPECT_EQ(c.answers.satellites[0].bbsCall, "PACSIM-12");
  EXPECT_EQ(c.answers.satellites[1].name, "SAT2");
  EXPECT_EQ(c.answers.satellites[1].bbsCall, "SAT2-12");
  EXPECT_EQ(c.answers.position, "52.2,-1.5,120");
}

TEST(CommandLine, BadLinesAreRefusedWithTheReason) {
  // Each reason is only a fragment of the message, so the wording around it can change without
  // touching the table. Among the values out of range are an SSID of 99, where AX.25 stops at 15,
  // and a latitude of 91.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--replay"}, "--replay needs a value"},
      {{"--config"}, "--config needs a value"},
      {{"--callsign", "N0CALL"}, "go with --init"},
      {{"--init", "--callsign", "TOOLONGCALL"}, "not a callsign"},
      {{"--init", "--satellite", "AO16"}, "NAME,BCST-CALL,BBS-CALL"},  // callsigns needed but for the simulator
      {{"--init", "--satellite", "A,B-99,C"}, "NAME,BCST-CALL,BBS-CALL"},
      {{"--init", "--satellite", "TENLETTERS,X-1,X-2"}, "NAME,BCST-CALL,BBS-CALL"},
      {{"--init", "--tnc-type", "9"}, "1 to 8"},
      {{"--init", "--position", "91,0"}, "LAT,LON[,HEIGHT]"},
      {{"--init", "--position", "52.1"}, "LAT,LON[,HEIGHT]"},
      {{"--init", "--position", "52,1,2,3"}, "LAT,LON[,HEIGHT]"},
      {{"--init", "--position", "52,x"}, "LAT,LON[,HEIGHT]"},
      {{"--init", "--headless"}, "does not go with"},
      {{"--init", "SAT"}, "takes no satellite name"},
      {{"--no-sync"}, "go with --replay"},
  };
  for (const auto& c : cases) {
    const CommandLine r = parseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(CommandLine, HelpListsTheExitStatusesAndTheStatusLetters) {
  const std::string help = helpText();
  // The numbers are part of the text looked for, so renumbering an exit status without changing
  // the help, or the reverse, shows up here.
  for (const char* s : {"  2  a bad command line", "  3  no configuration", "  4  no usable [Station] Callsign",
                        "  5  no satellite", "  6  the satellite's folder", "  7  an engine with this configuration",
                        "M mine", "D downloaded", "--init", "CORVAN.INI"})
    EXPECT_NE(help.find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace corvan::engine
