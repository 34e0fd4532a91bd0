// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/profile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include "temp_home.h"

namespace corvan::platform {
namespace {
namespace fs = std::filesystem;

// Tests reading and writing of INI files against a file that each test builds in its own scratch
// home. Reads go through Profile and are checked as values, while writes are mostly checked
// against the exact bytes of the file, so a change in spacing, order or line ends fails too. A
// Profile without a hold reads the file again, which is why a test may rewrite the file behind a
// live object. Two tests fork, since a file size limit and competing writers need processes of
// their own.
class ProfileTest : public test::TempHome {
 protected:
  fs::path ini() const { return home() / "CORVAN.INI"; }
};

TEST_F(ProfileTest, NamesCompareWithoutCaseAndFirstMatchWins) {
  writeFile(ini(),
            "; settings\n"
            "[general]\n"
            "SATELLITES = 2\n"
            "satellites=7\n"
            "[ Station ]\n"
            "Callsign=  G0XYZ-1  \n"
            "[GENERAL]\n"
            "Comms Settings=3\n");
  Profile p(ini());
  // Both lines match when case is ignored, so the answer is 2 from the earlier line and the 7 is
  // never reached.
  EXPECT_EQ(p.getInt("General", "Satellites", 0), 2);
  EXPECT_EQ(p.getString("STATION", "callsign", "", 10), "G0XYZ-1");
  // Only the first [General] is searched, as Windows does.
  EXPECT_EQ(p.getInt("General", "Comms Settings", 5), 5);
  // Keys come back in file order and in the file's own spelling, duplicates included. The key
  // under the second [GENERAL] is absent, in line with the lookup above that fell back to 5.
  EXPECT_EQ(p.keys("general"), (std::vector<std::string>{"SATELLITES", "satellites"}));
  EXPECT_TRUE(p.hasKey("station", "CALLSIGN"));
  EXPECT_FALSE(p.hasKey("station", "Name"));
}

// The number keeps its low 16 bits and is then read as signed: 70000 - 65536 gives 4464, 65535
// gives -1, and -32769 wraps to 32767. Parsing stops at the first character that is not a digit,
// so "0x10" is 0. With no digit straight after the optional sign, as in "- 3", the default 99 is
// returned.
TEST_F(ProfileTest, IntegersFromLeadingDigitsAsSigned16Bit) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"42", 42},        {"  17abc", 17},   {"-5", -5},       {"+9", 9},
      {"32767", 32767},  {"32768", -32768}, {"65535", -1},    {"65536", 0},
      {"70000", 4464},   {"-32769", 32767}, {"abc", 99},      {"", 99},
      {"-", 99},         {"- 3", 99},       {"0x10", 0},      {"\"12\"", 99},
  };
  for (const Case& c : cases) {
    writeFile(ini(), std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(Profile(ini()).getInt("S", "k", 99), c.expected) << c.value;
  }
  EXPECT_EQ(Profile(ini()).getInt("S", "missing", -7), -7);
}

TEST_F(ProfileTest, StringsTrimmedUnquotedAndCut) {
  writeFile(ini(), "[S]\nq=\"  padded  \"\nlong=ABCDEFGHIJKLMNOP\nempty=\nhalf=\"x\n");
  Profile p(ini());
  EXPECT_EQ(p.getString("S", "q", "", 99), "  padded  ");
  EXPECT_EQ(p.getString("S", "long", "", 11), "ABCDEFGHIJK");
  // A key that is present but empty wins over the default; only an absent key yields "def".
  EXPECT_EQ(p.getString("S", "empty", "def", 99), "");
  EXPECT_EQ(p.getString("S", "half", "", 99), "\"x");
  // The length limit applies to the default as well: 7 characters of "default text" leave
  // "default".
  EXPECT_EQ(p.getString("S", "none", "default text", 7), "default");
  EXPECT_EQ(p.getString("S", "long", "", 0), "");
}

TEST_F(ProfileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  // Neither the file nor its folder "sub" exists yet, so the first write has to create both.
  Profile p(home() / "sub" / "NEW.INI");
  EXPECT_EQ(p.getInt("A", "b", 3), 3);
  EXPECT_TRUE(p.keys("A").empty());
  EXPECT_TRUE(p.writeInt("A", "b", -12));
  EXPECT_EQ(readFile(p.path()), "[A]\nb=-12\n");
  EXPECT_EQ(p.getInt("a", "B", 0), -12);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  const std::string original =
      "; top comment\n"
      "[TAVO]\n"
      "Left=10\n"
      "; keep me\n"
      "Top = 20\n"
      "\n"
      "[Cabinet]\n"
      "Font=Terminal\n";
  writeFile(ini(), original);
  Profile p(ini());
  ASSERT_TRUE(p.writeInt("tavo", "TOP", 25));
  // A new key goes after the last entry of its section and before the blank line that separates it
  // from the next one.
  ASSERT_TRUE(p.writeString("TAVO", "Width", "300"));
  ASSERT_TRUE(p.writeString("Cabinet", "Font", std::nullopt));
  ASSERT_TRUE(p.writeString("Quill", "Editor", "NOTEPAD"));
  // Removing a key from a section that does not exist counts as success and must not add that
  // section.
  ASSERT_TRUE(p.writeString("Nowhere", "gone", std::nullopt));
  EXPECT_EQ(readFile(ini()),
            "; top comment\n"
            "[TAVO]\n"
            "Left=10\n"
            "; keep me\n"
            "Top=25\n"
            "Width=300\n"
            "\n"
            "[Cabinet]\n"
            "\n"
            "[Quill]\n"
            "Editor=NOTEPAD\n");
}

