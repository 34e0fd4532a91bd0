// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "temp_home.h"

namespace corvan::platform {
namespace {
namespace fs = std::filesystem;

class PathsTest : public test::TempHome {};

TEST_F(PathsTest, ConfigDirFollowsEnvironmentInOrder) {
  EXPECT_EQ(configDir(), home());
  ::unsetenv("CORVAN_HOME");
  ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  EXPECT_EQ(configDir(), fs::path("/x/cfg/corvan"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/x/home", 1);
  EXPECT_EQ(configDir(), fs::path("/x/home/.config/corvan"));
}

TEST_F(PathsTest, ConfigFileFindsExistingNameWithoutCase) {
  EXPECT_EQ(configFile("CORVAN.INI"), home() / "CORVAN.INI");  // to create
  writeFile(home() / "corvan.ini", "[General]\n");
  EXPECT_EQ(configFile("CORVAN.INI"), home() / "corvan.ini");
}

TEST_F(PathsTest, FindNoCasePrefersExactMatch) {
  writeFile(root() / "TAVO0000.PFH", "a");
  EXPECT_EQ(findNoCase(root(), "tavo0000.pfh"), root() / "TAVO0000.PFH");
  writeFile(root() / "tavo0000.pfh", "b");
  EXPECT_EQ(findNoCase(root(), "tavo0000.pfh"), root() / "tavo0000.pfh");
  EXPECT_EQ(findNoCase(root(), "TAVO0000.PFH"), root() / "TAVO0000.PFH");
  EXPECT_FALSE(findNoCase(root(), "TAVO0001.PFH"));
  EXPECT_FALSE(findNoCase(root() / "missing", "x"));
  EXPECT_EQ(resolveNoCase(root(), "New.DL"), root() / "New.DL");
}

TEST_F(PathsTest, FindNoCaseFindsEveryCaseVariant) {
  // A small folder is read whole; in a large one short names are found by
  // trying their case variants and long ones by reading it: every way must
  // find the same files.
  struct Case {
    const char* onDisk;
    const char* asked;
  };
  const Case cases[] = {
      {"tavo0000.Pfh", "TAVO0000.PFH"},           // seven letters, mixed
      {"1a2b.dl", "1A2B.DL"},                     // hex file number
      {"12345678.KSS", "12345678.kss"},
      {"0000", "0000"},                           // no letters at all
      {"Satellite.Notes.txt", "SATELLITE.NOTES.TXT"},  // too many letters to try
      {"abcdefgh", "ABCDEFGH"},                   // exactly the letters tried
  };
  fs::create_directories(root() / "v");
  fs::create_directories(root() / "big");
  // Past any size at which reading the folder could be the cheaper way.
  auto listingBytes = [](const fs::path& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 ? st.st_size : 0;
  };
  for (int i = 0; i < 100000 && listingBytes(root() / "big") <= 64 << 9; ++i)
    writeFile(root() / "big" / ("PAD" + std::to_string(i) + ".DL"), "");
  for (const char* folder : {"v", "big"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(folder) + "/" + c.asked);
      writeFile(root() / folder / c.onDisk, "x");
      EXPECT_EQ(findNoCase(root() / folder, c.asked), root() / folder / c.onDisk);
      fs::remove(root() / folder / c.onDisk);
      EXPECT_FALSE(findNoCase(root() / folder, c.asked));
    }
  }
  // A name that is a link to nothing still names a file, in any case.
  fs::create_symlink(root() / "nowhere", root() / "v" / "link.hol");
  EXPECT_EQ(findNoCase(root() / "v", "LINK.HOL"), root() / "v" / "link.hol");
  // A relative folder, as the engine asks in its satellite folder.
  const fs::path old = fs::current_path();
  fs::current_path(root() / "v");
  writeFile("abc.act", "x");
  EXPECT_EQ(findNoCase(".", "ABC.ACT"), fs::path(".") / "abc.act");
  EXPECT_EQ(findNoCase("", "ABC.ACT"), fs::path("abc.act"));
  EXPECT_FALSE(findNoCase(".", "V/ABC.ACT"));
  fs::current_path(old);
}

TEST_F(PathsTest, RuntimeDirIsCreatedPrivate) {
  fs::path dir = runtimeDir();
  ASSERT_EQ(dir, root() / "run");
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder opened up to others is closed again.
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(runtimeDir(), dir);
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathsTest, RuntimeDirRefusesSymlinkAndForeignOwner) {
  fs::create_directories(root() / "elsewhere");
  fs::create_symlink(root() / "elsewhere", root() / "link");
  ::setenv("CORVAN_RUNTIME", (root() / "link").c_str(), 1);
  EXPECT_TRUE(runtimeDir().empty());
  if (::getuid() == 0) {
    // Root owns everything it makes; hand the folder to nobody to check the refusal.
    fs::create_directories(root() / "foreign");
    ASSERT_EQ(::chown((root() / "foreign").c_str(), 65534, 65534), 0);
    ::setenv("CORVAN_RUNTIME", (root() / "foreign").c_str(), 1);
    EXPECT_TRUE(runtimeDir().empty());
  } else {
    ::setenv("CORVAN_RUNTIME", "/", 1);  // owned by root
    EXPECT_TRUE(runtimeDir().empty());
  }
}

TEST_F(PathsTest, StoredPathsMapDrivesAndBackslashes) {
  writeFile(home() / "CORVAN.INI", "[Drives]\nc=/srv/dos/c\nD=/mnt/d/\n");
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"C:\\CORVAN\\AO16", "/srv/dos/c/CORVAN/AO16"},
      {"c:\\", "/srv/dos/c"},
      {"d:sat", "/mnt/d/sat"},
      {"E:\\SAT", "/SAT"},  // no entry: prefix dropped
      {"E:", "."},
      {"..\\sat\\AO16", "../sat/AO16"},
      {"/home/x/sat", "/home/x/sat"},
      {".", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(fromStoredPath(c.stored), fs::path(c.expected)) << c.stored;
}

}  // namespace
}  // namespace corvan::platform
