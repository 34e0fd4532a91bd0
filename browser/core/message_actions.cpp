// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_actions.h"

#include <cstdio>
#include <system_error>

#include <corvan/platform/paths.h>

namespace corvan::browser {

namespace fs = std::filesystem;

namespace {

// Turns a directory entry into something that can be started, and deletes the files belonging to
// an entry. Viewing and replying first ask messagePlace and findMessageFile for the file, then
// build a command line of key~value parts separated by line feeds, an argument list for an
// associated program, or a path for the desktop. Entry texts go through commandValue before they
// are joined, while paths are tested with fitsCommandLine and left out if they would have to
// change.
std::string hexLower(std::uint32_t n) {
  char b[12];
  std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(n));
  return b;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Runs of blanks give no empty words. Quotes have no meaning here, so a quoted text with a blank
// in it becomes two words.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// Removes a regular file; a link, a folder or anything else stays.
void removeFile(const fs::path& p) {
  std::error_code ec;
  // symlink_status looks at the link itself, not its target, so a link is not taken for a regular
  // file. With the error code, a failed removal passes silently instead of throwing.
  if (fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
}

}  // namespace

std::string commandValue(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    // Without the cast, bytes from 0x80 up could be negative and would be blanked as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      c = ' ';
    else if (c == '~')
      c = '-';
  }
  return out;
}

// A path such as "/msg/A~1.TXT" fails, since commandValue would change its "~".
bool fitsCommandLine(std::string_view value) { return commandValue(value) == value; }

std::string newMessageCommand(std::string_view satellite) { return "QUILL.EXE S~" + std::string(satellite); }

// The path is inserted as it comes, so the caller has to test it with fitsCommandLine first.
std::string replyCommand(const DirectoryEntry& e, std::string_view satellite, const std::optional<std::string>& path) {
  std::string line = "QUILL.EXE D~" + commandValue(e.source.value_or("")) + "\nS~" + std::string(satellite) +
                     "\nT~" + commandValue(e.title.value_or(""));
  if (path) line += "\nF~" + *path;
  return line;
}

std::string viewCommand(const DirectoryEntry& e, std::string_view satellite, std::string_view path) {
  return "LECTERN.EXE F~" + std::string(path) + "\nS~" + std::string(satellite) + "\nN~" +
         std::to_string(e.fileNumber) + "\nD~" + commandValue(e.destination.value_or("")) + "\nA~" +
         commandValue(e.source.value_or("")) + "\nT~" + commandValue(e.title.value_or("")) + "\nK~" +
         commandValue(e.keywords.value_or("")) + "\n";
}

std::optional<AssociatedCommand> associationCommand(std::string_view association, std::string_view pathStem) {
  association = association.substr(0, 64);
  // The first "^" is the place for the path; a later one stays as plain text.
  const std::size_t caret = association.find('^');
  if (caret == std::string_view::npos) return std::nullopt;
  const std::string_view before = association.substr(0, caret);
  const std::string_view after = association.substr(caret + 1);

  AssociatedCommand c;
  c.commandLine = std::string(before) + std::string(pathStem) + std::string(after);

  // Words before the "^"; the last one is glued to the path unless a blank
  // separates them.
  std::vector<std::string> head = words(before);
  std::string glued;
  // For "viewer.exe /f:^.txt /p", "/f:" leaves the head and becomes the start of the path
  // argument, giving the arguments "/f:<stem>.txt" and "/p".
  if (!before.empty() && !isBlank(before.back()) && !head.empty()) {
    glued = head.back();
    head.pop_back();
  }
  if (head.empty()) return std::nullopt;  // no program stands before the path
  std::size_t tailStart = 0;
  while (tailStart < after.size() && !isBlank(after[tailStart])) ++tailStart;
  // The stem is never split into words, so blanks in a folder name stay inside this one argument.
  glued += std::string(pathStem) + std::string(after.substr(0, tailStart));

  c.program = head.front();
  c.args.assign(head.begin() + 1, head.end());
  // Taken before the push, the size is the index the path argument is about to get.
  c.pathArg = c.args.size();
  c.args.push_back(glued);
  for (auto& w : words(after.substr(tailStart))) c.args.push_back(std::move(w));
  return c;
}

// "A.TAR.GZ" gives "TAR.GZ", while "NOTE." gives an empty text just as a name without a dot does.
std::string fileExtension(std::string_view fileName) {
  const std::size_t dot = fileName.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
}

bool runsOnTheDesktop(std::string_view extension) {
  static constexpr std::string_view kRunnable[] = {
      "EXE", "COM", "BAT", "CMD", "PIF", "SCR", "MSI", "LNK", "DESKTOP", "SH", "BASH", "CSH", "KSH", "ZSH",
      "RUN", "BIN", "APPIMAGE", "JAR", "PY", "PL", "RB", "JS", "VBS", "PS1", "DEB", "RPM", "FLATPAKREF"};
  const std::string upper = upperCase(std::string(extension));
  // After the first "." the name may hold more: "A.TAR.SH" ends in SH.
  const std::string last = upper.substr(upper.rfind('.') == std::string::npos ? 0 : upper.rfind('.') + 1);
  for (std::string_view r : kRunnable)
    if (upper == r || last == r) return true;
  return false;
}

ViewStart viewStart(const DirectoryEntry& e, const MessageFolders& folders, const BrowserConfig& config,
                    std::string_view satellite, const platform::Profile& winIni) {
  // The kind starts as Nothing and changes only once everything needed is found, so each early
  // return means that nothing is started.
  ViewStart v;
  const auto place = messagePlace(e, folders, config.callsign, config.processBbs);
  if (!place) return v;
  const auto file = shared::findMessageFile(*place);
  if (!file) return v;
  switch (e.fileType) {
    case 0:
    case 1:
    case 2:
    case 8:
    case 9: {
      const std::string p = file->string();
      // A path the line-feed command line cannot carry is not sent at all.
      if (!fitsCommandLine(p)) return v;
      v.kind = ViewStart::Kind::Display;
      v.commandLine = viewCommand(e, satellite, p);
      return v;
    }
    case 6:
    case 7:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
      const std::string ext = fileExtension(e.fileName);
      if (ext.empty()) return v;
      const std::string upper = upperCase(ext);
      if (upper == "EXE" || upper == "COM") return v;
      // A missing association reads as empty text, which associationCommand rejects for want of a
      // "^", leading to the desktop branch below.
      const std::string assoc = winIni.getString("Extensions", ext, "", 64);
      const std::string name = file->filename().string();
      // Only the file name is cut at its first dot, so dots in folder names survive:
      // "/msg.d/0A1B.TXT" gives "/msg.d/0A1B".
      const std::string stem = (file->parent_path() / name.substr(0, name.find('.'))).string();
      auto cmd = associationCommand(assoc, stem);
      if (!cmd) {
        // No association of our own: the desktop's, for what only shows.
        if (runsOnTheDesktop(ext)) return v;
        v.kind = ViewStart::Kind::Desktop;
        v.file = *file;
        return v;
      }
      // The rule spells the extension as the association does; where the
      // file on disk is spelt otherwise, the program gets the file that is
      // there, as a case-blind file system would give it.
      std::string& arg = cmd->args[cmd->pathArg];
      std::error_code ec;
      // Only the argument is replaced; commandLine keeps the association's spelling. If no file is
      // found either way, the argument stays as the rule made it.
      if (!fs::exists(arg, ec))
        if (const auto real = existingFile(arg)) arg = real->string();
      v.kind = ViewStart::Kind::Associated;
      v.associated = std::move(*cmd);
      return v;
    }
    default: return v;
  }
}

