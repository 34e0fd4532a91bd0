// SPDX-License-Identifier: GPL-3.0-or-later
// File broadcasts (PID 0xBB): up to ten downloads at a time, each written at
// its broadcast offsets into "%lX.ACT", with the byte ranges still missing in
// an ordered hole list that is saved as "%lX.HOL" between passes. The size is
// learned from the file's own header as it arrives, or from the last-byte
// flag; a file without holes becomes "%lX.DL".
//
// File frame, the bytes behind the PID (n bytes, CRC included):
//   0  1  flags: 0x01 a length field follows; 0x02 data at an offset;
//         0x20 the frame's last byte is the file's last byte
//   1  4  file number
//   5  1  file type
//   6  2  offset, low 16 bits; 8 1 offset, bits 16-23
//   9  2  (flag 0x01 only) length field: data length << 3
//   9 or 11: data
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvan::engine {

struct Engine;
struct ReceptionSlot;

// No piece starts at or beyond this offset, nor runs past it: a file of
// unknown size cannot grow beyond it, whatever its pieces claim.
inline constexpr std::uint32_t kMaxFileOffset = 2048000;  // 0x1F4000

// A file frame; `length` is the byte count less one, as the dispatch passes it.
void onFileFrame(Engine& engine, std::span<const std::uint8_t> data, std::uint16_t length);

// The slot (0..9) receiving the file, nullopt when none.
std::optional<int> findSlot(const Engine& engine, std::uint32_t fileNumber);
// Opens a slot for the file as a first frame would: refused (nullopt) for file
// number 0, for a status the table does not let us take, for a file nobody
// asked for whose download is on disk already (its status becomes
// DOWNLOADED), for a new
// file nobody asked for once "Max Partial Files" of those wait on disk, and
// when its .ACT cannot be opened. Evicts the slot heard longest ago when all
// are busy.
std::optional<int> openSlot(Engine& engine, std::uint32_t fileNumber);
// Save a slot: .ACT flushed to disk and closed, then "%lX.HOL" written; the
// slot becomes free. Nothing for a free slot.
void saveSlot(Engine& engine, int slot);
// End of session: every slot saved.
void saveAllSlots(Engine& engine);
// A slot's hole list written while it stays open: .ACT flushed to disk, then
// "%lX.HOL" replaced atomically. Silent: false when it failed (the caller
// says so). True for a free slot.
bool writeSlotHoles(Engine& engine, int slot);
// Session start: all slots free, the heard ring restarts.
void resetSlots(Engine& engine);
// Session start, once the table is there: a download that was finished and
// put on record as DOWNLOADED, but cut off by a crash before its .ACT became
// its .DL, becomes its .DL now when the file proves itself whole (size and
// checksums of its header). Returns how many were finished.
int finishInterruptedDownloads(Engine& engine);

// "%8lX %3d %3d %6ld": file number, hole count, percentage, file size.
std::string slotPaneText(const ReceptionSlot& slot);

}  // namespace corvan::engine
