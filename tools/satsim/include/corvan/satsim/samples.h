// SPDX-License-Identifier: GPL-3.0-or-later
// A small set of satellite files for demos and tests: text messages (one
// addressed to a given station), a keps bulletin and a small picture, each
// with a complete PACSAT File Header and correct checksums.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <corvan/satsim/keps.h>

namespace corvan::satsim {

struct SampleFile {
  std::string diskName;             // name in the folder
  std::vector<std::uint8_t> bytes;  // the whole file
};

// The sample set, made at time `now` (seconds since 1970).
std::vector<SampleFile> sampleFiles(const std::string& stationCall, std::uint32_t now, const Elements& elements);

// A text message from `from` to `to`, as the composer queues it for upload
// (file number 0, no upload time).
std::vector<std::uint8_t> sampleMessage(const std::string& from, const std::string& to, const std::string& title,
                                        const std::string& text, std::uint32_t now);

// A grey-scale PCX picture, width x height (width even), 8 bits, run-length coded.
std::vector<std::uint8_t> samplePicture(int width, int height);

// Writes the set into folder (created when missing). False when a file cannot be written.
bool writeSamples(const std::string& folder, const std::vector<SampleFile>& files, std::string* error);

}  // namespace corvan::satsim
