// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 frames from the KISS receiver: the address field decides which
// module's handler gets the frame. Also keeps the pass bookkeeping, the
// header monitor, the satellite's efficiency figure and foreign stations.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvan::engine {

struct Engine;
struct ReceivedFrame;

// Decode frame: the frame is the receiver's buffer from its read index to its
// write index (the first address byte first). Consumes it.
void decodeFrame(Engine& engine);

// The same over a frame given as bytes (tests, replay).
void dispatchFrame(Engine& engine, std::span<const std::uint8_t> frame);

// The frame's header to the monitor when Print Headers is on: "[SRC to DST]
// PID 0xNN", then " via CALL" for a frame another station relayed. The frame
// holds both addresses (at least 14 bytes).
void monitorHeader(Engine& engine, const ReceivedFrame& frame, std::string_view via = {});

// Satellite status (STATUS and BSTAT): the text to the monitor; the "B:" byte
// count gives the downlink efficiency "%u%%".
void onSatelliteStatus(Engine& engine, const ReceivedFrame& frame);

// Broadcast intake of a QST-1 frame: CRC-16/XMODEM over everything behind the
// PID must check to 0; 511 bytes at most.
void onBroadcastFrame(Engine& engine, const ReceivedFrame& frame);

// Keps bulletin: the text (the frame's last byte dropped) to the monitor and,
// unless capture is suspended, to keps capture.
void onKepsFrame(Engine& engine, const ReceivedFrame& frame);

// Another station: after more than three repeats "Frames heard from %s", and
// once per station the satellite switching.
void onForeignStation(Engine& engine, const ReceivedFrame& frame);

}  // namespace corvan::engine
