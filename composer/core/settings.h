// SPDX-License-Identifier: GPL-3.0-or-later
// What the composer reads from CORVAN.INI: its own [Quill] section, the
// station's callsign, the suite folder and the satellites.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <corvan/platform/profile.h>

namespace corvan::composer {

inline constexpr int kPkzip = 2;
inline constexpr int kLha = 3;

struct QuillSettings {
  std::string editor = "NOTEPAD";
  std::string signature;                 // file name in the Corvan directory, empty for none
  std::string greeting = "Hello";
  std::uint32_t compressionThreshold = 1000;
  int compressionType = kPkzip;
  int expiryDays = 4;
  bool removeSource = false;
  bool copyOriginal = false;
  bool exeDebug = false;
  std::string sourceSaveDirectory = ".";
  std::string callsign;                  // [Station] "Callsign", at most 6 characters
  std::string corvanDirectory = ".";     // [General] "Corvan Directory" as stored
  int satellites = 0;
  std::string prgExtension = "PIF";      // "EXE" when [General] "DOS Filetype" is 2

  static QuillSettings read(const platform::Profile& ini);
};

// "%lu" of the threshold text: leading decimal digits, unsigned 32 bits
// (wrapping as the C library's conversion into a 32-bit long does); 0 when none.
std::uint32_t parseThreshold(const std::string& text);

std::string satelliteSection(int n);

// The names for the Satellite box: "Name" of "Satellite 1".."Satellite n"
// (n = [General] "Satellites"), read with room for 18 characters, up to the
// first section without a name.
std::vector<std::string> satelliteNames(const platform::Profile& ini);

// The number of the first "Satellite n" whose "Name" (room for 9 characters)
// is a prefix of name; -1 when none is (the scan stops at a section without a
// name).
int GetSatellite(const platform::Profile& ini, const std::string& name);

// Takes this start's message number: "Last Number" + 1, 0 after 99 (or for a
// negative value), written back at once.
int takeMessageNumber(platform::Profile& ini);

// A stored folder ("C:\CORVAN\AO16", "..\sat", ".") as a path; a relative one
// is taken from base (the Corvan directory, the composer's working folder).
std::filesystem::path storedDirectory(const std::string& stored, const std::filesystem::path& base);

// The callsign as it goes into a file name: characters that would lead out of
// the folder ('/', '\', ':') become '_', and "." or ".." is not a name.
std::string fileNamePart(const std::string& callsign);

}  // namespace corvan::composer
