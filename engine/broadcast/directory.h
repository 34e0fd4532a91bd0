// SPDX-License-Identifier: GPL-3.0-or-later
// The broadcast directory: directory frames (PID 0xBD) joined into headers,
// new headers appended to the store files "TAVO%04i.PFH", the hole list of
// upload-time spans not yet heard (saved as TAVO.DHL), and each new entry
// classified, recorded in the request table, shown to the browser and listed.
//
// Directory frame, the bytes behind the PID (n bytes, CRC included):
//   0   1  flags: bits 0-1 must be 0; 0x40 newest file; non-zero: last fragment
//   1   4  file number
//   5   4  offset of this fragment in the header
//   9   4  t_old, 13 4 t_new: the entry closes the upload times [t_old, t_new]
//   17  n-19 fragment
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <corvan/shared/pfh.h>

namespace corvan::engine {

struct Engine;

inline constexpr std::uint32_t kStoreRollOver = 25000;   // bytes per store file
inline constexpr std::uint32_t kDefaultHoleAge = 129600;  // 36 hours

// Open directory: the highest-numbered store file for appending, and the hole
// list from TAVO.DHL (else one hole from 36 hours ago to the end).
void openDirectory(Engine& engine);

// A directory frame; `length` is the byte count less one, as the dispatch
// passes it.
void onDirectoryFrame(Engine& engine, std::span<const std::uint8_t> data, std::uint16_t length);

// A complete header just stored: classification, request table, browser,
// list line, fill policy.
void processNewEntry(Engine& engine, std::span<const std::uint8_t> header);

// Directory up to date: status, time, flush, TAVO.DHL, the automatic cycle.
void markDirectoryUpToDate(Engine& engine);
// The newest entry was seen and one hole remains.
bool isDirectoryUpToDate(const Engine& engine);

// Writes the store's buffered bytes to disk (before the browser reads it).
void flushDirectoryStore(Engine& engine);
// Writes TAVO.DHL (the store flushed first, so the list never claims entries
// the store lacks). False when it could not be written.
bool saveDirectoryHoles(Engine& engine);
// End of session: the store closed, TAVO.DHL written, the list emptied.
void closeDirectory(Engine& engine);

// Gateway pre-load: a hole list "%lX.HOL" holding only the parts of a gateway
// file meant for the callsigns of "Gateway Callsigns". True when a hole list
// was written (or its write was attempted).
bool gatewayPreload(Engine& engine, std::uint32_t fileNumber, const std::vector<shared::GatewayRecord>& records,
                    std::uint32_t fileSize, std::uint32_t bodyOffset);

}  // namespace corvan::engine
