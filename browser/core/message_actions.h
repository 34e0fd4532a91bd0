// What the browser does with a received file: where it lies (the message
// path), the command lines that start the display program and the composer,
// the program associated with the file's extension, and deleting its files.
//
// Every name and text in here may have come from the air: a file name never
// leaves its folder, and no text can add an argument or a key to a command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>

#include "core/config.h"
#include "core/directory_list.h"

namespace corvan::browser {

// The folders a message path is made from, as they are used (stored paths
// already turned into local ones).
struct MessageFolders {
  std::filesystem::path message, myMessage, bbs, keps, image, binary;
  static MessageFolders from(const SatelliteConfig& satellite);
};

// An entry is for this station when it has a destination holding the
// callsign.
bool isForStation(const DirectoryEntry& entry, std::string_view callsign);

// A file name that names a file inside its folder and nothing else: not
// empty, not "." or "..", no slash or backslash, no control character.
bool isSafeLeafName(std::string_view name);

// The name with its extension (from the first ".") replaced by ".IN"; ".IN"
// is appended to a name without one.
std::string bbsFileName(std::string_view fileName);

// Where the received file of the entry lies; nullopt for types that have none,
// for BBS messages for this station when Postie keeps them (processBbs), and
// for a file name that would leave its folder.
std::optional<std::filesystem::path> messagePath(const DirectoryEntry& entry, const MessageFolders& folders,
                                                 std::string_view callsign, bool processBbs);

// The file at path, found without regard to the case of its name; nullopt
// when no such file is there.
std::optional<std::filesystem::path> existingFile(const std::filesystem::path& path);

// A text from the air made safe for a line-feed command line: control
// characters become blanks and "~" becomes "-", so that it can hold neither a
// separator nor a key of its own.
std::string commandValue(std::string_view text);

// Whether a value the program itself made (a path, a satellite name) can be
// carried by a line-feed command line unchanged.
bool fitsCommandLine(std::string_view value);

// "QUILL.EXE S~%s".
std::string newMessageCommand(std::string_view satellite);
// "QUILL.EXE D~%s\nS~%s\nT~%s\nF~%s", without the F~ part when there is no path.
std::string replyCommand(const DirectoryEntry& entry, std::string_view satellite,
                         const std::optional<std::string>& path);
// "LECTERN.EXE F~%s\nS~%s\nN~%lu\nD~%s\nA~%s\nT~%s\nK~%s\n".
std::string viewCommand(const DirectoryEntry& entry, std::string_view satellite, std::string_view path);

// The program an association starts, its arguments one by one, and the
// command line as the association rule spells it.
struct AssociatedCommand {
  std::string commandLine;        // association up to "^", the path stem, the rest
  std::string program;            // the first word
  std::vector<std::string> args;  // the other words; the path stays one argument
  std::size_t pathArg = 0;        // the index in args of the argument holding the path
};

// The association text (WIN.INI [Extensions], 64 characters at most) applied
// to a path without its extension: "notepad.exe ^.txt" and C:\MSG\0A1B give
// "notepad.exe C:\MSG\0A1B.txt", program "notepad.exe", one argument
// "C:\MSG\0A1B.txt". nullopt without a "^", or when no program word stands
// before the path (the downloaded file itself is never the program).
std::optional<AssociatedCommand> associationCommand(std::string_view association, std::string_view pathStem);

// The extension of a file name: the text after its first "."; empty without.
std::string fileExtension(std::string_view fileName);

// What viewing an entry starts.
struct ViewStart {
  enum class Kind { Nothing, Display, Associated } kind = Kind::Nothing;
  std::string commandLine;       // Display: the display program's command line
  AssociatedCommand associated;  // Associated
};

// View (command 107): the display program for text types 0, 1, 2, 8, 9; the
// program associated with the extension for types 6, 7, 12..16, never for
// "EXE" and "COM"; nothing without an existing file or an association.
ViewStart viewStart(const DirectoryEntry& entry, const MessageFolders& folders, const BrowserConfig& config,
                    std::string_view satellite, const platform::Profile& winIni);

// Reply (command 109): with the message path for type 0 when the file is
// there, else without one.
std::string replyStart(const DirectoryEntry& entry, const MessageFolders& folders, const BrowserConfig& config,
                       std::string_view satellite);

// Delete, the file part: "%lx.ACT" and "%lx.HOL" in the satellite folder and
// the file at the message path; absent files are passed over. Only regular
// files (or links, never their targets) are removed.
void deleteMessageFiles(const DirectoryEntry& entry, const std::filesystem::path& satelliteFolder,
                        const std::optional<std::filesystem::path>& path);

}  // namespace corvan::browser
