// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the message editor. [Quill] "Editor" is used as it stands through
// the suite's program start ([Programs] of CORVAN.INI may map NOTEPAD to any
// command). NOTEPAD itself, the default, is not a Linux program: without a
// mapping the operator's own editor is used, $VISUAL, then $EDITOR, then the
// system's sensible-editor, then the first desktop editor installed. Terminal
// editors get a terminal window (x-terminal-emulator, else xterm), since the
// composer has none. The composer waits for the editor's end, so each
// command is one that stays running until the file is closed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/platform/launch.h>

namespace corvan::composer {

struct EditorChoice {
  std::filesystem::path program;
  std::vector<std::string> args;  // fixed words before the file
};

// The desktop editors tried last, in order, with the words that keep each
// running until its window closes.
const std::vector<EditorChoice>& notepadStandIns();

// True when the program part of the editor setting names NOTEPAD (without
// case, ".EXE" dropped).
bool namesNotepad(const std::string& editorSetting);

// Whether a program (by its file name) is a terminal editor: anything that is
// not one of the known desktop editors.
bool isTerminalEditor(const std::filesystem::path& program);

// A program file found by name (findProgram), and an environment variable.
using ProgramLookup = std::function<std::optional<std::filesystem::path>(std::string_view name)>;
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The commands tried in place of NOTEPAD for the file, in order, every
// program found; the first one that starts is the editor.
std::vector<EditorChoice> editorCommandsFor(const std::filesystem::path& file, const ProgramLookup& find,
                                            const EnvironmentLookup& environment);

// Starts "%s %s" of the editor setting and the file, as above.
platform::LaunchResult startEditor(const std::string& editorSetting, const std::filesystem::path& file);

// The message shown when no editor could be started.
std::string editorFailureText(const std::string& editorSetting);

}  // namespace corvan::composer
