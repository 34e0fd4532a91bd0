// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/launch.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "temp_home.h"

namespace corvan::platform {
namespace {
namespace fs = std::filesystem;

// Starts a real peer program through the launcher and compares what arrived there with what was
// asked. The fixture names a dump file in CORVAN_ARGV_DUMP, which the child inherits; the child
// writes its arguments, current folder and show state there, and runAndRead() returns that text
// once the child has ended. Because the dump is one shared path, a test that starts several
// programs removes it between runs.
class LaunchTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    dump = root() / "argv.txt";
    ::setenv("CORVAN_ARGV_DUMP", dump.c_str(), 1);
    ::unsetenv("CORVAN_EXIT_CODE");
  }
  void TearDown() override {
    ::unsetenv("CORVAN_ARGV_DUMP");
    test::TempHome::TearDown();
  }
  // Waits for the started program and returns what it wrote about itself.
  std::string runAndRead(const LaunchResult& r) {
    // A failed start is recorded but does not stop the helper, so the pid is tested separately:
    // waitpid with -1 would wait for whichever child ends first.
    EXPECT_TRUE(r.started()) << r.code;
    if (r.pid > 0) {
      int status = 0;
      ::waitpid(r.pid, &status, 0);
      pollEndedPrograms({});
    }
    return readFile(dump);
  }
  // The form in which the peer writes one argument: "AO-16" becomes "5:AO-16" and a newline. The
  // length keeps blanks and newlines inside an argument distinct from the boundary between two
  // arguments.
  static std::string arg(const std::string& a) { return std::to_string(a.size()) + ":" + a + "\n"; }
  fs::path dump;
};

TEST_F(LaunchTest, ArgumentTextArrivesAsOneElementWithoutAShell) {
  writeFile(root() / "x", "keep");
  // Run by a shell in root(), this text would delete x and create y and z; the three file checks
  // at the end look for exactly those traces.
  const std::string hostile = "T~a; rm -rf x $(id) `id` > y | touch z & \"q\" 'r' \\ *";
  const std::string multi = "S~AO-16\nF~C:\\MSG\\0A1B.TXT\nT~" + hostile + "\n";
  auto r = winExec("PLATFORM_PEER_BASE.EXE " + multi, ShowState::Normal, root());
  EXPECT_EQ(runAndRead(r), arg(multi) + "cwd:" + root().string() + "\nshow:normal\n");
  EXPECT_TRUE(fs::exists(root() / "x"));
  EXPECT_FALSE(fs::exists(root() / "y"));
  EXPECT_FALSE(fs::exists(root() / "z"));
}

// Leading blanks are skipped and one blank after the program name is consumed; the rest is a
// single argument, untouched. So "two  blanks " after two blanks keeps the second of them and its
// trailing one, while a lone trailing blank gives no argument at all.
TEST_F(LaunchTest, CommandLineSplitsAtTheFirstBlankOnly) {
  struct Case {
    const char* line;
    std::string expectedArgs;
  } cases[] = {
      {"platform_peer_base", ""},
      {"platform_peer_base ", ""},
      {"  Platform_Peer_Base.exe AO-16", arg("AO-16")},
      {"platform_peer_base.PIF  two  blanks ", arg(" two  blanks ")},
      {"PLATFORM_PEER_BASE.COM F~x K~A", arg("F~x K~A")},
  };
  for (const Case& c : cases) {
    // Without this, a start that failed could pass on the text left by the case before it.
    fs::remove(dump);
    auto r = winExec(c.line, ShowState::Minimized);
    std::string got = runAndRead(r);
    EXPECT_EQ(got.substr(0, got.find("cwd:")), c.expectedArgs) << c.line;
    EXPECT_NE(got.find("show:minimized\n"), std::string::npos) << c.line;
  }
}

TEST_F(LaunchTest, LookupOrderMappingAndNotFound) {
  fs::path peer = test::peerProgram("platform_peer_base");
  fs::path suite = root() / "suite";
  fs::create_directories(suite);
  // An outside program in the suite folder, which received files may share:
  // never run from there, nor from the current folder through a relative
  // PATH entry; from an absolute PATH folder it is.
  fs::create_symlink(peer, suite / "PACKER");
  writeFile(home() / "CORVAN.INI",
            "[General]\nCorvan Directory=" + suite.string() +
                "\n[Programs]\nnotepad=" + peer.string() + " --editor\n");
  EXPECT_EQ(findProgram("PLATFORM_PEER_BASE.EXE"), peer);  // beside this program
  const std::string savedPath = std::getenv("PATH");
  const fs::path savedDir = fs::current_path();
  // Makes the "." entry below lead to the folder that holds PACKER, so finding nothing shows that
  // the entry was passed over.
  fs::current_path(suite);
  setenv("PATH", (savedPath + ":.::suite").c_str(), 1);
  EXPECT_FALSE(findProgram("packer.exe"));
  setenv("PATH", (savedPath + ":" + suite.string()).c_str(), 1);
  fs::current_path(savedDir);
  EXPECT_EQ(findProgram("packer.exe"), suite / "PACKER");
  // An assertion that ends the test, as two empty results would compare equal in the next check.
  ASSERT_TRUE(findProgram("sh"));
  EXPECT_EQ(findProgram("SH.EXE"), findProgram("sh"));      // PATH, without case
  EXPECT_FALSE(findProgram("NO-SUCH-PROGRAM.EXE"));
  EXPECT_FALSE(findProgram(""));

  auto r = winExec("NOTEPAD.EXE C:\\MSG\\0A1B.TXT", ShowState::Normal);
  // The [Programs] entry supplies both the program and a first argument, so the peer sees
  // "8:--editor" and then "15:C:\MSG\0A1B.TXT" as separate elements.
  EXPECT_EQ(runAndRead(r).substr(0, 100).find(arg("--editor") + arg("C:\\MSG\\0A1B.TXT")), 0u);

  fs::remove(dump);
  auto z = winExec("PACKER -a X.ZIP A.TXT", ShowState::Hidden);
  std::string got = runAndRead(z);
  EXPECT_EQ(got.substr(0, got.find("cwd:")), arg("-a X.ZIP A.TXT"));

  setenv("PATH", savedPath.c_str(), 1);
  auto missing = winExec("NO-SUCH-PROGRAM.EXE args", ShowState::Normal);
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.pid, -1);
  EXPECT_FALSE(missing.started());
  // Here the program exists but its working folder does not, which gives 3 instead of the 2 for a
  // program not found.
  EXPECT_EQ(winExec("platform_peer_base", ShowState::Normal, root() / "missing").code, 3);
}

