// SPDX-License-Identifier: GPL-3.0-or-later
// An upload whose last answer may have been lost. When the satellite
// refuses a CONTINUE because it does not know the file number, it either
// forgot the file (a reset between passes) or took the whole file and only
// its final ACK never arrived. Its directory tells which: the file is there
// as this station's upload, or the directory was complete after the refusal
// without it. Until it tells, the file is held back (neither sent afresh nor
// given up), so a message is never lost and never put on board twice.
#pragma once

#include <cstdint>
#include <string>

namespace corvan::engine {

struct Engine;

// Whether the directory store (the "TAVO%04u.PFH" files of the satellite
// folder) holds file `number` uploaded by this station: its uploader item,
// or else its source, names the station's callsign (SSID aside).
bool directoryHoldsOwnUpload(const Engine& engine, std::uint32_t number);

// The satellite refused to continue `fileName` (file `number`) with code 4.
// Settled at once when the store already holds it; otherwise held back and a
// directory fill is requested.
void holdForDirectory(Engine& engine, const std::string& fileName, std::uint32_t number);

// Settles every held file the directory now speaks for: on board, it becomes
// ".UL"; not on board though the directory became complete after the
// refusal, it goes back to the queue as ".OUT" (in the modern dialect with
// its header's file number cleared) to be sent afresh. Each is logged.
void settleHeldUploads(Engine& engine);

// A held file is not offered for upload.
bool isHeldForDirectory(const Engine& engine, const std::string& fileName);

}  // namespace corvan::engine
