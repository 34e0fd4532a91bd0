#include "core/editor.h"

#include <cctype>
#include <cstdlib>

namespace corvan::composer {

namespace {

std::vector<std::string> words(const char* text) {
  std::vector<std::string> out;
  std::string w;
  for (const char* p = text; p && *p; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!w.empty()) out.push_back(std::move(w));
      w.clear();
    } else {
      w.push_back(*p);
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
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
  std::string program = editorSetting.substr(0, editorSetting.find(' '));
  for (char& c : program) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return program == "NOTEPAD" || program == "NOTEPAD.EXE";
}

platform::LaunchResult startEditor(const std::string& editorSetting, const std::filesystem::path& file) {
  if (namesNotepad(editorSetting) && !platform::findProgram("NOTEPAD")) {
    for (const EditorChoice& c : notepadStandIns()) {
      auto exe = platform::findProgram(c.program.string());
      if (!exe) continue;
      std::vector<std::string> args = c.args;
      args.push_back(file.string());
      return platform::startProgram(*exe, args, platform::ShowState::Normal);
    }
    // A terminal editor in a terminal window as the last resort.
    if (auto xterm = platform::findProgram("xterm")) {
      const char* env = std::getenv("VISUAL");
      if (!env || !*env) env = std::getenv("EDITOR");
      std::vector<std::string> editor = words(env);
      if (editor.empty()) editor = {platform::findProgram("nano") ? "nano" : "vi"};
      std::vector<std::string> args = {"-e"};
      args.insert(args.end(), editor.begin(), editor.end());
      args.push_back(file.string());
      return platform::startProgram(*xterm, args, platform::ShowState::Normal);
    }
  }
  return platform::winExec(editorSetting + " " + file.string(), platform::ShowState::Normal);
}

}  // namespace corvan::composer
