// SPDX-License-Identifier: GPL-3.0-or-later
#include "postie_main.h"

#include <corvan/platform/program_info.h>

namespace {

// Starts the program: a request for help or the version is answered first, and otherwise the
// arguments go on to run, whose result becomes the exit status. The status codes listed in this
// text must be kept in step with what run returns.
const corvan::platform::ProgramHelp kHelp{"postie",
    "Usage: postie S~SATELLITE F~DOWNLOAD\n"
    "The mail processor: files finished downloads (*.DL) of the current folder as\n"
    "the messages the browser shows, and moves each filed download into POSTED/.\n"
    "The engine starts it in the satellite folder after a download.\n"
    "\n"
    "  S~SATELLITE  the satellite's name in CORVAN.INI\n"
    "  F~DOWNLOAD   a download's name, or a pattern such as *.DL\n"
    "\n"
    "Files: CORVAN.INI, the downloads, the satellite's message folders.\n"
    "\n"
    "Exit status: 0 all filed or kept; 1 a file could not be read or written, or\n"
    "no such satellite; 2 usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // An engaged result is already the exit status, so run is not reached.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::postie::run(argc, argv);
}
