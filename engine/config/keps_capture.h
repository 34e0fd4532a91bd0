// SPDX-License-Identifier: GPL-3.0-or-later
// Keps capture: the satellite's own element set, sent by its BBS to KEPSET,
// updates that satellite's record in the keps store CORVAN.KEP when it is
// newer than the stored one.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <corvan/shared/keps_store.h>

namespace corvan::engine {

struct Engine;

// Bulletins shorter than this are not element sets (and do not count as
// the pass's capture).
inline constexpr std::size_t kKepsMinimumText = 130;

// The element set of a KEPSET text: a name line, then line 1 and line 2 of
// a two-line set, each ended by a line feed. The record carries the name
// line (at most 12 characters, trailing blanks dropped) and the elements
// taken from their columns; nullopt when line 1 does not begin with '1',
// line 2 not with '2', or the catalog number is 0.
std::optional<shared::KepsRecord> parseKepsText(std::string_view text);

enum class KepsCapture {
  TooShort,     // not taken: the next bulletin of the pass is tried
  NotASet,      // from here on the pass's capture is used up
  NoStore,      // CORVAN.KEP could not be read
  NotInStore,   // the engine never adds satellites
  NotNewer,     // the stored epoch is the same or later
  WriteFailed,
  Updated,
};

// CaptureKeps on the store file `store`: sets the engine's keps-captured
// flag for any text of at least 130 characters; on an update posts 2037 to
// the ground-station controller (when it runs) and logs "Keps updated for
// this satellite." in blue. Every other outcome is silent.
KepsCapture CaptureKeps(Engine& engine, std::string_view text, const std::filesystem::path& store);

}  // namespace corvan::engine
