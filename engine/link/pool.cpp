// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/pool.h"

#include <algorithm>

#include <corvan/shared/ax25_address.h>
#include <corvan/shared/crc16.h>
#include <corvan/shared/pool_payload.h>

#include "core/engine.h"
#include "link/ax25_dispatch.h"

namespace corvan::engine {

namespace {

// Decides which broadcast frames pass between this station and the others. takePooledFrame checks
// a frame from the network step by step and feeds it to reception; onBroadcastHeard hands a frame
// from the air to the outlet. Both enter fingerprints in the same memory, so a frame is handled
// once whichever way it comes first. PoolState::via marks a pooled frame while it is handled and
// keeps it from being published again. resetPoolPass empties the memory for a new pass.
constexpr std::uint8_t kUiControl = 0x03;
constexpr std::uint8_t kPollFinal = 0x10;
constexpr std::uint8_t kFilePid = 0xBB;
constexpr std::uint8_t kDirectoryPid = 0xBD;

// FNV-1a over the whole frame: a fingerprint for the duplicate check. A
// collision only costs one pooled copy of a frame; the air copy always counts.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001B3ull;
  }
  return h;
}

// True when the frame was not seen before; remembers it either way.
bool remember(PoolState& p, std::uint64_t print) {
  if (!p.seen.insert(print).second) return false;
  p.seenOrder.push_back(print);
  // The set answers quickly and the deque knows the age; both must hold the same prints. The
  // 16385th print pushes out the oldest.
  if (p.seenOrder.size() > kPoolSeenMax) {
    p.seen.erase(p.seenOrder.front());
    p.seenOrder.pop_front();
  }
  return true;
}

bool isBroadcastOf(const Engine& engine, std::span<const std::uint8_t> f) {
  // The least is 18 bytes: two addresses of 7, control, PID and a 2-byte CRC. It also covers the
  // fixed indices used below.
  if (f.size() < 16 + 2 || f.size() > shared::kPoolFrameMax) return false;
  const auto dst = shared::readAddress(f.first(7));
  const auto src = shared::readAddress(f.subspan(7, 7));
  if (!dst || !src) return false;
  if (!shared::addressEqual(*dst, shared::fixed_address::qst1())) return false;
  if (!shared::addressEqual(*src, engine.ax25.broadcast)) return false;
  // The poll/final bit may be set or not: 13 and 03 both pass as UI.
  if ((f[14] & ~kPollFinal) != kUiControl) return false;
  if (f[15] != kFilePid && f[15] != kDirectoryPid) return false;
  // The info field ends in its own CRC, so the sum over all of it must come to 0.
  return shared::crc16Xmodem(f.subspan(16)) == 0;
}

// The relaying station is heard from now; the one heard from longest ago
// makes room when the list is full.
void notePeer(PoolState& p, std::string_view via, std::uint32_t now) {
  auto it = std::find_if(p.peers.begin(), p.peers.end(), [&](const PoolPeer& peer) { return peer.callsign == via; });
  if (it == p.peers.end()) {
    // In a full list the entry heard longest ago is overwritten in place, so the list never grows
    // past kPoolPeersMax.
    if (p.peers.size() >= kPoolPeersMax)
      it = std::min_element(p.peers.begin(), p.peers.end(),
                            [](const PoolPeer& a, const PoolPeer& b) { return a.lastUtc < b.lastUtc; });
    else
      it = p.peers.insert(p.peers.end(), PoolPeer{});
    it->callsign.assign(via);
  }
  it->lastUtc = now;
}

}  // namespace

const char* poolLinkText(PoolLink link) {
  switch (link) {
    case PoolLink::Up: return "up";
    case PoolLink::Retrying: return "retrying";
    case PoolLink::Off: break;
  }
  return "off";
}

