// SPDX-License-Identifier: GPL-3.0-or-later
// `helmsman --headless` as a program: it starts, logs what it does, and ends
// cleanly on SIGTERM, leaving the bus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "test_station.h"

extern "C" char** environ;

using corvan::helmsman::fixture::TestStation;

namespace {

// Reads the child's output until `want` shows or the time is up.
bool readUntil(int fd, std::string& out, const std::string& want, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (out.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out.find(want) != std::string::npos;
}

}  // namespace

TEST(HelmsmanHeadlessTest, RunsUntilSigtermAndEndsCleanly) {
  TestStation station;
  const auto runtime = station.dir() / "run";
  ::mkdir(runtime.c_str(), 0700);
  auto ini = station.ini();
  ini.writeString("Helmsman", "Rotor", "0");
  ini.writeString("Helmsman", "Radio", "0");
  ini.writeString("Helmsman", "TLE File", "missing.tle");
  ::setenv("CORVAN_HOME", station.dir().c_str(), 1);
  ::setenv("CORVAN_RUNTIME", runtime.c_str(), 1);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
  const std::string program = std::string(CORVAN_BIN_DIR) + "/helmsman";
  // AO-16 is up at the start of the reference window.
  const char* argv[] = {program.c_str(), "--headless", "--from", "786758400", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &fa, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipeFds[1]);

  std::string out;
  const bool started = readUntil(pipeFds[0], out, "Helmsman running", 30);
  const bool tracking = started && readUntil(pipeFds[0], out, "AOS AO-16: tracking", 30);
  ::kill(pid, SIGTERM);
  readUntil(pipeFds[0], out, "Helmsman ended", 30);
  int status = -1;
  ::waitpid(pid, &status, 0);
  ::close(pipeFds[0]);

  EXPECT_TRUE(started) << out;
  EXPECT_TRUE(tracking) << out;
  // Each line carries the time of the pass clock, not the wall clock's.
  EXPECT_NE(out.find("1994-12-07 00:00:00 Keps read for 4 of 4 satellites\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1994-12-07 00:00:0"), std::string::npos) << out;
  // The missing element file is said with the path it was looked for at.
  EXPECT_NE(out.find("The TLE File " + (station.dir() / "missing.tle").string() + " cannot be read"),
            std::string::npos)
      << out;
  // No rotor: nothing claims the antenna parked.
  EXPECT_NE(out.find(" LOS AO-16\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("parked"), std::string::npos) << out;
  EXPECT_NE(out.find(" Helmsman ended\n"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Its bus endpoint is gone with it.
  std::size_t sockets = 0;
  for (const auto& e : std::filesystem::directory_iterator(runtime)) sockets += e.path().extension() == ".sock";
  EXPECT_EQ(sockets, 0u);
}

TEST(HelmsmanHeadlessTest, HelpSaysTheEnvironmentOnce) {
  const std::string command = std::string(CORVAN_BIN_DIR) + "/helmsman --help";
  std::FILE* p = ::popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  std::string text;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  EXPECT_EQ(::pclose(p), 0);
  std::size_t count = 0;
  for (std::size_t at = text.find("CORVAN_HOME"); at != std::string::npos; at = text.find("CORVAN_HOME", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text;
  EXPECT_NE(text.find("--passes"), std::string::npos);
}
