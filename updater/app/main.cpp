// SPDX-License-Identifier: GPL-3.0-or-later
// Orrery, the keps updater: orrery "F~<keps file> K~A".
#include "orrery_app.h"

#include <corvan/platform/program_info.h>

namespace {

const corvan::platform::ProgramHelp kHelp{"orrery",
    "Usage: orrery \"F~KEPSFILE K~LAYOUT\"\n"
    "The keps updater: merges a file of Keplerian elements into the station's keps\n"
    "store. The engine starts it after downloading a keps bulletin.\n"
    "\n"
    "  F~KEPSFILE  the keps file\n"
    "  K~LAYOUT    A for the verbose layout (merged), N for two-line sets (left alone)\n"
    "\n"
    "Files: CORVAN.INI, the keps file, the keps store in the Corvan directory.\n"
    "\n"
    "Exit status: 0 done, or nothing to do without F~ and K~; 255 when another\n"
    "orrery is running.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  return corvan::updater::orreryMain(argc, argv);
}
