// SPDX-License-Identifier: GPL-3.0-or-later
// Postie: the least mail processor the suite needs. It takes the finished
// downloads the engine names ("S~<satellite> F~<file or *.DL>") and files each
// received message where the browser looks for it (see the browser's message
// path), header removed. Downloads it filed move to the POSTED folder beside
// them, so a later "*.DL" run does not file them again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/platform/profile.h>

namespace corvan::postie {

struct Arguments {
  std::string satellite;  // S~
  std::string files;      // F~: a file name or a pattern with * and ?
};

// The command line as one text (the arguments joined by blanks), split at
// blanks; nullopt without an F~ value.
std::optional<Arguments> parseArguments(std::string_view commandLine);

// Whether a file name matches a DOS pattern ("*.DL" takes "1A2.DL", not
// "1A2.DL1"), without regard to case.
bool matchesPattern(std::string_view name, std::string_view pattern);

// The downloads a file argument names, in name order: the one file, or every
// regular file of its folder (relative names: the given folder) that matches.
std::vector<std::filesystem::path> downloadsNamed(const std::filesystem::path& folder, std::string_view files);

enum class Outcome {
  Filed,         // the message file was written
  AlreadyThere,  // the same message was filed before
  NotAHeader,    // no complete PACSAT File Header at the start
  NoPlace,       // the browser keeps no file for this type
  WriteFailed,   // the folder or the file could not be written
};

struct Filed {
  Outcome outcome = Outcome::NotAHeader;
  std::uint32_t fileNumber = 0;
  std::filesystem::path messageFile;  // for Filed and AlreadyThere
  std::string reason;                 // why messageFile is not named as the header says; empty when it is
  bool messageByNumber = false;       // named "%lX.MSG": the browser marks it MSG
};

// Files one download's bytes for the satellite (1-based section number);
// relative message folders are taken from the satellite folder.
Filed fileDownload(std::span<const std::uint8_t> download, const platform::Profile& ini, int satelliteNumber,
                   const std::filesystem::path& satelliteFolder);

// The 1-based number of the satellite section whose Name equals name
// (without regard to case); nullopt when none does.
std::optional<int> satelliteNumber(const platform::Profile& ini, std::string_view name);

}  // namespace corvan::postie
