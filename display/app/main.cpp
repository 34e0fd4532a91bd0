// SPDX-License-Identifier: GPL-3.0-or-later
// Lectern, the message display program.
#include "app/lectern_app.h"

#include <corvan/platform/program_info.h>

namespace {

// Entry point that offers the arguments to answerHelpOrVersion together with this help text, and
// otherwise hands them unchanged to runLectern, whose result becomes the exit status.
const corvan::platform::ProgramHelp kHelp{"lectern",
    "Usage: lectern F~FILE [S~SATELLITE] [N~NUMBER] [D~TO] [A~FROM] [T~TITLE] [K~KEYWORDS]\n"
    "The message display: shows, prints and saves one message file, and starts a\n"
    "reply in the composer. The browser starts it with these key~value pairs.\n"
    "\n"
    "  F~FILE      the message file\n"
    "  S~, N~      its satellite and file number; D~, A~, T~, K~ the header fields shown\n"
    "\n"
    "Files: CORVAN.INI (font, printer), WIN.INI (printer), the message file.\n"
    "\n"
    "Exit status: 0 after the window closes; 1 when the message file cannot be read.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A value here means the request is already answered: it becomes the exit status and runLectern
  // is not called.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::display::runLectern(argc, argv);
}
