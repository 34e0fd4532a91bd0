#include "core/message_actions.h"

#include <cstdio>
#include <system_error>

#include <corvan/platform/paths.h>

namespace corvan::browser {

namespace fs = std::filesystem;

namespace {

std::string hexUpper(std::uint32_t n) {
  char b[12];
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(n));
  return b;
}

std::string hexLower(std::uint32_t n) {
  char b[12];
  std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(n));
  return b;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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

// Removes a file, or a link without its target; anything else stays.
void removeFile(const fs::path& p) {
  std::error_code ec;
  const auto st = fs::symlink_status(p, ec);
  if (ec) return;
  if (fs::is_regular_file(st) || fs::is_symlink(st)) fs::remove(p, ec);
}

}  // namespace

MessageFolders MessageFolders::from(const SatelliteConfig& s) {
  MessageFolders f;
  f.message = platform::fromStoredPath(s.messageDirectory);
  f.myMessage = platform::fromStoredPath(s.myMessageDirectory);
  f.bbs = platform::fromStoredPath(s.bbsDirectory);
  f.keps = platform::fromStoredPath(s.kepsDirectory);
  f.image = platform::fromStoredPath(s.imageDirectory);
  f.binary = platform::fromStoredPath(s.binaryDirectory);
  return f;
}

bool isForStation(const DirectoryEntry& entry, std::string_view callsign) {
  return entry.destination && containsText(*entry.destination, callsign);
}

bool isSafeLeafName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string bbsFileName(std::string_view fileName) {
  return std::string(fileName.substr(0, fileName.find('.'))) + ".IN";
}

std::optional<fs::path> messagePath(const DirectoryEntry& e, const MessageFolders& f, std::string_view callsign,
                                    bool processBbs) {
  const bool mine = isForStation(e, callsign);
  const std::string byNumber = hexUpper(e.fileNumber) + ".MSG";
  auto byName = [&](const fs::path& folder) -> std::optional<fs::path> {
    if (!isSafeLeafName(e.fileName)) return std::nullopt;
    return folder / e.fileName;
  };
  switch (e.fileType) {
    case 0: return (mine ? f.myMessage : f.message) / byNumber;
    case 1:
    case 2:
      if (mine) {
        if (processBbs) return std::nullopt;
        return f.myMessage / byNumber;
      } else {
        const std::string name = bbsFileName(e.fileName);
        if (!isSafeLeafName(name)) return std::nullopt;
        return f.bbs / name;
      }
    case 6:
    case 7:
    case 12:
    case 13: return byName(mine ? f.myMessage : f.binary);
    case 8:
    case 9: return (mine ? f.myMessage : f.keps) / byNumber;
    case 14:
    case 15:
    case 16: return byName(mine ? f.myMessage : f.image);
    default: return std::nullopt;
  }
}

std::optional<fs::path> existingFile(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  auto found = platform::findNoCase(folder, path.filename().string());
  if (!found) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*found, ec)) return std::nullopt;
  // Keep the caller's folder spelling, with the name as it is on disk.
  return path.has_parent_path() ? path.parent_path() / found->filename() : found->filename();
}

std::string commandValue(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      c = ' ';
    else if (c == '~')
      c = '-';
  }
  return out;
}

bool fitsCommandLine(std::string_view value) { return commandValue(value) == value; }

std::string newMessageCommand(std::string_view satellite) { return "QUILL.EXE S~" + std::string(satellite); }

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
  if (!before.empty() && !isBlank(before.back()) && !head.empty()) {
    glued = head.back();
    head.pop_back();
  }
  if (head.empty()) return std::nullopt;  // no program stands before the path
  std::size_t tailStart = 0;
  while (tailStart < after.size() && !isBlank(after[tailStart])) ++tailStart;
  glued += std::string(pathStem) + std::string(after.substr(0, tailStart));

  c.program = head.front();
  c.args.assign(head.begin() + 1, head.end());
  c.pathArg = c.args.size();
  c.args.push_back(glued);
  for (auto& w : words(after.substr(tailStart))) c.args.push_back(std::move(w));
  return c;
}

std::string fileExtension(std::string_view fileName) {
  const std::size_t dot = fileName.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
}

ViewStart viewStart(const DirectoryEntry& e, const MessageFolders& folders, const BrowserConfig& config,
                    std::string_view satellite, const platform::Profile& winIni) {
  ViewStart v;
  const auto path = messagePath(e, folders, config.callsign, config.processBbs);
  if (!path) return v;
  const auto file = existingFile(*path);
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
      const std::string assoc = winIni.getString("Extensions", ext, "", 64);
      const std::string name = file->filename().string();
      const std::string stem = (file->parent_path() / name.substr(0, name.find('.'))).string();
      auto cmd = associationCommand(assoc, stem);
      if (!cmd) return v;
      // The rule spells the extension as the association does; where the
      // file on disk is spelt otherwise, the program gets the file that is
      // there, as a case-blind file system would give it.
      std::string& arg = cmd->args[cmd->pathArg];
      std::error_code ec;
      if (!fs::exists(arg, ec))
        if (const auto real = existingFile(arg)) arg = real->string();
      v.kind = ViewStart::Kind::Associated;
      v.associated = std::move(*cmd);
      return v;
    }
    default: return v;
  }
}

std::string replyStart(const DirectoryEntry& e, const MessageFolders& folders, const BrowserConfig& config,
                       std::string_view satellite) {
  std::optional<std::string> withFile;
  if (e.fileType == 0) {
    if (const auto path = messagePath(e, folders, config.callsign, config.processBbs))
      if (const auto file = existingFile(*path); file && fitsCommandLine(file->string())) withFile = file->string();
  }
  return replyCommand(e, satellite, withFile);
}

void deleteMessageFiles(const DirectoryEntry& e, const fs::path& satelliteFolder,
                        const std::optional<fs::path>& path) {
  for (const char* ext : {".ACT", ".HOL"}) {
    const std::string name = hexLower(e.fileNumber) + ext;
    if (const auto found = platform::findNoCase(satelliteFolder, name)) removeFile(*found);
  }
  if (path)
    if (const auto file = existingFile(*path)) removeFile(*file);
}

}  // namespace corvan::browser
