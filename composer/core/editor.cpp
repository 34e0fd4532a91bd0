// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editor.h"

#include <cctype>
#include <cstdlib>

namespace corvan::composer {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) out.push_back(std::move(w));
      // A moved-from string has no specified value, so it is emptied before the next word.
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Desktop editors: run directly. The words after the name keep the ones that
// would hand the file to an instance already open waiting for their window.
struct DesktopEditor {
  std::string_view name;
  std::vector<std::string> waitArgs;
};
const std::vector<DesktopEditor>& desktopEditors() {
  static const std::vector<DesktopEditor> kEditors = {
      {"gedit", {"--wait"}},  {"gnome-text-editor", {"--standalone"}},
      {"kate", {"--block"}},  {"kwrite", {}},
      {"mousepad", {"--disable-server"}},
      {"leafpad", {}},        {"xedit", {}},
      {"pluma", {}},          {"xed", {"--wait"}},
      {"featherpad", {"--standalone"}},
      {"geany", {"-i"}},      {"gvim", {"-f"}},
      {"code", {"--wait"}},   {"codium", {"--wait"}},
      {"subl", {"--wait"}},
  };
  return kEditors;
}

// Compares the file name alone, with its case: /usr/bin/gedit matches, while a name not in the
// list gives nullptr and counts as a terminal editor. The pointer stays valid because the list is
// static.
const DesktopEditor* desktopEditor(const fs::path& program) {
  const std::string name = program.filename().string();
  for (const auto& e : desktopEditors())
    if (name == e.name) return &e;
  return nullptr;
}

}  // namespace

const std::vector<EditorChoice>& notepadStandIns() {
  static const std::vector<EditorChoice> kChoices = {
      {"gedit", {"--wait"}},  {"kate", {"--block"}}, {"mousepad", {"--disable-server"}},
      {"leafpad", {}},        {"xedit", {}},
  };
  return kChoices;
}

bool namesNotepad(const std::string& editorSetting) {
  // Without a blank, find gives npos and substr takes the whole setting. "notepad.exe a.txt" is
  // cut at 11 and matches, but a name with a folder in front does not.
  std::string program = editorSetting.substr(0, editorSetting.find(' '));
  for (char& c : program) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return program == "NOTEPAD" || program == "NOTEPAD.EXE";
}

bool isTerminalEditor(const fs::path& program) { return desktopEditor(program) == nullptr; }

std::vector<EditorChoice> editorCommandsFor(const fs::path& file, const ProgramLookup& find,
                                            const EnvironmentLookup& environment) {
  std::vector<EditorChoice> out;
  std::optional<fs::path> terminal = find("x-terminal-emulator");
  // With neither terminal found, editors that need one are left out of the list.
  if (!terminal) terminal = find("xterm");

  // An editor command of words (program first): direct for a desktop editor,
  // in a terminal window for any other.
  auto add = [&](std::vector<std::string> command) {
    if (command.empty()) return;
    const auto exe = find(command.front());
    if (!exe) return;
    std::vector<std::string> rest(command.begin() + 1, command.end());
    if (const DesktopEditor* d = desktopEditor(*exe)) {
      // Arguments from the user replace the waiting ones: "gedit" runs as gedit --wait file,
      // "gedit -s" as gedit -s file.
      if (rest.empty()) rest = d->waitArgs;
      rest.push_back(file.string());
      out.push_back({*exe, std::move(rest)});
    } else if (terminal) {
      // The terminal runs what follows -e, so the editor comes right after it, then its own
      // arguments, then the file.
      std::vector<std::string> args = {"-e", exe->string()};
      args.insert(args.end(), rest.begin(), rest.end());
      args.push_back(file.string());
      out.push_back({*terminal, std::move(args)});
    }
  };
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    if (const auto value = environment(variable)) add(words(*value));
  }
  add({"sensible-editor"});
  for (const EditorChoice& c : notepadStandIns()) {
    // An editor already named in VISUAL or EDITOR can appear again here; startEditor reaches the
    // repeat only when the earlier command did not start.
    const auto exe = find(c.program.string());
    if (!exe) continue;
    std::vector<std::string> args = c.args;
    args.push_back(file.string());
    out.push_back({*exe, std::move(args)});
  }
  return out;
}

platform::LaunchResult startEditor(const std::string& editorSetting, const fs::path& file) {
  // The editor may run in a folder of its own (a terminal's home): the file
  // goes to it by its full name.
  std::error_code ec;
  const fs::path full = fs::absolute(file, ec);
  // On failure full is empty, so the name is used as it was given.
  const fs::path& target = ec ? file : full;
  if (namesNotepad(editorSetting) && !platform::findProgram("NOTEPAD")) {
    const auto commands = editorCommandsFor(
        target, [](std::string_view name) { return platform::findProgram(name); },
        [](const char* name) -> std::optional<std::string> {
          const char* v = std::getenv(name);
          // A variable set to nothing counts as unset.
          if (!v || !*v) return std::nullopt;
          return std::string(v);
        });
    for (const EditorChoice& c : commands) {
      const auto r = platform::startProgram(c.program, c.args, platform::ShowState::Normal);
      if (r.started()) return r;
    }
    // Reached when the list was empty or none of its commands started.
    return platform::LaunchResult{2, -1};
  }
  return platform::winExec(editorSetting + " " + target.string(), platform::ShowState::Normal);
}

std::string editorFailureText(const std::string& editorSetting) {
  return "Unable to start the editor \"" + editorSetting +
         "\".\nSet Editor in the [Quill] section of CORVAN.INI to an editor that is installed.";
}

}  // namespace corvan::composer
