#include "helmsman_app.h"

#include <corvan/helmsman/command_line.h>
#include <corvan/helmsman/passes_run.h>
#include <corvan/platform/profile.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace corvan::helmsman {

int helmsmanMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto command = parseCommandLine(args, &error);
  if (!command) {
    std::fprintf(stderr, "helmsman: %s\n", error.c_str());
    return 2;
  }
  const HelmsmanSettings settings = readSettings(platform::corvanIni());
  if (command->mode == RunMode::Passes)
    return runPasses(*command, settings, static_cast<double>(std::time(nullptr)), stdout, stderr);
  std::fprintf(stderr, "helmsman: only --passes so far\n");
  return 2;
}

}  // namespace corvan::helmsman
