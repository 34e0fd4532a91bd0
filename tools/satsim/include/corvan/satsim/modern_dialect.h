// SPDX-License-Identifier: GPL-3.0-or-later
// The dialect of the PACSAT servers flying now (Linux programs behind a
// software TNC), as the simulator speaks it with SimConfig::modern:
// - file frames: the offset flag 0x02 clear, no length field, 0x20 on the
//   piece with the last byte, the file-type byte 0; pieces of 191 bytes on
//   191-byte boundaries, so a hole is always filled with whole pieces;
// - directory frames: no newest-file flag; 0x20 only on a header that fits
//   one frame, no flag at all on the fragments of a longer one; each entry
//   closes the upload times from its own to just before the next file's;
// - texts end with a NUL: the queue list "PB Empty" (the NUL in place of its
//   period), "PB CALL1 CALL2/D", PBSHUT "PB Closed.", BBSTAT "Open: A",
//   "Open: A CALL", "Full: A";
// - answers to requests with PID 0xBB: "OK CALL", "NO -n CALL" with -1 queue
//   full, shut or already queued, -2 no such file, -5 bad request;
// - FTL0: LOGIN_RESP of 8 bytes (time, flags 0x07, padding), the file number
//   of the uploaded header kept, a link ended after 30 s of silence, logins
//   refused while the clock is wrong;
// - addresses with the command/response bits and the reserved SSID bits 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/satsim/file_store.h>

namespace corvan::satsim::modern {

inline constexpr std::uint32_t kPieceSize = 191;
inline constexpr std::uint32_t kLinkIdleMs = 30000;
inline constexpr std::uint8_t kLastFlag = 0x20;
inline constexpr std::uint8_t kLoginFlags = 0x07;

// The text with the NUL these servers end it with.
std::string nulEnded(std::string_view text);

// PBLIST: (callsign, directory request) for each queued request.
std::string queueText(const std::vector<std::pair<std::string, bool>>& queue);
// BBSTAT with the connected stations.
std::string bbstatText(bool open, const std::vector<std::string>& connected);
inline constexpr std::string_view kClosedText = "PB Closed.";

// The answer to a request: "OK" or "NO -n" as the classic simulator words
// it, given the requester's call and the code mapped (3, 4, 5 become -5).
std::string answerText(std::string_view classic, std::string_view call);

// Directory frame flags of a fragment of `length` bytes at `offset` in a
// header of `headerLength` bytes.
std::uint8_t directoryFlags(std::uint32_t offset, std::size_t length, std::size_t headerLength);

// The file frame's information field: flags (0x20 on the last piece), file
// number, file type 0, 24-bit offset, data, CRC.
std::vector<std::uint8_t> fileInfo(const FilePiece& piece);

// The start of the piece holding `offset`, and the end of the piece that
// starts there in a file of `size` bytes.
std::uint32_t pieceStart(std::uint32_t offset);
std::uint32_t pieceEnd(std::uint32_t start, std::uint32_t size);

// The span of upload times a directory entry closes: from its own upload
// time (0 for the oldest) up to just before the next file's, so only the
// newest entry has t_new equal to its own upload time.
std::uint32_t spanStart(const std::vector<SatFile>& files, std::size_t index);
std::uint32_t spanEnd(const std::vector<SatFile>& files, std::size_t index);

// LOGIN_RESP data: the time, the flags, three bytes of padding.
std::vector<std::uint8_t> loginData(std::uint32_t unixTime);

// Both command/response bits and the reserved SSID bits of the address field
// cleared, as these servers build it.
void clearAddressMarks(std::vector<std::uint8_t>& frame);

}  // namespace corvan::satsim::modern
