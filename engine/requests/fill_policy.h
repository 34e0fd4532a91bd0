// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic fill policy: which broadcast request goes next (the newest
// missing directory spans, or holes of the most wanted file), the request
// frames, the satellite's queue list that times them and its answers.
// State lives in Engine::requestState.fill.
//
// File request, PID 0xBB, little-endian:
//   0 1 flags 0x10 start sending the file, 0x12 hole list follows
//   1 4 file number     5 2 block size 244
//   7 5 x n holes: offset (low 16 bits, then bits 16-23), length (2 bytes)
// Directory request, PID 0xBD:
//   0 1 flags 0x10      1 2 block size 244
//   3 8 x n holes: start time, end time (4 bytes each)
// Receipt acknowledgement, PID 0xBD: flags 0x11, block size 0, file number,
// station callsign as text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "broadcast/hole_list.h"
#include "requests/state.h"

namespace corvan::engine {

struct Engine;
struct ReceivedFrame;
struct RandomSource;

inline constexpr std::uint16_t kRequestBlockSize = 244;
inline constexpr std::size_t kMaxRequestHoles = 11;
inline constexpr std::uint8_t kPidFile = 0xBB;
inline constexpr std::uint8_t kPidDirectory = 0xBD;

// The holes of one file request: the first hole and walking direction chosen
// at random when the size is known (sizeKnown), big holes asked for 65535
// bytes from either end, at most 11 entries and maxBytes in total.
std::vector<RequestedHole> chooseFileHoles(const std::vector<Hole>& holes, bool sizeKnown, std::uint32_t maxBytes,
                                           RandomSource& random);

// The entries from holes[first] walking forward or backward (the encoding
// step, without the choice of where to start).
std::vector<RequestedHole> encodeFileHoles(const std::vector<Hole>& holes, std::size_t first, bool forward,
                                           std::uint32_t maxBytes, RandomSource& random);

// Whether the file is among the recently heard broadcasts: the newest
// max(1, queue file count) entries of the heard ring, never more than the
// ring holds.
bool heardRecently(const Engine& engine, std::uint32_t fileNumber);

// PickFillTarget: the wanted file (status 5..10) of the highest status; ties
// to the oldest time stamp, or with preferHeard to recently heard files.
// 0 when there is none or the table cannot be locked.
std::uint32_t PickFillTarget(Engine& engine, bool preferHeard);

// RequestDirectoryFill: up to 11 holes of the directory hole list; nothing
// when the list is empty.
void RequestDirectoryFill(Engine& engine);
// RequestFileFill: a request for the file's holes (its slot is opened when
// needed), or to start the file when nothing of it was heard.
void RequestFileFill(Engine& engine, std::uint32_t fileNumber);

// OnAutoIdle: timer 106 or the directory just became complete.
void OnAutoIdle(Engine& engine);
// OnQueueAnnouncement: the PBLIST text.
void OnQueueAnnouncement(Engine& engine, std::string_view text);
// PBFULL, PBSHUT, PBWAIT: the text to the queue pane.
void onQueueState(Engine& engine, std::string_view text);
// OnBroadcastResponse: a UI frame from the satellite (answers "OK", "NO -n").
void OnBroadcastResponse(Engine& engine, const ReceivedFrame& frame);
// OnNewDirectoryEntry: an immediate request by "Auto Fill Type".
void OnNewDirectoryEntry(Engine& engine, std::uint32_t fileNumber, char letter);

// A download completed: the fill target is released, and a file addressed
// to the station is acknowledged when "Ack Receipt" is on.
void onFileDownloaded(Engine& engine, std::uint32_t fileNumber);
// Message 2036: the byte budget (at least 2048) and the force flag.
void requestNow(Engine& engine, std::uint32_t maxRequestBytes);
// Satellite selection: directory lock, force flag and queue count reset;
// the files addressed to the station are learned from the request table.
void resetFillPolicy(Engine& engine);

// The request frames' bodies (behind control and PID).
std::vector<std::uint8_t> directoryRequestBody(const std::vector<Hole>& holes);
std::vector<std::uint8_t> fileRequestBody(std::uint32_t fileNumber, std::span<const RequestedHole> holes);
std::vector<std::uint8_t> receiptAckBody(std::uint32_t fileNumber, std::string_view callsign);

}  // namespace corvan::engine
