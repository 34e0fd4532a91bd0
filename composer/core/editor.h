// Starting the message editor: [Quill] "Editor" through the suite's program
// start ([Programs] of CORVAN.INI may map NOTEPAD to any command); without a
// mapping NOTEPAD becomes the first desktop editor found that stays running
// until its window closes, because the composer waits for the editor's end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <corvan/platform/launch.h>

namespace corvan::composer {

struct EditorChoice {
  std::filesystem::path program;
  std::vector<std::string> args;  // fixed words before the file
};

// The stand-ins for NOTEPAD, in the order they are tried.
const std::vector<EditorChoice>& notepadStandIns();

// True when the program part of the editor setting names NOTEPAD (without
// case, ".EXE" dropped).
bool namesNotepad(const std::string& editorSetting);

// Starts "%s %s" of the editor setting and the file.
platform::LaunchResult startEditor(const std::string& editorSetting, const std::filesystem::path& file);

}  // namespace corvan::composer
