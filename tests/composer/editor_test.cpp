// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editor.h"

#include <map>

#include <gtest/gtest.h>

namespace corvan::composer {
namespace {

namespace fs = std::filesystem;

// A machine with the given programs installed (in /usr/bin) and environment.
struct Machine {
  // Bare program names; the lookup answers with /usr/bin/ and the name for these, and with nothing
  // for others.
  std::vector<std::string> installed;
  // A variable missing here counts as unset, not as empty.
  std::map<std::string, std::string> env;
  // Answers both of editorCommandsFor's lookups from the two fields, so the programs and variables
  // of the machine running the tests play no part. Each command is flattened to program and
  // arguments joined by blanks, in the order returned.
  std::vector<std::string> commands(const fs::path& file) const {
    std::vector<std::string> out;
    const auto found = editorCommandsFor(
        file,
        [this](std::string_view name) -> std::optional<fs::path> {
          for (const auto& p : installed)
            if (p == name) return fs::path("/usr/bin") / p;
          return std::nullopt;
        },
        [this](const char* name) -> std::optional<std::string> {
          const auto it = env.find(name);
          if (it == env.end()) return std::nullopt;
          return it->second;
        });
    for (const auto& c : found) {
      std::string line = c.program.string();
      for (const auto& a : c.args) line += " " + a;
      out.push_back(line);
    }
    return out;
  }
};

// The whole list is compared, so order and repeats count. With VISUAL=gedit, gedit comes first as
// the operator's choice and again at the end among the desktop editors; nothing removes the
// second. Terminal editors are wrapped in a terminal with -e and dropped when there is none, while
// desktop editors get an option that makes them wait, such as --wait or --block.
TEST(ComposerEditor, OperatorsEditorFirstTerminalEditorsInATerminalThenTheDesktopOnes) {
  const fs::path f = "/home/op/G4KLX01.MSG";
  const struct {
    const char* what;
    Machine machine;
    std::vector<std::string> expected;
  } cases[] = {
      {"a plain Debian desktop with nothing set",
       {{"x-terminal-emulator", "sensible-editor"}, {}},
       {"/usr/bin/x-terminal-emulator -e /usr/bin/sensible-editor " + f.string()}},
      {"$VISUAL a desktop editor, waited for",
       {{"gedit", "x-terminal-emulator", "sensible-editor"}, {{"VISUAL", "gedit"}}},
       {"/usr/bin/gedit --wait " + f.string(), "/usr/bin/x-terminal-emulator -e /usr/bin/sensible-editor " + f.string(),
        "/usr/bin/gedit --wait " + f.string()}},
      {"$VISUAL before $EDITOR, words kept",
       {{"vim", "nano", "x-terminal-emulator"}, {{"VISUAL", "vim -u NONE"}, {"EDITOR", "nano"}}},
       {"/usr/bin/x-terminal-emulator -e /usr/bin/vim -u NONE " + f.string(),
        "/usr/bin/x-terminal-emulator -e /usr/bin/nano " + f.string()}},
      {"xterm when there is no terminal alternative",
       {{"nano", "xterm"}, {{"EDITOR", "nano"}}},
       {"/usr/bin/xterm -e /usr/bin/nano " + f.string()}},
      {"no terminal: terminal editors are passed over",
       {{"nano", "sensible-editor", "mousepad"}, {{"EDITOR", "nano"}}},
       {"/usr/bin/mousepad --disable-server " + f.string()}},
      {"an editor that is not installed is passed over",
       {{"kate"}, {{"VISUAL", "emacs"}}},
       {"/usr/bin/kate --block " + f.string()}},
      {"nothing at all", {{}, {}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.machine.commands(f), c.expected) << c.what;
}

TEST(ComposerEditor, TheFailureNamesTheSettingToFix) {
  const std::string text = editorFailureText("NOTEPAD");
  // A position of 0 means the text begins with this sentence; the checks below accept their words
  // anywhere.
  EXPECT_EQ(text.rfind("Unable to start the editor", 0), 0u) << text;
  EXPECT_NE(text.find("Editor"), std::string::npos);
  EXPECT_NE(text.find("[Quill]"), std::string::npos);
  EXPECT_NE(text.find("CORVAN.INI"), std::string::npos);
  // The configured value must appear in quotes, so the operator can recognise it in the settings.
  EXPECT_NE(text.find("\"NOTEPAD\""), std::string::npos);
}

}  // namespace
}  // namespace corvan::composer
