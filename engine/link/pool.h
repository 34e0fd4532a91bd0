// SPDX-License-Identifier: GPL-3.0-or-later
// The pool: stations under one footprint share the broadcast frames they hear.
//
// Outward, the engine hands every directory (PID 0xBD) and file (PID 0xBB)
// broadcast it heard whole from the air (QST-1 from the satellite's broadcast
// address, CRC checked) to engine.pool.outlet, when one is set and [Network]
// Share is on. Nothing else goes out: no queue list or status frames, no
// connected-mode frames, nothing the station sent, nothing the pool brought.
//
// Inward, onPooledFrame takes a frame another station heard and feeds it to
// directory and file reception exactly as a frame from the air, with the
// relaying station's callsign in engine.pool.via while it is handled (the log
// says "via CALL"). It never makes the station transmit: the pass bookkeeping
// (pass start, last frame heard) stays with what the station's own radio hears.
//
// Both work without an event loop and in virtual time (the clock is the
// engine's), so the in-process harness drives them like the broker client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvan::engine {

struct Engine;

// Where the frames this station hears go; the broker client in the program, a
// recorder in tests. The frame is the whole AX.25 frame, address field
// through info (no KISS, no FCS); heardUtc the engine's seconds since 1970.
// publish is called from within frame handling: it must not block and must
// not call back into the engine; it adds the frames it sends to
// engine.pool.published. A publisher that cannot send drops the frame
// (a frame delivered late is worth nothing to the others).
struct PoolOutlet {
  virtual ~PoolOutlet() = default;
  virtual void publish(std::span<const std::uint8_t> ax25Frame, std::uint32_t heardUtc) = 0;
};

// The broker link as the record shows it: no broker set, connected, or waiting
// to connect again.
enum class PoolLink { Off, Up, Retrying };
const char* poolLinkText(PoolLink link);  // "off", "up", "retrying"

// Frames remembered for the duplicate check: a pass at 38k4 hears about
// 12000 frames, and a repeat comes well within this many.
inline constexpr std::size_t kPoolSeenMax = 16384;

// Stations whose frames came through the pool: the fill policy divides the
// wanted files among those heard from lately. A hostile publisher can name
// many callsigns; the list keeps the most recent this many.
inline constexpr std::size_t kPoolPeersMax = 64;
inline constexpr std::uint32_t kPoolPeerActiveSeconds = 120;

struct PoolPeer {
  std::string callsign;
  std::uint32_t lastUtc = 0;       // the engine's clock when its last frame came
};

struct PoolState {
  PoolOutlet* outlet = nullptr;    // nullptr: no pool (not owned)
  PoolLink link = PoolLink::Off;
  std::string via;                 // the relaying station while its frame is handled, else empty

  std::uint32_t published = 0;     // frames sent to the broker (the outlet counts them)
  std::uint32_t taken = 0;         // pooled frames fed to reception
  std::uint32_t duplicates = 0;    // pooled frames already heard in the pass
  std::uint32_t dropped = 0;       // not a well-formed broadcast frame of the satellite worked
  std::uint32_t overRate = 0;      // over the [Network] rate cap

  // Fingerprints of the frames handled in this pass, oldest first.
  std::deque<std::uint64_t> seenOrder;
  std::unordered_set<std::uint64_t> seen;
  std::uint32_t rateSecond = 0;    // the second the rate count is for
  std::uint32_t rateCount = 0;     // pooled frames taken in it
  std::vector<PoolPeer> peers;     // at most kPoolPeersMax
};

// Why onPooledFrame did not take a frame.
enum class PoolIntake { Taken, NotListening, OwnEcho, Malformed, Duplicate, OverRate };

// A frame relayed by the station `via`, heard by it at heardUtc (informative
// only). Taken only while a satellite is worked, [Network] Listen is on, the
// frame is a well-formed directory or file broadcast of that satellite (QST-1
// from its broadcast address, UI, 18 to 527 bytes, CRC good) and via is a
// valid callsign other than this station's; not a frame already handled in
// the pass (from the air or the pool); and not above the rate cap. A frame of
// the wrong shape or satellite counts in `dropped`.
PoolIntake takePooledFrame(Engine& engine, std::span<const std::uint8_t> ax25Frame, std::string_view via,
                           std::uint32_t heardUtc);

// The same as a yes/no: true when the frame went to reception.
bool onPooledFrame(Engine& engine, std::span<const std::uint8_t> ax25Frame, std::string_view via,
                   std::uint32_t heardUtc);

// Called by broadcast intake for a good directory or file broadcast: from the
// air, remembers it and hands it to the outlet; from the pool, nothing.
void onBroadcastHeard(Engine& engine, std::span<const std::uint8_t> ax25Frame);

// The station takes what the others hear right now: linked to the broker
// and [Network] Listen on (the fill policy then divides its requests).
bool poolListening(const Engine& engine);

// The callsigns of the stations heard from through the pool within
// kPoolPeerActiveSeconds, this station not among them.
std::vector<std::string> activePoolPeers(const Engine& engine);

// A new pass or satellite: the duplicate memory and the rate count start over.
void resetPoolPass(Engine& engine);

// One line for the log and the status: "Network up: 120 taken, 3 dropped".
std::string poolSummary(const Engine& engine);

}  // namespace corvan::engine
