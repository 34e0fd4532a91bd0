// SPDX-License-Identifier: GPL-3.0-or-later
// How the stations of a pool divide their requests. They hold the same
// wanted files (each takes what the others hear) and, choosing alone, would
// all ask for the same one at once: the satellite would then broadcast it
// once for each of them. So each wanted file has an owner among the stations
// heard from lately, the one of the highest score for it (rendezvous
// hashing: every station works out the same owner without a word between
// them, and a station that comes or goes moves only its own share). A
// station asks first for its own files, lowest score first; then, helping,
// for the others' files, the one its owner would reach last first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::engine {

// After the satellite's queue ran empty, a station waits this long before it
// asks for another station's file: the owner asks within a second or two.
inline constexpr std::uint64_t kPoolHelpGraceMs = 20000;

// The score of a station for a file (FNV-1a over the callsign and the file
// number, little-endian, through a final mix).
std::uint64_t shareScore(std::string_view callsign, std::uint32_t fileNumber);

// The station among `self` and `peers` that owns the file.
std::string_view shareOwner(std::string_view self, const std::vector<std::string>& peers, std::uint32_t fileNumber);

// The order of equally wanted files for `self`: a smaller key asks first.
// Own files before the others', each group in the order above.
struct ShareKey {
  bool helping = false;       // the file is another station's
  std::uint64_t order = 0;
  bool operator<(const ShareKey& o) const { return helping != o.helping ? !helping : order < o.order; }
};
ShareKey shareKey(std::string_view self, const std::vector<std::string>& peers, std::uint32_t fileNumber);

}  // namespace corvan::engine
