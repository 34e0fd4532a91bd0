// SPDX-License-Identifier: GPL-3.0-or-later
// The modern servers' queue lists, answers, link addresses and uploads, read
// or prepared so the classic request logic works on them (used only when the
// satellite's "Protocol" is 1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <corvan/shared/ax25_address.h>

namespace corvan::engine {

struct Engine;

// A modern PBLIST text in the classic form: trailing NULs gone, "PB Empty"
// (with or without its period) as "Empty.", the leading "PB " taken off and
// a "/D" directory mark written "\D". "PB CALL1 CALL2/D" gives "CALL1 CALL2\D".
std::string classicQueueText(std::string_view modern);

// PBLIST from a modern server: the classic announcement on the classic
// form of the text, the queue pane showing the text as sent.
void modernQueueAnnouncement(Engine& engine, std::string_view text);

// The marking of a frame whose address field has both command/response bits
// at 0 (Neither), as the modern servers send every frame: UA, DM and FRMR
// answer, I, SABM and DISC ask; a supervisory frame answers our poll while
// the link is in timer recovery and asks otherwise. Any other marking is
// returned as it is.
shared::CommandResponse modernMarking(shared::CommandResponse marking, std::uint8_t kind, int linkState);

// The server keeps the file number of the uploaded header. When the PFH of
// the file at `path` has file number 0 (item 1, 4 bytes), writes `number`
// there and recomputes the header checksum (item 10) so the header stays
// valid. False when the file could not be read or rewritten; true also when
// nothing had to change.
bool stampUploadFileNumber(const std::string& path, std::uint32_t number);

// The same on bytes in memory: true when the header was changed.
bool stampFileNumber(std::span<std::uint8_t> file, std::uint32_t number);

// A file going back to the queue to be sent afresh: its header's file number
// (whatever it is) becomes 0 again, the header checksum recomputed. False
// when the file could not be read or rewritten, or holds no such header.
bool clearUploadFileNumber(const std::string& path);

}  // namespace corvan::engine
