// SPDX-License-Identifier: GPL-3.0-or-later
// Names and texts from the air never reach a path or a shell: a satellite may
// send any file name, extension, user file name, gateway callsign or title,
// and the station still writes only into its satellite folder, names its
// downloads by file number alone, and starts nothing those texts name.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>

#include <corvan/platform/launch.h>

#include "frames.h"
#include "scratch.h"
#include "station_rig.h"

using namespace corvan;
using robust::Bytes;
using robust::PfhItem;
using robust::textValue;

namespace {

constexpr std::string_view kShellTitle = "$(touch /tmp/pwned)";

struct HostileFile {
  const char* what;
  std::vector<PfhItem> items;
};

std::vector<HostileFile> hostileFiles() {
  // An item holds at most 255 bytes: the longest name the air can carry.
  const std::string longName = std::string(249, 'A') + "/../..";
  const std::string control = std::string("a\x01\x1b[31m\n\r\tb\x7f", 11);
  Bytes gateway;  // index records: callsign (6) and offset (4)
  for (const char* call : {"../../", "/etc/p", "G0ABC "}) {
    gateway.insert(gateway.end(), call, call + 6);
    gateway.insert(gateway.end(), {40, 0, 0, 0});
  }
  return {
      {"climbing file name", {{0x02, textValue("../../x")}, {0x03, textValue("DL")}}},
      {"absolute extension", {{0x02, textValue("passwd")}, {0x03, textValue("/etc/")}}},
      {"absolute user file name", {{0x26, textValue("/etc/passwd")}}},
      {"climbing user file name", {{0x26, textValue("../../x")}}},
      {"control characters", {{0x02, textValue(control)}, {0x26, textValue(control)}, {0x22, textValue(control)}}},
      {"name of 255 characters", {{0x26, textValue(longName)}, {0x02, textValue(longName.substr(0, 8))}}},
      {"shell in the title", {{0x22, textValue(kShellTitle)}, {0x10, textValue("`touch /tmp/pwned`")}}},
      {"climbing destination", {{0x14, textValue("../ALL")}, {0x10, textValue("/etc")}}},
      {"gateway callsigns", {{0x14, textValue("GATEWAY")}, {0x08, Bytes{18}}, {0x28, gateway}}},
  };
}

struct Stat {
  bool exists = false;
  struct timespec mtime {};
  bool operator==(const Stat& o) const {
    return exists == o.exists && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
Stat statOf(const char* path) {
  struct stat st {};
  Stat s;
  if (::lstat(path, &st) == 0) {
    s.exists = true;
    s.mtime = st.st_mtim;
  }
  return s;
}

}  // namespace

TEST(RobustNames, NamesFromTheAirStayInsideTheSatelliteFolder) {
  const char* outside[] = {"/tmp/x", "/tmp/pwned", "/etc/passwd"};
  std::vector<Stat> before;
  for (const char* p : outside) before.push_back(statOf(p));

  robust::Scratch scratch;
  robust::RigOptions o;
  o.root = scratch.root();
  o.satelliteKeys = "Gateway=1\nGateway Callsigns=G0ABC\nProcess Threshold=30000\nRun Postie=1\n";
  robust::StationRig rig(o);
  // The satellite folder sits two below the scratch root, so a name that
  // climbs two levels would land in the root, three in /tmp.
  rig.start();

  const auto cases = hostileFiles();
  std::vector<std::pair<std::uint32_t, Bytes>> sent;
  const std::uint32_t t0 = rig.engine->now() - 5000;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::uint32_t number = 0x600 + static_cast<std::uint32_t>(i);
    std::vector<PfhItem> items{{0x01, robust::le32Value(number)}};
    items.insert(items.end(), cases[i].items.begin(), cases[i].items.end());
    const Bytes file = robust::pfhFile(items, textValue("The body of a file with a hostile header.\r\n"));
    const std::size_t headerEnd = file.size() - 43;
    std::vector<Bytes> frames;
    frames.push_back(robust::directoryFragment(number, 0, t0 + 10 * static_cast<std::uint32_t>(i),
                                               t0 + 10 * static_cast<std::uint32_t>(i) + 5,
                                               std::span(file).first(headerEnd)));
    for (std::size_t at = 0; at < file.size(); at += 100)
      frames.push_back(robust::filePiece(number, static_cast<std::uint32_t>(at),
                                         std::span(file).subspan(at, std::min<std::size_t>(100, file.size() - at))));
    Bytes all;
    for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
    rig.feed(all);
    sent.emplace_back(number, file);
  }
  rig.advance(61'000);
  rig.close();

  for (const auto& [number, file] : sent) {
    SCOPED_TRACE(robust::hex(number));
    EXPECT_EQ(robust::readBytes(robust::downloadPath(rig.satelliteDir(), number)), file)
        << "downloaded under its number, whatever its header names";
  }
  // Everything the station made is in the scratch root, and in the
  // satellite folder only files the engine names itself.
  const std::regex own(R"(([0-9A-F]{1,8}\.(DL|ACT|HOL))|TAVO[0-9]{4}\.PFH|TAVO\.(DHL|INF|LOG)|[0-9]{6}\.LOG|TAVO-UL\.LOG)",
                       std::regex::icase);
  for (const auto& e : std::filesystem::recursive_directory_iterator(scratch.root())) {
    const auto rel = std::filesystem::relative(e.path(), scratch.root()).string();
    if (rel == "CORVAN.INI" || rel == "sat" || rel.rfind("run", 0) == 0) continue;
    EXPECT_EQ(e.path().parent_path(), rig.satelliteDir()) << rel;
    EXPECT_TRUE(std::regex_match(e.path().filename().string(), own)) << "unexpected file " << rel;
  }
  for (std::size_t i = 0; i < std::size(outside); ++i) EXPECT_TRUE(statOf(outside[i]) == before[i]) << outside[i];
  // The only program started is the mail processor, on a download named by
  // number (or, at the end of the session, on all of them).
  const std::regex postie(R"(POSTIE\.EXE S~PACSIM F~([0-9A-F]{1,8}|\*)\.DL)");
  EXPECT_GE(rig.host.started.size(), sent.size() - 1) << "each small download goes to the mail processor";
  for (const auto& cmd : rig.host.started) EXPECT_TRUE(std::regex_match(cmd, postie)) << cmd;
  EXPECT_TRUE(rig.sink.loggedStarting("Saving 1 holes for GATEWAY file 608")) << "the gateway index was read";
}

TEST(RobustNames, AShellTitleGivenToAProgramIsOneArgumentAndStartsNothing) {
  const Stat before = statOf("/tmp/pwned");
  const std::vector<std::string> lines{"echo " + std::string(kShellTitle), std::string(kShellTitle) + " x",
                                      "echo ; touch /tmp/pwned", "echo `touch /tmp/pwned`"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const platform::LaunchResult r = platform::winExec(line, platform::ShowState::Hidden);
    if (r.pid > 0) {
      int status = 0;
      ::waitpid(r.pid, &status, 0);
    }
    EXPECT_TRUE(statOf("/tmp/pwned") == before);
  }
}
