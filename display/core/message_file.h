// SPDX-License-Identifier: GPL-3.0-or-later
// The message file: loading it for the window, saving it to another file,
// deleting it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/message_text.h>

namespace corvan::display {

// The message path of the command line as a file of this system: stored
// paths ("C:\MSG\1A2B.MSG") are read as the suite reads them (backslashes as
// slashes, drive letters from [Drives]).
std::filesystem::path messageFilePath(std::string_view argument);

enum class LoadStatus {
  Loaded,
  NotFound,  // cannot be opened for reading, or not a plain file
  TooLarge,  // above 64000 bytes
  ShortRead  // fewer bytes than the file's length came in
};

struct LoadedMessage {
  LoadStatus status = LoadStatus::NotFound;
  std::vector<std::uint8_t> bytes;
};

// Reads the whole message. Only a plain file is read: a folder, a FIFO or a
// device counts as not found (a FIFO would hang the start, a device never ends).
LoadedMessage loadMessage(const std::filesystem::path& file);

// The text of the message for the screen and the printer (as the web view
// shows it too).
using shared::decodeMessageText;

// "Save as" target: the name typed in the dialog cut at its first '*'.
std::string cutAtStar(std::string_view chosen);

enum class SaveStatus { Saved, NoInput, NoOutput };

// Appends the message to the output file (made when missing, mode 0644): with header, the
// line "\n--------------------[SAT:NUMBER]--------------------\n" first (number in
// upper-case hexadecimal), then the message, then one line feed. The message is
// read whole before the output is opened, so saving a message onto itself
// appends one copy instead of reading its own output for ever. The message
// is a stranger's text: it is never written through a link, into a program
// (a file with a run bit) or into a file of the station's own names or kinds
// (CORVAN.INI, TAVO.INF, an upload file ...); those count as NoOutput.
SaveStatus saveMessage(const std::filesystem::path& message, const std::filesystem::path& output,
                       bool header, std::string_view satellite, std::uint32_t fileNumber);

enum class DeleteStatus {
  Deleted,
  Missing,  // nothing was there (already deleted)
  Refused,  // not a plain file, or the path climbs out of a folder with ".."
  Failed    // the system refused to remove it
};

// Deletes the message file of the file number (0: not known). A path with a
// ".." part after a name ("msg/../x"; a leading "../" is a relative folder
// and stays allowed), one naming a folder or a device, and a name the filing
// never gives that file (one of the station's own, such as TAVO.INF or
// N0CALL07.OUT, or another file's "%lX.MSG") are refused: the path comes from
// the command line and, through the browser, from a satellite's header. A
// symbolic link is removed itself, never the file it points to.
DeleteStatus deleteMessage(const std::filesystem::path& file, std::uint32_t fileNumber);

// The name the Save As dialog offers: the message's own name with ".TXT"
// ("1A2B.MSG" -> "1A2B.TXT"), through the rule for names from the air.
std::string saveAsName(std::string_view messagePath, std::uint32_t fileNumber);

}  // namespace corvan::display
