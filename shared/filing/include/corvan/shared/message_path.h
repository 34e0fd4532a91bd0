// SPDX-License-Identifier: GPL-3.0-or-later
// Where a received file of a directory entry lies: the message path. The
// mail processor files each message there and the browser, the display
// program and the composer look for it there; all of them take the place
// from here, so they always agree.
//
// A name from the entry's header goes through the rule for names from the
// air (air_name.h): a name that is not plain, or is one of the station's
// own, is replaced by one derived from the file number. When two files share
// a name, the first keeps it and the second gets the derived name; that is
// why the derived name is looked for first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/air_name.h>
#include <corvan/shared/directory_entry.h>
#include <corvan/shared/satellite_config.h>

namespace corvan::shared {

// The folder the mail processor moves the downloads it filed into, inside
// the satellite folder.
inline constexpr const char* kPostedFolder = "POSTED";

// The folders a message path is made from, as local paths; relative stored
// folders are taken from the satellite folder.
struct MessageFolders {
  std::filesystem::path message, myMessage, bbs, keps, image, binary;
  static MessageFolders from(const SatelliteConfig& satellite, const std::filesystem::path& satelliteFolder);
};

// An entry is for this station when it has a destination holding the
// callsign.
bool isForStation(const DirectoryEntry& entry, std::string_view callsign);

// The name with its extension (from the first ".") replaced by ".IN"; ".IN"
// is appended to a name without one.
std::string bbsFileName(std::string_view fileName);

// The place of an entry's received file.
struct MessagePlace {
  std::filesystem::path folder;
  std::string name;         // the name it is filed under
  std::string derived;      // the name derived from the file number (== name when byNumber)
  bool byNumber = false;    // "%lX.MSG": named by the file number alone
  AirNameVerdict verdict = AirNameVerdict::Plain;  // why name is not the header's name
  std::filesystem::path path() const { return folder / name; }
  // The names to look for, the derived one first.
  std::vector<std::filesystem::path> candidates() const;
};

// nullopt for types that have no file, and for BBS messages for this station
// when the mail processor keeps them (processBbs).
std::optional<MessagePlace> messagePlace(const DirectoryEntry& entry, const MessageFolders& folders,
                                         std::string_view callsign, bool processBbs);

// The path the entry's file is filed under (messagePlace's path()).
std::optional<std::filesystem::path> messagePath(const DirectoryEntry& entry, const MessageFolders& folders,
                                                 std::string_view callsign, bool processBbs);

// The file at path, found without regard to the case of its name, when it is
// a regular file; nullopt otherwise.
std::optional<std::filesystem::path> existingFile(const std::filesystem::path& path);

// The entry's file as it is on disk: the first candidate that exists.
std::optional<std::filesystem::path> findMessageFile(const MessagePlace& place);

// The body of a download (its header removed): from the header's body
// offset, else from the end of the header; nullopt without a header.
std::optional<std::span<const std::uint8_t>> downloadBody(std::span<const std::uint8_t> download);

// The entry's finished download, "%lX.DL" or "%lX.DL1" in the satellite
// folder or in its POSTED folder; nullopt when none is left.
std::optional<std::filesystem::path> findDownload(std::uint32_t fileNumber, const std::filesystem::path& satelliteFolder);

// Whether file is the entry's own filed message: named by its number, or
// under the header's name with the body of the entry's download. A file of
// the same name that another entry filed first is not this entry's.
bool isEntrysFile(const MessagePlace& place, std::uint32_t fileNumber, const std::filesystem::path& file,
                  const std::filesystem::path& satelliteFolder);

// Whether a file name is one the filing can give a file with this number
// (0: any number): "%lX.MSG", a BBS "<name>.IN", or a name from the air
// that passes the rule. Never true for a name of the station's own kinds.
bool isFiledName(std::string_view leaf, std::uint32_t fileNumber);

}  // namespace corvan::shared
