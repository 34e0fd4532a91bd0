// SPDX-License-Identifier: GPL-3.0-or-later
// Helmsman, the ground-station controller: helmsman [--headless] | --passes [SAT] [HOURS].
#include "helmsman_app.h"

#include <corvan/platform/program_info.h>

namespace {

// Decides how the program starts and ends. The arguments go first to the platform's help and
// version answer, which is given the usage text below; when that yields a status, the program ends
// with it and the controller is never entered. Otherwise helmsmanMain gets the unchanged
// arguments, and its result becomes the exit status.
const corvan::platform::ProgramHelp kHelp{"helmsman",
    "Usage: helmsman [--headless] [--from TIME] [--speed N]\n"
    "       helmsman --passes [SATELLITE] [HOURS] [--from TIME]\n"
    "The ground-station controller: predicts the passes of the station's satellites\n"
    "from the keps store, points the antenna rotor and retunes the radio for Doppler\n"
    "during a pass (through Skybus), and tells the engine which satellite comes.\n"
    "\n"
    "  --passes [SAT] [HOURS]  print the passes of the next HOURS (24) and end\n"
    "  --headless              track without a window until SIGTERM or SIGINT\n"
    "  --from TIME             start the clock at TIME (seconds since 1970, or\n"
    "                          YYYY-MM-DD HH:MM:SS in UTC) instead of now\n"
    "  --speed N               run the clock N times as fast (1 to 100)\n"
    "\n"
    "Files: CORVAN.INI ([Station] Latitude, Longitude, Height; [Helmsman]), the keps\n"
    "store CORVAN.KEP in the Corvan directory, skybus.ini for the rotor/radio driver.\n"
    "Log lines start with the time of Helmsman's clock (UTC; see --from, --speed).\n"
    "\n"
    "Exit status: 0 done; 1 no station position or no keps (--passes), or another\n"
    "helmsman runs (--headless); 2 arguments it does not understand.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Tested by whether a status is present, not by its value, so an answered request that yields 0
  // also ends here. It stands before helmsmanMain so that asking for help starts no tracking.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::helmsman::helmsmanMain(argc, argv);
}
