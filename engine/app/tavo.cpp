// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/tavo.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

#include "app/headless.h"
#include "app/init_command.h"
#include "app/main_window.h"
#include "app/replay_command.h"
#include "app/runtime.h"
#include "core/command_line.h"
#include "core/exit_status.h"
#include "core/instance_lock.h"
#include "config/network_checks.h"
#include "core/start_checks.h"

namespace corvan::engine::app {

namespace {

// Turns the command line into one run of the engine and returns its exit status. runTavo takes the
// first mode that applies, so the order of its tests decides which option wins: --help beats
// --version, and set-up beats replay. A --config folder is put into CORVAN_HOME before set-up,
// replay or the profile read. Only the headless and window modes take the instance lock, each
// after its settings checks have passed.
int fail(int status, const std::string& line) {
  std::fprintf(stderr, "tavo: %s\n", line.c_str());
  return status;
}

// --config DIR (or DIR/CORVAN.INI): the configuration folder of this run and
// of every program it starts.
bool useConfiguration(const std::string& given) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = given;
  // A file stands for its folder: /a/b/CORVAN.INI gives /a/b. A bare CORVAN.INI has an empty
  // parent, which the next line turns into the current folder.
  if (!fs::is_directory(dir, ec) && fs::is_regular_file(dir, ec)) dir = dir.parent_path();
  if (dir.empty()) dir = ".";
  // Made absolute so that CORVAN_HOME still names the same folder after a change of working
  // directory.
  fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) full = fs::absolute(dir).lexically_normal();
  return ::setenv("CORVAN_HOME", full.c_str(), 1) == 0;
}

// One engine per configuration. The lock lives as long as the process.
int takeInstanceLock(InstanceLock& lock) {
  long pid = 0;
  const auto dir = platform::runtimeDir();
  switch (lock.take(dir, platform::configKey(), pid)) {
    case InstanceLock::Result::Taken:
      return kExitOk;
    case InstanceLock::Result::HeldByOther:
      return fail(kExitAlreadyRunning, "an engine with the configuration " + platform::configDir().string() +
                                           " runs already" + (pid > 0 ? " (process " + std::to_string(pid) + ")" : ""));
    case InstanceLock::Result::Unavailable:
      break;
  }
  return fail(kExitFailure, "no runtime folder: " + (dir.empty() ? std::string("set XDG_RUNTIME_DIR or CORVAN_RUNTIME")
                                                                 : dir.string() + " cannot be used"));
}

}  // namespace

int runTavo(int argc, char** argv) {
  const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) return fail(kExitUsage, cl.error + " (see tavo --help)");
  if (cl.help) {
    std::fputs(helpText(), stdout);
    return kExitOk;
  }
  if (cl.version) {
    // The suite's one form of the version line.
    std::printf("tavo (Corvan) %s\nLicence GPL-3.0-or-later: <https://www.gnu.org/licenses/gpl-3.0.html>\n", CORVAN_VERSION);
    return kExitOk;
  }
  if (!cl.config.empty() && !useConfiguration(cl.config)) return fail(kExitUsage, "bad --config " + cl.config);
  if (cl.init) return runInit(cl.answers, cl.answered);
  if (!cl.replayFile.empty()) return runReplay(cl.replayFile, cl.satellite, cl.liveSyncs);

  const platform::Profile ini = platform::corvanIni();
  // Declared at function level and ahead of app and window, so it outlasts runHeadless and
  // app.exec() and is destroyed after both Qt objects.
  InstanceLock lock;
  if (cl.headless) {
    const StartPlan plan = planHeadlessStart(ini, cl.satellite);
    if (plan.problem) return fail(plan.problem->status, plan.problem->line);
    if (int status = takeInstanceLock(lock); status != kExitOk) return status;
    return runHeadless(plan.satellite, static_cast<Verbosity>(cl.verbosity));
  }

  // The window: without a configuration it opens and offers the first set-up.
  if (auto problem = checkNamedSatellite(ini, cl.satellite)) return fail(problem->status, problem->line);
  if (auto problem = checkNetworkSettings(ini)) return fail(problem->status, problem->line);
  // Must exist before any widget is made. Settings problems were reported above, so they reach
  // stderr even where no display can be opened.
  QApplication app(argc, argv);
  if (int status = takeInstanceLock(lock); status != kExitOk) {
    handOverToRunningInstance();
    return status;
  }
  MainWindow window;
  window.start(cl.satellite);
  return app.exec();
}

}  // namespace corvan::engine::app