TEST_F(ProfileTest, CrlfFileStaysCrlf) {
  writeFile(ini(), "[A]\r\nx=1\r\n[B]\r\ny=2");
  Profile p(ini());
  EXPECT_EQ(p.getInt("A", "x", 0), 1);
  EXPECT_EQ(p.getInt("B", "y", 0), 2);
  // The inserted line takes the file's CRLF ending, while the last line keeps its missing line
  // end.
  ASSERT_TRUE(p.writeInt("A", "z", 3));
  EXPECT_EQ(readFile(ini()), "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2");
}

// A batch of reads under a hold comes from one version of the file, and the
// holder's own writes; without a hold every read sees another writer's change.
TEST_F(ProfileTest, HeldReadsComeFromOneReadingAndTheHoldersOwnWrites) {
  writeFile(ini(), "[A]\nx=1\ny=2\n");
  Profile p(ini());
  {
    const auto outer = p.hold();
    writeFile(ini(), "[A]\nx=10\n[B]\nz=3\n");  // another program's write
    EXPECT_EQ(p.getInt("A", "x", 0), 1);
    EXPECT_EQ(p.keys("A"), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(p.hasKey("B", "z"));
    EXPECT_EQ(Profile(p).getInt("A", "x", 0), 10) << "a copy holds nothing";
    {
      // Holds nest: the end of this inner one must leave the outer one in force, as the reads
      // after the block show.
      const auto inner = p.hold();
      // The write reads the file afresh: the other program's change is kept.
      ASSERT_TRUE(p.writeString("a", "W", "w"));
    }
    EXPECT_EQ(p.getString("A", "w", "", 9), "w");
    EXPECT_EQ(p.getInt("b", "Z", 0), 3);
    writeFile(ini(), "[A]\nx=20\n");
    // The held view was renewed by the holder's own write, which picked up x=10. The later x=20
    // from outside stays unseen until the outer hold ends.
    EXPECT_EQ(p.getInt("A", "x", 0), 10);
  }
  EXPECT_EQ(readFile(ini()), "[A]\nx=20\n");
  EXPECT_EQ(p.getInt("A", "x", 0), 20);
  EXPECT_FALSE(p.hasKey("A", "w"));
}

TEST_F(ProfileTest, RefusesWritesThatWouldPlantLines) {
  writeFile(ini(), "[A]\nx=1\n");
  Profile p(ini());
  // A line break in a value or section name, or an equals sign in a key, would be read back as
  // different lines or keys, so the write returns false and the file stays as it was.
  EXPECT_FALSE(p.writeString("A", "x", "1\n[Drives]\nC=/etc"));
  EXPECT_FALSE(p.writeString("A\n[B", "x", "1"));
  EXPECT_FALSE(p.writeString("A", "k=v", "1"));
  EXPECT_EQ(readFile(ini()), "[A]\nx=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesFileUntouched) {
  const std::string original = "[A]\nx=1\n; a comment that makes the file longer than the limit\n";
  writeFile(ini(), original);
  // A full disk, played by a file size limit in a child process.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit of 16 bytes is shorter than the file, so rewriting it must fail partway. With
    // SIGXFSZ ignored, the write returns an error instead of killing the child, and the limit ends
    // with the child.
    rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(Profile(ini()).writeInt("A", "x", 2) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The child's exit code is inverted: 0 means that writeInt returned false, which is the result
  // wanted here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reported success";
  EXPECT_EQ(readFile(ini()), original);
  for (const auto& e : fs::directory_iterator(home())) {
    std::string name = e.path().filename().string();
    // The lock file may stay behind after a write; any other name would be a leftover temporary
    // file.
    EXPECT_TRUE(name == "CORVAN.INI" || name == ".CORVAN.INI.lock") << name;
  }
}

TEST_F(ProfileTest, WriteKeepsModeAndNoTempFilesRemain) {
  writeFile(ini(), "[A]\nx=1\n");
  ::chmod(ini().c_str(), 0640);
  ASSERT_TRUE(Profile(ini()).writeInt("A", "x", 2));
  struct stat st {};
  ASSERT_EQ(::stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  for (const auto& e : fs::directory_iterator(home())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "CORVAN.INI" || name == ".CORVAN.INI.lock") << name;
  }
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoUpdate) {
  // Several programs save their settings into CORVAN.INI at once (the engine,
  // the browser, the display program at their ends).
  writeFile(ini(), "; shared\n[General]\nSatellites=1\n");
  constexpr int kWriters = 6;
  constexpr int kKeys = 15;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit so that it does not go on to run the rest of the test
    // program.
    if (pid == 0) {
      Profile p(ini());
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        // The write stands before && so that it is still tried after an earlier failure. Values
        // differ between writers because k stays below 100: writer 5, key 14 stores 514.
        ok = p.writeInt("Writer " + std::to_string(w), "Key" + std::to_string(k), w * 100 + k) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Profile p(ini());
  EXPECT_EQ(p.getInt("General", "Satellites", 0), 1);
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(p.getInt("Writer " + std::to_string(w), "Key" + std::to_string(k), -1), w * 100 + k);
    }
  }
}

}  // namespace
}  // namespace corvan::platform
