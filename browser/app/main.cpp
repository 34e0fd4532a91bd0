// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet, the directory browser.
#include "app/cabinet_app.h"

#include <corvan/platform/program_info.h>

namespace {

// Starts the browser: main() first lets the command line be answered with this help text or the
// version, and otherwise hands over to runCabinet().
const corvan::platform::ProgramHelp kHelp{"cabinet",
    "Usage: cabinet [SATELLITE]\n"
    "The directory browser: the files a satellite has broadcast, as the engine heard\n"
    "them, with their headers; marks files for download, opens and files messages.\n"
    "\n"
    "  SATELLITE   the name of a satellite in CORVAN.INI (without it, chosen in the window)\n"
    "\n"
    "Files: CORVAN.INI, the satellite folder's directory store (TAVO*.PFH), hole\n"
    "lists (*.HOL, TAVO.DHL), the request table (TAVO.INF), CABINET.EQN.\n"
    "\n"
    "Exit status: 0 after the window closes, or when a running browser was brought\n"
    "forward instead.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Comes before runCabinet() creates the QApplication or looks for a running browser, so asking
  // for help opens no window and brings none forward.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::browser::runCabinet(argc, argv);
}
