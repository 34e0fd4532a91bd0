// SPDX-License-Identifier: GPL-3.0-or-later
// WinExec in place: starting the suite's programs and the outside ones.
//
// "CABINET.EXE AO-16": the program part (up to the first blank) is matched
// without case with ".EXE"/".PIF"/".COM" dropped; [Programs] of CORVAN.INI may
// map the name to a command. Programs are found beside the running binary,
// in the suite's install folder (lib/corvan beside its bin folder), then in
// the absolute folders of PATH; never in the suite folder ([General] "Corvan
// Directory") or the current folder, where received files may land. The
// argument text (everything after the first blank) is passed as ONE
// argument, byte for byte, never through a shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::platform {

enum class ShowState { Normal, Minimized, MinNoActive, Show, Hidden };

struct LaunchResult {
  int code = 0;    // WinExec result: >= 32 started, < 32 an error (2 = file not found)
  int pid = -1;    // the started process, -1 when none
  bool started() const { return code >= 32; }
};

// Starts the command line in workingDir (the current folder when empty). The
// show state reaches the program as CORVAN_SHOW=normal|minimized|... in its
// environment, so a Qt program can start minimised.
LaunchResult winExec(std::string_view commandLine, ShowState show,
                     const std::filesystem::path& workingDir = {});

// Starts a program file with separate arguments (no lookup, no shell), with
// the show state and working folder as winExec gives them. Ended programs are
// reported by pollEndedPrograms like winExec's.
LaunchResult startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                          ShowState show, const std::filesystem::path& workingDir = {});

// Opens a file with the desktop's opener (xdg-open), the file as one
// argument; 2 when there is no opener.
LaunchResult openWithDesktop(const std::filesystem::path& file);

// Plays a WAV file through the first player found (pw-play, paplay, aplay)
// without waiting; false when the file or a player is missing.
bool playSound(const std::filesystem::path& wavFile);

// The full path that winExec would run for a program name, nullopt when none.
std::optional<std::filesystem::path> findProgram(std::string_view programName);

// Each program rebuilds its command line: its arguments joined by blanks.
std::string joinArguments(int argc, char** argv);

// The show state this program was started with (from CORVAN_SHOW).
ShowState startShowState();

// Reaps ended children started by winExec and reports each (pid, exit status)
// once; call it from a periodic timer or SIGCHLD notifier. Returns the count.
// The status is the exit code, or 128 + the signal number for a program that
// was killed. Only children started by winExec are touched, so QProcess and
// other child handling in the same program keep working.
int pollEndedPrograms(const std::function<void(int pid, int status)>& onEnded);

}  // namespace corvan::platform
