// SPDX-License-Identifier: GPL-3.0-or-later
// What the modern servers' broadcasts leave out, recovered from the bytes
// themselves (used only when the satellite's "Protocol" is 1).
//
// Directory frames: the newest-file flag 0x40 is never set, and the last-
// fragment flag only when the whole header fits in one frame; a header cut in
// two carries no flag at all. File frames: the offset flag 0x02 is left clear
// though every frame carries its offset, there is never a length field, and
// the file-type byte means nothing.
#pragma once

#include <cstdint>
#include <span>

namespace corvan::engine {

// True when the joined fragments hold a whole PFH: its terminator, and as
// many bytes as its body offset (item 11) says when it has one. A damaged
// header (an item running past the bytes, or no magic) is never complete by
// this rule; the next frame of another file drops it as before.
bool modernHeaderComplete(std::span<const std::uint8_t> header);

// The newest entry is the one whose t_new equals its own upload time
// (item 18); it stands for the newest-file flag.
bool modernHeaderIsNewest(std::span<const std::uint8_t> header, std::uint32_t tNew);

// The flags of a modern file frame as the classic reception reads them:
// offset present, no length field, the last-byte flag kept.
std::uint8_t modernFileFlags(std::uint8_t flags);

}  // namespace corvan::engine
