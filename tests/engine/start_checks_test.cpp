// SPDX-License-Identifier: GPL-3.0-or-later
// What stops a start without a window, each with the line that names what to
// fix and its own exit status; and one engine per configuration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <corvan/platform/profile.h>

#include "as_another_user.h"
#include "core/exit_status.h"
#include "core/instance_lock.h"
#include "core/start_checks.h"
#include "scratch_dir.h"

namespace corvan::engine::test {
namespace {

// Runs planHeadlessStart and InstanceLock on real files in a scratch folder, without building an
// engine. goodIni gives a configuration whose two satellites share one folder, so a test can spoil
// a single thing: the folder, the name asked for or the file. A plan that fails carries a problem
// with an exit status and a line of text; one that succeeds carries the satellite to start. The
// lock tests need only a folder and a key.
std::string goodIni(const std::string& folder) {
  return "[General]\nSatellites=2\n[Station]\nCallsign=N0CALL-1\n[Satellite 1]\nName=AO16\nSatellite Directory=" +
         folder + "\n[Satellite 2]\nName=PACSIM\nSatellite Directory=" + folder + "\n";
}

TEST(StartChecks, EachProblemNamesTheSettingOrFileAndHasItsStatus) {
  ScratchDir dir;
  const std::string sat = dir.sat().string();
  std::filesystem::create_directories(dir.root() / "file-not-folder.d");
  // An ordinary file used as the satellite's folder in the last row, to tell "is not a folder"
  // from "does not exist".
  ScratchDir::write(dir.root() / "plain", "x");
  const struct {
    std::string ini;  // empty: no CORVAN.INI at all
    std::string satellite;
    int status;
    // Only a part of the line. FO29 has two rows because its line must both repeat the unknown
    // name and list the configured ones.
    const char* says;
  } cases[] = {
      {"", "AO16", kExitNoConfiguration, "does not exist (write one with tavo --init)"},
      {"[Station]\nCallsign=\n", "", kExitNoCallsign, "set [Station] Callsign in"},
      {"[Station]\nCallsign=TOOLONG7\n", "", kExitNoCallsign, "is not a callsign"},
      {"[Station]\nCallsign=N0CALL\n", "", kExitNoSatellite, "no satellite configured"},
      {goodIni(sat), "FO29", kExitNoSatellite, "no satellite named \"FO29\" in"},
      {goodIni(sat), "FO29", kExitNoSatellite, "(configured: AO16, PACSIM)"},
      {goodIni((dir.root() / "missing").string()), "pacsim", kExitSatelliteFolder, "does not exist ([Satellite 2]"},
      {goodIni((dir.root() / "plain").string()), "", kExitSatelliteFolder, "is not a folder ([Satellite 1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each row starts without a file, so the row with an empty text really tests a missing one
    // wherever it stands in the table.
    std::filesystem::remove(dir.ini());
    if (!c.ini.empty()) ScratchDir::write(dir.ini(), c.ini);
    const StartPlan plan = planHeadlessStart(platform::Profile(dir.ini()), c.satellite);
    // Must be an ASSERT: the lines below dereference the problem.
    ASSERT_TRUE(plan.problem);
    EXPECT_EQ(plan.problem->status, c.status);
    EXPECT_NE(plan.problem->line.find(c.says), std::string::npos) << plan.problem->line;
    if (!c.ini.empty() && c.status != kExitNoSatellite)
      EXPECT_NE(plan.problem->line.find(dir.ini().string()), std::string::npos) << "names the file";
  }

  // A folder at the file's place cannot be read as a configuration.
  std::filesystem::remove(dir.ini());
  std::filesystem::create_directories(dir.ini());
  const StartPlan unreadable = planHeadlessStart(platform::Profile(dir.ini()), "");
  ASSERT_TRUE(unreadable.problem);
  // The same status as for a missing file; only the wording tells the two apart.
  EXPECT_EQ(unreadable.problem->status, kExitNoConfiguration);
  EXPECT_NE(unreadable.problem->line.find("cannot be read"), std::string::npos);
}

// A satellite folder the engine cannot write in stops the start, naming the
// folder, the setting and why.
TEST(StartChecks, ReadOnlySatelliteFolderIsNamedWithTheReason) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.root() / "ro";
  std::filesystem::create_directories(folder);
  ScratchDir::write(dir.ini(), goodIni(folder.string()));
  // Another user must be able to enter the scratch folder and read the INI, or the start would be
  // refused for a different reason than the satellite folder.
  ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.ini().c_str(), 0644), 0);
  // Reading and entering stay allowed, writing does not.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // Permission bits do not hold root back, so the check is handed to holdsForAnotherUser as one
  // yes or no that joins status, folder with reason, and setting.
  const auto refused = [&] {
    const StartPlan plan = planHeadlessStart(platform::Profile(dir.ini()), "");
    return plan.problem && plan.problem->status == kExitSatelliteFolder &&
           plan.problem->line.find(folder.string() + "\" cannot be used: Permission denied") != std::string::npos &&
           plan.problem->line.find("[Satellite 1] Satellite Directory") != std::string::npos;
  };
  EXPECT_TRUE(holdsForAnotherUser(refused));
  ::chmod(folder.c_str(), 0755);
}

TEST(StartChecks, AGoodConfigurationStartsTheNamedOrTheFirstSatellite) {
  ScratchDir dir;
  ScratchDir::write(dir.ini(), goodIni(dir.sat().string()));
  const platform::Profile ini(dir.ini());
  StartPlan plan = planHeadlessStart(ini, "pacsim");
  // The streamed text is evaluated only on failure, which is when there is a problem to
  // dereference.
  EXPECT_FALSE(plan.problem) << plan.problem->line;
  // The name stays as it was typed, though the file spells it PACSIM; with no name given, the
  // first section's own spelling is used.
  EXPECT_EQ(plan.satellite, "pacsim");
  plan = planHeadlessStart(ini, "");
  EXPECT_FALSE(plan.problem);
  EXPECT_EQ(plan.satellite, "AO16");
  // An empty name is no problem here, as it leaves the choice to the configuration.
  EXPECT_FALSE(checkNamedSatellite(ini, ""));
  EXPECT_TRUE(checkNamedSatellite(ini, "XX"));
}

TEST(InstanceLock, OnePerConfigurationAndFreedWithItsHolder) {
  ScratchDir dir;
  const auto run = dir.root() / "run";
  std::filesystem::create_directories(run);
  long pid = -1;
  {
    // The inner block ends the holder's life before the last part asks for the same key again.
    InstanceLock first;
    ASSERT_EQ(first.take(run, "aaaa", pid), InstanceLock::Result::Taken);
    InstanceLock again, other;
    // Two lock objects in one process must exclude each other too, so a lock that belongs to the
    // process as a whole, such as a POSIX record lock, would not do.
    EXPECT_EQ(again.take(run, "aaaa", pid), InstanceLock::Result::HeldByOther);
    EXPECT_EQ(pid, static_cast<long>(::getpid())) << "the holder is named";
    EXPECT_EQ(other.take(run, "bbbb", pid), InstanceLock::Result::Taken) << "another configuration runs beside it";
  }
  InstanceLock later;
  EXPECT_EQ(later.take(run, "aaaa", pid), InstanceLock::Result::Taken) << "the lock went with its holder";
  InstanceLock none;
  // A missing folder is neither created nor reported as a lock held by somebody else.
  EXPECT_EQ(none.take(dir.root() / "no-such-folder", "aaaa", pid), InstanceLock::Result::Unavailable);
}

}  // namespace
}  // namespace corvan::engine::test