TEST_F(LaunchTest, EndedProgramsAreReportedOnce) {
  ::setenv("CORVAN_EXIT_CODE", "3", 1);
  // The child takes its copy of CORVAN_EXIT_CODE at the start, so clearing the variable afterwards
  // leaves its 3 intact and lets the second child end with 0.
  auto r = winExec("platform_peer_base", ShowState::Normal);
  ASSERT_TRUE(r.started());
  ::unsetenv("CORVAN_EXIT_CODE");
  // A child this program started itself is not the launcher's to reap.
  test::ChildProcess other({test::peerProgram("platform_peer_base"), "mem-size", "1"});
  std::vector<std::pair<int, int>> ended;
  // Bounds the wait, so that an end which is never reported fails the assertion below instead of
  // hanging the test.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ended.empty() && std::chrono::steady_clock::now() < until) {
    pollEndedPrograms([&](int pid, int status) { ended.emplace_back(pid, status); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The callback receives the plain exit code, 3, not the raw wait status, which would be 768.
  ASSERT_EQ(ended, (std::vector<std::pair<int, int>>{{r.pid, 3}}));
  EXPECT_EQ(pollEndedPrograms([&](int, int) { ADD_FAILURE(); }), 0);
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(LaunchTest, SeparateArgumentsDesktopOpenerAndSound) {
  fs::path peer = test::peerProgram("platform_peer_base");
  // Unlike winExec, this takes a list whose elements stay separate: the blank in "X Y.ZIP" does
  // not split it, and the empty string still arrives, as "0:".
  auto r = startProgram(peer, {"-a", "X Y.ZIP", ""}, ShowState::Normal, root());
  std::string got = runAndRead(r);
  EXPECT_EQ(got.substr(0, got.find("cwd:")), arg("-a") + arg("X Y.ZIP") + arg(""));

  // Stand-ins for the desktop's opener and a sound player, found in PATH.
  fs::path bin = root() / "bin";
  fs::create_directories(bin);
  fs::create_symlink(peer, bin / "xdg-open");
  fs::create_symlink(peer, bin / "pw-play");
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  fs::remove(dump);
  got = runAndRead(openWithDesktop(root() / "0A1B file.TXT"));
  EXPECT_EQ(got.substr(0, got.find("cwd:")), arg((root() / "0A1B file.TXT").string()));

  writeFile(root() / "new.wav", "RIFF");
  fs::remove(dump);
  // Only a bool comes back, with no pid for runAndRead() to wait on, so the loop polls until one
  // ended program is counted, for about 5 seconds at 500 rounds of 10 ms.
  EXPECT_TRUE(playSound(root() / "new.wav"));
  int ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = pollEndedPrograms({});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  got = readFile(dump);
  EXPECT_EQ(got.substr(0, got.find("cwd:")), arg((root() / "new.wav").string()));
  EXPECT_FALSE(playSound(root() / "missing.wav"));
  ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(LaunchArgsTest, JoinAndShowState) {
  char a0[] = "quill", a1[] = "S~AO-16", a2[] = "T~two words";
  char* argv[] = {a0, a1, a2, nullptr};
  EXPECT_EQ(joinArguments(3, argv), "S~AO-16 T~two words");
  // The count decides, not the terminating null: with 1 only the program name is there, and it is
  // never part of the result.
  EXPECT_EQ(joinArguments(1, argv), "");
  ::setenv("CORVAN_SHOW", "minimized", 1);
  EXPECT_EQ(startShowState(), ShowState::Minimized);
  ::setenv("CORVAN_SHOW", "bogus", 1);
  EXPECT_EQ(startShowState(), ShowState::Normal);
  ::unsetenv("CORVAN_SHOW");
  EXPECT_EQ(startShowState(), ShowState::Normal);
}

}  // namespace
}  // namespace corvan::platform
