// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/init_command.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include <corvan/platform/paths.h>

#include "config/first_run.h"
#include "core/exit_status.h"

namespace corvan::engine::app {

// Writes the first configuration and turns each way it can end into an exit status. An existing
// CORVAN.INI is refused unless force is set, missing answers are asked for on the terminal, and
// writeConfiguration comes last, so input that ends early leaves nothing written.
int runInit(InitAnswers answers, bool answered) {
  const auto configDir = platform::configDir();
  // Refuse before asking anything.
  if (platform::findNoCase(configDir, "CORVAN.INI") && !answers.force) {
    std::fprintf(stderr, "tavo: %s/CORVAN.INI exists already; --force replaces it\n", configDir.c_str());
    return kExitInitRefused;
  }
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  // With every answer given on the command line no terminal is needed, so a script can run this.
  if (!missingAnswers(answers).empty()) {
    if (!terminal) {
      std::fprintf(stderr, "tavo: --init without a terminal needs %s\n", missingAnswers(answers).c_str());
      return kExitInitFailed;
    }
    if (!answered) std::cout << "A first configuration for this station, in " << configDir.string() << ".\n";
    if (!askAnswers(std::cin, std::cout, answers)) {
      std::fprintf(stderr, "tavo: --init: the answers ended early\n");
      return kExitInitFailed;
    }
  }
  const InitResult r = writeConfiguration(configDir, answers);
  if (!r.ok) {
    std::fprintf(stderr, "tavo: %s\n", r.message.c_str());
    // The write can be refused as well, and that keeps its own status apart from a failure.
    return r.refused ? kExitInitRefused : kExitInitFailed;
  }
  std::printf("tavo: %s\n", r.message.c_str());
  for (const auto& s : answers.satellites) std::printf("  then: tavo --headless %s\n", s.name.c_str());
  return kExitOk;
}

}  // namespace corvan::engine::app