// A missing place or file, or a path that does not fit, only drops the F~ part; the reply command
// is still returned.
std::string replyStart(const DirectoryEntry& e, const MessageFolders& folders, const BrowserConfig& config,
                       std::string_view satellite) {
  std::optional<std::string> withFile;
  if (e.fileType == 0) {
    if (const auto place = messagePlace(e, folders, config.callsign, config.processBbs))
      if (const auto file = shared::findMessageFile(*place); file && fitsCommandLine(file->string()))
        withFile = file->string();
  }
  return replyCommand(e, satellite, withFile);
}

void deleteMessageFiles(const DirectoryEntry& e, const fs::path& satelliteFolder,
                        const std::optional<MessagePlace>& place) {
  for (const char* ext : {".ACT", ".HOL"}) {
    // File number 0x1A2B gives "1a2b.ACT"; findNoCase then matches it however the name is spelt on
    // disk.
    const std::string name = hexLower(e.fileNumber) + ext;
    if (const auto found = platform::findNoCase(satelliteFolder, name)) removeFile(*found);
  }
  if (!place) return;
  // The loop does not stop at the first match: each candidate that exists and passes isEntrysFile
  // is removed.
  for (const fs::path& candidate : place->candidates())
    if (const auto file = existingFile(candidate); file && shared::isEntrysFile(*place, e.fileNumber, *file, satelliteFolder))
      removeFile(*file);
}

}  // namespace corvan::browser
