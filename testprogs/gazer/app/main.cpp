// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/gazer/gazer_dialog.h>

#include <corvan/platform/program_info.h>

namespace {

// Start-up of the gazer command: main answers a help or version request from this text and
// otherwise hands over to gazerMain.
const corvan::platform::ProgramHelp kHelp{"gazer",
    "Usage: gazer\n"
    "The driver test program for positions: shows the rotor's azimuth and elevation\n"
    "and the radio's frequencies through libskybus.so and the configured driver.\n"
    "\n"
    "Files: skybus.ini ([Drivers] Rotor=, Radio=), kestrel.ini, the drivers in the\n"
    "suite's library folder.\n"
    "\n"
    "Exit status: 0 after the window closes.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A set value is the exit status, returned before any window or driver is opened.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::gazer::gazerMain(argc, argv);
}
