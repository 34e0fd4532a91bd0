// SPDX-License-Identifier: GPL-3.0-or-later
// The FTL0 upload client: from the satellite's BBS status it decides when to
// connect, logs in, sends the queued files (*.PUL before *.OUT) in DATA
// packets as the link's window opens, and renames each file by the verdict
// (.PUL when the satellite numbers it, .UL accepted, .ULX refused). Every
// result goes to TAVO-UL.LOG. State lives in Engine::requestState.upload.
//
// An FTL0 packet: byte 0 length bits 0-7; byte 1 type in bits 0-4 and length
// bits 8-10 in bits 5-7; then `length` data bytes, little-endian fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::engine {

struct Engine;

namespace ftl0 {
inline constexpr std::uint8_t kData = 0;
inline constexpr std::uint8_t kDataEnd = 1;
inline constexpr std::uint8_t kLoginResp = 2;
inline constexpr std::uint8_t kUploadCmd = 3;
inline constexpr std::uint8_t kUlGoResp = 4;
inline constexpr std::uint8_t kUlErrorResp = 5;
inline constexpr std::uint8_t kUlAckResp = 6;
inline constexpr std::uint8_t kUlNakResp = 7;
}  // namespace ftl0

// Header + data of one packet; nullopt for 2048 bytes or more or a type of 32 or more.
std::optional<std::vector<std::uint8_t>> ftl0Packet(std::uint8_t type, std::span<const std::uint8_t> data);

// OnBbsStatus: the BBSTAT text. Shown in the BBS pane; decides whether an
// upload attempt starts (timer 107 then connects).
void OnBbsStatus(Engine& engine, std::string_view text);
// Timer 107: the delayed connect.
void onUploadTimer(Engine& engine);
// Satellite selection: the attempt counter from "AOS Delay", unreadable
// files forgotten.
void resetUploader(Engine& engine);
// Message 2034: an upload file was queued.
void uploadQueued(Engine& engine);

// SelectNextUpload: the next file; false when nothing is to be sent.
bool SelectNextUpload(Engine& engine);
// OnUploadPacket: one in-sequence information field (PID removed).
void OnUploadPacket(Engine& engine, std::span<const std::uint8_t> info);
// OnWindowOpened: sends data while the window has room (FTL0 state 4).
void OnWindowOpened(Engine& engine);
// EndUploadSession: stop and disconnect.
void EndUploadSession(Engine& engine);
// The link fell to state 0: the upload record closed, "Disconnected".
void onLinkDown(Engine& engine);

// A "*.PUL" or "*.OUT" file waits (files that could not be read this
// session do not count).
bool uploadFilesWaiting(const Engine& engine);

// "    %-12s - %6li bytes sent in %5li seconds. UL rate is %5li. %s\n".
// The rate comes from elapsedMs when it is given (an upload of less than a
// second has a rate too), else from the whole seconds; where no rate can be
// measured the five columns say "  n/a".
std::string uploadLogLine(std::string_view fileName, std::uint32_t bytesSent, std::uint32_t seconds,
                          std::string_view reason, std::uint64_t elapsedMs = 0);

// Below this the time measured is the event loop's and the link's latency,
// not the upload's: a rate from it would be any number at all.
inline constexpr std::uint64_t kShortestRatedUploadMs = 100;

// Bytes per second of bytesSent in elapsedMs milliseconds; none for an
// upload faster than kShortestRatedUploadMs.
std::optional<std::uint32_t> uploadRate(std::uint32_t bytesSent, std::uint64_t elapsedMs);

}  // namespace corvan::engine
