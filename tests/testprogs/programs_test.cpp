// SPDX-License-Identifier: GPL-3.0-or-later
// The real binaries: each starts offscreen on the emulated card, says what
// it must on stderr, and ends cleanly on SIGTERM as on a close.
#include "driver_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace corvan::testprogs::test {
namespace {

const auto* g_home = ::testing::AddGlobalTestEnvironment(new DriverHome("[ZIZ Setup]\nCard=Emulated\n"));

struct Ended {
  bool exited = false;
  int code = -1;
  bool ranUntilSignal = false;  // still running when SIGTERM was sent
  std::string err;
};

// Starts the program, lets it run for a second, sends SIGTERM and waits.
Ended runAndTerminate(const std::string& program, const char* argument = nullptr) {
  Ended out;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
  const std::string path = std::string(CORVAN_BIN_DIR) + "/" + program;
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument), nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return out;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  out.ranUntilSignal = ::waitpid(pid, &status, WNOHANG) == 0;
  if (out.ranUntilSignal) ::kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (out.ranUntilSignal && ::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.err.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  out.exited = WIFEXITED(status);
  out.code = out.exited ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(TestprogsPrograms, EachRunsAndEndsCleanlyOnSigterm) {
  const struct {
    const char* program;
    const char* saysOnStart;  // on stderr, nullptr: nothing required
  } cases[] = {{"gazer", nullptr}, {"tinker", "VOREZU:WM_INITDIALOG\n"}};
  for (const auto& c : cases) {
    const Ended e = runAndTerminate(c.program);
    EXPECT_TRUE(e.exited) << c.program << " did not end on SIGTERM\n" << e.err;
    EXPECT_EQ(e.code, 0) << c.program << "\n" << e.err;
    if (c.saysOnStart) EXPECT_NE(e.err.find(c.saysOnStart), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find("skybus:"), std::string::npos) << c.program << ": " << e.err;
  }
}

// tinker --setup shows the driver's set-up dialog (a signal closes it as
// Cancel); without a driver it says why and ends with status 1.
TEST(TestprogsPrograms, TinkerSetupOpensTheDriversDialogs) {
  const Ended shown = runAndTerminate("tinker", "--setup");
  EXPECT_TRUE(shown.ranUntilSignal) << shown.err;
  EXPECT_TRUE(shown.exited && shown.code == 0) << shown.code << "\n" << shown.err;

  const auto ini = std::filesystem::path(std::getenv("CORVAN_HOME")) / "skybus.ini";
  std::ofstream(ini) << "[Drivers]\nRotor=nosuchdriver\nRadio=nosuchdriver\n";
  const Ended none = runAndTerminate("tinker", "--setup");
  std::filesystem::remove(ini);
  EXPECT_TRUE(none.exited && none.code == 1) << none.code << "\n" << none.err;
  EXPECT_NE(none.err.find("tinker: No driver: cannot load driver libnosuchdriver.so"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace corvan::testprogs::test
