// SPDX-License-Identifier: GPL-3.0-or-later
// The requests module's part of the Engine record: the connected-mode link's
// control block, the automatic fill policy and the FTL0 uploader. Everything
// here is reset by the module's own functions; the record only holds it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <corvan/shared/ax25_address.h>

#include "broadcast/state.h"

namespace corvan::engine {

class UploadStatusView;

// One of the link's window timers (101, 102, 103). `running` mirrors what
// was last asked of the timers, so the state machine can ask "is T1 running".
struct LinkTimer {
  std::uint32_t periodMs = 0;
  int id = 0;
  bool running = false;
};

// The states of the link.
namespace link_state {
inline constexpr int kDisconnected = 0;
inline constexpr int kAwaitingConnection = 1;  // SABM sent
inline constexpr int kAwaitingRelease = 2;     // DISC sent
inline constexpr int kConnected = 3;
inline constexpr int kTimerRecovery = 4;
}  // namespace link_state

// The link control block (one for the whole engine).
struct LinkState {
  // I-frame payloads (PID first) waiting to be sent or acknowledged, oldest
  // first. The first `outstanding` of them have been sent.
  std::deque<std::vector<std::uint8_t>> queue;
  shared::Ax25Address destination;  // the BBS callsign
  shared::Ax25Address source;       // the station callsign
  bool rejectSent = false;
  bool remoteBusy = false;
  bool ackPending = false;
  std::uint8_t vs = 0;  // V(S), 0..7
  std::uint8_t vr = 0;  // V(R), 0..7
  std::uint16_t outstanding = 0;
  std::uint16_t maxFrame = 3;  // window k, 1..7
  std::uint16_t retryCount = 0;
  std::uint16_t n2 = 7;  // 0 = never give up
  int state = link_state::kDisconnected;
  // A received frame is being handled: I frames wait for the SendPending
  // that ends it, so a REJ's rewind never follows frames sent mid-way.
  bool receiving = false;
  LinkTimer t1{4000, 101, false};
  LinkTimer t2{500, 102, false};
  LinkTimer t3{10000, 103, false};
};

// One hole as a file request asks for it.
struct RequestedHole {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  bool operator==(const RequestedHole&) const = default;
};

// One request of this station as the satellite's queue may hold it.
struct OwnRequest {
  bool directory = false;
  std::uint32_t fileNumber = 0;      // file requests
  std::vector<RequestedHole> holes;  // as asked; empty: the whole file
  bool answered = false;             // "OK" heard, or a queue list showed it
  bool serving = false;              // first in the list, or its file heard
};

// The automatic fill policy.
struct FillState {
  std::uint32_t target = 0;        // file being filled, 0 = none
  bool directoryLock = false;
  bool tail = false;               // the end-of-queue action was taken
  int queueFileCount = 0;          // file requests in the last queue list, 0..18
  std::vector<std::string> queued; // entries of the last queue list, in order ("CALL" or "CALL\D")
  std::optional<std::uint64_t> queueEmptySinceMs;  // the lists have said "empty" since then
  // When each station was last seen in a queue list, at most kMaxListedStations.
  std::vector<std::pair<std::string, std::uint64_t>> lastListed;
  // Files this station asked for and has not heard broadcast since (file
  // number, when asked), oldest first, at most kMaxOwnQueued.
  std::deque<std::pair<std::uint32_t, std::uint64_t>> askedNotHeard;
  std::uint32_t maxRequestBytes = 0xFFFFFFFFu;
  bool force = false;              // set by message 2036
  // Files known to be addressed to this station (for the receipt acknowledgement).
  std::set<std::uint32_t> mine;
  bool mineCapLogged = false;      // the cap's red line was shown this session
  // The station's own requests (request_pacing.h).
  std::deque<OwnRequest> own;      // in the satellite's queue as far as we know, oldest first
  std::uint64_t lastRequestMs = 0; // when the last request went out
  bool sentAny = false;            // a request went out this session
  int misses = 0;                  // requests in a row without an answer
  int listedTimes = 0;             // entries of the station in the last queue list
  std::uint64_t heardAtWatch = 0;  // broadcast bytes heard when the quiet-channel watch began
};

// A directory stream from a hostile sender could name endless files for this
// station; beyond this the lowest (oldest) number is forgotten.
inline constexpr std::size_t kMaxMineFiles = 4096;
// Stations remembered from the queue lists (the list holds at most 21).
inline constexpr std::size_t kMaxListedStations = 64;

// FTL0 states.
namespace ftl0_state {
inline constexpr int kCommandSent = 1;
inline constexpr int kAwaitingLogin = 2;
inline constexpr int kSendingData = 4;
inline constexpr int kAwaitingVerdict = 5;
}  // namespace ftl0_state

// An upload whose CONTINUE the satellite did not know: held back until its
// directory shows whether it took the whole file.
struct HeldUpload {
  std::uint32_t fileNumber = 0;
  std::uint32_t refusedAt = 0;  // time of the refusal
};

// The FTL0 upload client.
struct UploadState {
  int ftl0 = ftl0_state::kAwaitingLogin;
  bool inProgress = false;
  std::string fileName;          // upper case, in the satellite directory
  std::uint32_t fileNumber = 0;  // 0 for a new file
  std::uint32_t length = 0;
  UniqueFile file;               // open while data is sent
  std::uint32_t position = 0;    // next byte to send
  std::uint32_t bytesToUpload = 0;
  std::uint32_t bytesSent = 0;   // this file, since GO
  std::uint32_t startTime = 0;   // of the GO answer
  std::uint64_t startMs = 0;     // the same on the monotonic clock, for the rate
  std::uint16_t attemptCounter = 0;
  // Files that could not be read this session: not offered again until the
  // next satellite selection.
  std::set<std::string> unreadable;
  // Files refused this connection with a code that leaves them queued: not
  // offered again before the next connection.
  std::set<std::string> refusedThisConnection;
  // Held back, by file name, until the directory speaks for them (this session).
  std::map<std::string, HeldUpload> heldForDirectory;
  UploadStatusView* view = nullptr;  // the Upload Status window, when the program has one
};

// rand() as the station always had it: a seedable linear congruential
// generator giving 0..32767, so tests can fix the request choices.
struct RandomSource {
  std::uint32_t seed = 1;
  bool seeded = false;  // a test or an earlier session chose the seed
  int next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
  // r x k / 32768: 0..k-1.
  int below(int k) { return static_cast<int>(static_cast<long>(next()) * k / 32768); }
};

struct RequestsState {
  LinkState link;
  FillState fill;
  UploadState upload;
  RandomSource random;
};

}  // namespace corvan::engine
