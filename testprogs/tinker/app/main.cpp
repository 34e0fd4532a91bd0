// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/tinker/tinker_dialog.h>

#include <corvan/platform/program_info.h>

namespace {

// Start-up of the tinker command: main answers a help or version request from this text and
// otherwise runs tinkerMain, which itself looks for --setup.
const corvan::platform::ProgramHelp kHelp{"tinker",
    "Usage: tinker [--setup]\n"
    "The driver test program for commands: drives the rotor and the radio through\n"
    "libskybus.so and the configured driver, and opens the drivers' set-up dialogs.\n"
    "\n"
    "  --setup     open the drivers' set-up dialogs at once\n"
    "\n"
    "Files: skybus.ini ([Drivers] Rotor=, Radio=), kestrel.ini, the drivers in the\n"
    "suite's library folder.\n"
    "\n"
    "Exit status: 0 after the window closes.\n"};

}  // namespace

int main(int argc, char** argv) {
  // An empty value means there was nothing to answer, and the arguments go on to tinkerMain.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::tinker::tinkerMain(argc, argv);
}
