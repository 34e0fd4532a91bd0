// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/program_info.h>

#include <cstdio>
#include <cstring>

namespace corvan::platform {

namespace {

// Answers --help and --version on standard output: the first of the two on the command line
// decides, and the caller gets an exit code, or nullopt when neither is there and the program
// should run.
constexpr char kCommonOptions[] =
    "\n"
    "Every program of the suite also takes:\n"
    "  --help      this text\n"
    "  --version   the version and the licence\n";

constexpr char kFolders[] =
    "Environment:\n"
    "  CORVAN_HOME     the folder of CORVAN.INI (else $XDG_CONFIG_HOME/corvan, else ~/.config/corvan)\n"
    "  CORVAN_RUNTIME  the folder of the program bus (else $XDG_RUNTIME_DIR/corvan, else /tmp/corvan-<uid>)\n";

}  // namespace

const char* suiteVersion() { return CORVAN_VERSION; }

std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramHelp& help) {
  for (int i = 1; i < argc && argv[i]; ++i) {
    const char* a = argv[i];
    // What follows "--" is an operand, so a "--help" there is left to the program.
    if (std::strcmp(a, "--") == 0) break;
    int ok = 0;
    if (std::strcmp(a, "--help") == 0) {
      ok = std::fputs(help.text, stdout);
      if (ok >= 0) ok = std::fputs(kCommonOptions, stdout);
      if (ok >= 0 && help.suiteFolders) ok = std::fputs(kFolders, stdout);
    } else if (std::strcmp(a, "--version") == 0) {
      ok = std::printf("%s (Corvan) %s\nLicence GPL-3.0-or-later: <https://www.gnu.org/licenses/gpl-3.0.html>\n",
                       help.name, suiteVersion());
    } else {
      continue;
    }
    // Output is buffered, so a write error such as a full disk may show only at the flush; it
    // makes the exit code 1.
    return ok >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace corvan::platform
