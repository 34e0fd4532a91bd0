// SPDX-License-Identifier: GPL-3.0-or-later
// --help and --version, the same for every program of the suite, answered
// before a program opens a window, reads its settings or touches a file.
#pragma once

#include <optional>

namespace corvan::platform {

struct ProgramHelp {
  const char* name;  // the program's file name, "cabinet"
  // The --help text, starting with its "Usage: name ..." line: arguments,
  // options, the files the program reads, its exit statuses. The options
  // every program takes follow it, and, for a program that uses the suite's
  // folders, the environment that places them.
  const char* text;
  bool suiteFolders = true;
};

// The suite's version, "0.99".
const char* suiteVersion();

// When an argument (before any "--") is "--help" or "--version", prints the
// help text, or "<name> (Corvan) <version>" and the licence line, to standard
// output and returns 0 (1 when standard output cannot be written); nullopt
// otherwise, and the program goes on.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramHelp& help);

}  // namespace corvan::platform
