// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing between the engine and its TNC, with the SMACK extension:
// the byte-level receiver, the one-frame transmit buffer and the raw KISS log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvan::engine {

struct Engine;

// Receiver between frames: indices 0, no escape pending, nothing staged.
void resetReceiver(Engine& engine);

// Receive loop: reads everything waiting in the port's receive queue (in
// bulk, never a call per byte) and frames it byte by byte. Each complete
// data frame is decoded and handled to the end before the next byte. Frame
// type 0x00 goes to the AX.25 decoder; 0x80 is a SMACK frame whose CRC-16/ARC
// over type, data and CRC must be 0. An oversized frame (2043 bytes without
// FEND) is dropped and the loop returns; the rest is framed on the next call.
void receiveLoop(Engine& engine);

// Frames bytes as if they had been read from the port (the loop's body).
// Returns false when it stopped early at an oversized frame; `used` then says
// how many bytes were consumed.
bool frameBytes(Engine& engine, std::span<const std::uint8_t> bytes, std::size_t& used);

// Read received bytes: copies up to count bytes of the current frame from the
// read index on and advances it; at the write index both indices return to 0.
std::size_t readReceived(Engine& engine, std::uint8_t* destination, std::size_t count);

// One byte as it stands inside a KISS frame: FEND (C0) becomes DB DC, FESC
// (DB) becomes DB DD, any other byte stays. Writes 1 or 2 bytes to out and
// returns how many.
inline std::size_t escapeKissByte(std::uint8_t b, std::uint8_t out[2]) {
  if (b != 0xC0 && b != 0xDB) {
    out[0] = b;
    return 1;
  }
  out[0] = 0xDB;
  out[1] = b == 0xC0 ? 0xDC : 0xDD;
  return 2;
}

// Transmit buffer: 2048 bytes, the frame is [start, end); both are 512 when
// empty so that headers go in front of data already placed.
void resetTransmitBuffer(Engine& engine);
// count, or -1 when there is no room in front.
int txPrepend(Engine& engine, std::span<const std::uint8_t> bytes);
// count, or -1 when there is no room behind.
int txAppend(Engine& engine, std::span<const std::uint8_t> bytes);

// Send frame: 1 sent, 0 refused ("TX Buffer error. Increase the TX buffer
// size." when the port's queue holds more than TxBuffer - 285 bytes). Plain
// KISS frames get type byte 0x00; in SMACK mode type 0x80 and the CRC-16/ARC
// (low byte first) are added in the buffer. Afterwards start equals end.
int sendFrame(Engine& engine);

// The raw KISS log "%y%m%d%H.KSS" in the current directory (time broken down
// without zone correction when utc, else local time).
bool openKissLog(Engine& engine, const char* mode, bool utc);
void closeKissLog(Engine& engine);

}  // namespace corvan::engine
