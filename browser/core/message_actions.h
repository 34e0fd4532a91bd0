// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <corvan/shared/message_path.h>

#include "core/config.h"
#include "core/directory_list.h"

namespace corvan::browser {

// Where an entry's file lies, as the mail processor files it.
using shared::bbsFileName;
using shared::existingFile;
using shared::isForStation;
using shared::MessageFolders;
using shared::messagePath;
using shared::MessagePlace;
using shared::messagePlace;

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
  enum class Kind { Nothing, Display, Associated, Desktop } kind = Kind::Nothing;
  std::string commandLine;       // Display: the display program's command line
  AssociatedCommand associated;  // Associated
  std::filesystem::path file;    // Desktop: the file for the desktop's opener
};

// Extensions the desktop's opener would run rather than show (programs,
// scripts, launchers, packages): a file from the air with one of them is
// never handed to it.
bool runsOnTheDesktop(std::string_view extension);

// View (command 107): the display program for text types 0, 1, 2, 8, 9; the
// program associated with the extension for types 6, 7, 12..16, never for
// "EXE" and "COM"; without an association the desktop's opener, unless the
// extension is one it would run; nothing without an existing file.
ViewStart viewStart(const DirectoryEntry& entry, const MessageFolders& folders, const BrowserConfig& config,
                    std::string_view satellite, const platform::Profile& winIni);

// Reply (command 109): with the message path for type 0 when the file is
// there, else without one.
std::string replyStart(const DirectoryEntry& entry, const MessageFolders& folders, const BrowserConfig& config,
                       std::string_view satellite);

// Delete, the file part: "%lx.ACT" and "%lx.HOL" in the satellite folder and
// the entry's own file at its message path (see shared::isEntrysFile); absent
// files are passed over. Only regular files are removed, never a link, a
// folder or a file that another entry filed under the same name.
void deleteMessageFiles(const DirectoryEntry& entry, const std::filesystem::path& satelliteFolder,
                        const std::optional<MessagePlace>& place);

}  // namespace corvan::browser
