// SPDX-License-Identifier: GPL-3.0-or-later
// Quill, the message composer.
#include "app/quill_app.h"

#include <corvan/platform/program_info.h>

namespace {

// Answers a request for help or the version by itself, and otherwise hands the arguments to
// runQuill, whose result becomes the exit status.
const corvan::platform::ProgramHelp kHelp{"quill",
    "Usage: quill [S~SATELLITE] [D~TO] [T~TITLE] [F~ORIGINAL]\n"
    "The message composer: writes a message, packs attachments (PKZIP, LHA), and\n"
    "puts the upload file in the satellite folder for the engine to send.\n"
    "\n"
    "  S~SATELLITE  the satellite to preselect\n"
    "  D~TO         the addressee; T~TITLE the title (\"Re: \" added for a reply)\n"
    "  F~ORIGINAL   the message being answered (a reply)\n"
    "\n"
    "Files: CORVAN.INI, the satellite folder (*.OUT upload files), QUILL.TMP.\n"
    "\n"
    "Exit status: 0 after the window closes.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A value means the request was answered and holds the exit status. It is tested first so that
  // no application or window is created just to print text.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::composer::runQuill(argc, argv);
}