PoolIntake takePooledFrame(Engine& engine, std::span<const std::uint8_t> frame, std::string_view via,
                           std::uint32_t /*heardUtc*/) {
  PoolState& p = engine.pool;
  if (!engine.settings.network.listen || !engine.core.sessionOpen) return PoolIntake::NotListening;
  if (!shared::isPoolCallsign(via) || !isBroadcastOf(engine, frame)) {
    ++p.dropped;
    return PoolIntake::Malformed;
  }
  // Checked before notePeer, so this station never becomes its own peer.
  if (via == shared::addressText(engine.ax25.own)) return PoolIntake::OwnEcho;
  const std::uint32_t now = engine.now();
  // Noted ahead of the duplicate and rate checks: a station that only repeats known frames is
  // still heard from.
  notePeer(p, via, now);
  const std::uint64_t print = fingerprint(frame);
  // Only looked up here, not remembered. A frame turned away by the rate cap stays unknown, so a
  // later copy may still be taken.
  if (p.seen.count(print) != 0) {
    ++p.duplicates;
    return PoolIntake::Duplicate;
  }
  if (now != p.rateSecond) {
    p.rateSecond = now;
    p.rateCount = 0;
  }
  // The count starts over when the engine's second changes. With a cap of 50, the 51st new frame
  // in one second is refused.
  if (p.rateCount >= static_cast<std::uint32_t>(engine.settings.network.listenRate)) {
    ++p.overRate;
    return PoolIntake::OverRate;
  }
  ++p.rateCount;
  remember(p, print);
  ++p.taken;

  ReceivedFrame f;
  f.bytes = frame;
  std::copy_n(frame.begin(), 7, f.destination.bytes.begin());
  std::copy_n(frame.begin() + 7, 7, f.source.bytes.begin());
  monitorHeader(engine, f, via);
  // Must be set before reception sees the frame: onBroadcastHeard returns at once while it is
  // filled. Left filled afterwards, it would stop frames from the air from being shared.
  p.via.assign(via);
  onBroadcastFrame(engine, f);
  p.via.clear();
  return PoolIntake::Taken;
}

bool onPooledFrame(Engine& engine, std::span<const std::uint8_t> frame, std::string_view via,
                   std::uint32_t heardUtc) {
  return takePooledFrame(engine, frame, via, heardUtc) == PoolIntake::Taken;
}

void onBroadcastHeard(Engine& engine, std::span<const std::uint8_t> frame) {
  PoolState& p = engine.pool;
  if (p.outlet == nullptr || !p.via.empty()) return;
  if (frame.size() < 16 || (frame[15] != kFilePid && frame[15] != kDirectoryPid)) return;
  // A repeat the satellite sends again is still fed here, but the others
  // have it already.
  if (!remember(p, fingerprint(frame))) return;
  if (!engine.settings.network.share || frame.size() > shared::kPoolFrameMax) return;
  p.outlet->publish(frame, engine.now());
}

bool poolListening(const Engine& engine) {
  return engine.pool.link == PoolLink::Up && engine.settings.network.listen;
}

std::vector<std::string> activePoolPeers(const Engine& engine) {
  std::vector<std::string> out;
  const std::uint32_t now = engine.now();
  // The first test also keeps the unsigned subtraction from wrapping: lastUtc 1005 at now 1000
  // would otherwise look like an enormous age.
  for (const PoolPeer& peer : engine.pool.peers)
    // A clock set back since (by the satellite's time) counts as recent.
    if (peer.lastUtc >= now || now - peer.lastUtc <= kPoolPeerActiveSeconds) out.push_back(peer.callsign);
  return out;
}

void resetPoolPass(Engine& engine) {
  PoolState& p = engine.pool;
  // Both containers go together, as remember() needs them to match. The peers and the totals in
  // poolSummary carry on.
  p.seen.clear();
  p.seenOrder.clear();
  p.rateSecond = 0;
  p.rateCount = 0;
}

std::string poolSummary(const Engine& engine) {
  const PoolState& p = engine.pool;
  return format("Network %s: %lu published, %lu taken, %lu duplicates, %lu dropped, %lu over the rate cap",
                poolLinkText(p.link), static_cast<unsigned long>(p.published), static_cast<unsigned long>(p.taken),
                static_cast<unsigned long>(p.duplicates), static_cast<unsigned long>(p.dropped),
                static_cast<unsigned long>(p.overRate));
}

}  // namespace corvan::engine
