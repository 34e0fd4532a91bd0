// The message file: loading it for the window, saving it to another file,
// deleting it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The text of the message for the screen and the printer: UTF-8 when the
// bytes are valid UTF-8, else one character per byte (Latin-1), so that every
// byte of an old message shows.
std::u32string decodeMessageText(const std::vector<std::uint8_t>& bytes);

// "Save as" target: the name typed in the dialog cut at its first '*'.
std::string cutAtStar(std::string_view chosen);

enum class SaveStatus { Saved, NoInput, NoOutput };

// Appends the message to the output file (made when missing): with header, the
// line "\n--------------------[SAT:NUMBER]--------------------\n" first (number in
// upper-case hexadecimal), then the message, then one line feed. The message is
// read whole before the output is opened, so saving a message onto itself
// appends one copy instead of reading its own output for ever.
SaveStatus saveMessage(const std::filesystem::path& message, const std::filesystem::path& output,
                       bool header, std::string_view satellite, std::uint32_t fileNumber);

enum class DeleteStatus {
  Deleted,
  Missing,  // nothing was there (already deleted)
  Refused,  // not a plain file, or the path climbs out of a folder with ".."
  Failed    // the system refused to remove it
};

// Deletes the message file. A path with a ".." part after a name
// ("msg/../x"; a leading "../" is a relative folder and stays allowed), or one
// naming a folder or a device, is refused: the path comes from the command line and, through the
// browser, from a satellite's header. A symbolic link is removed itself, never
// the file it points to.
DeleteStatus deleteMessage(const std::filesystem::path& file);

}  // namespace corvan::display
