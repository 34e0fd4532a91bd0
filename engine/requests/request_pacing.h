// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing of the station's own broadcast requests: what of ours the
// satellite's queue holds, the watch for its answer and the asking again,
// and the request queued ahead of the one being served.
//
// The satellite answers a request at once ("OK CALL" or "NO -n CALL") and
// lists its queue on every change. So a request with no answer within
// "Answer Wait" ms was lost (or its answer was): it is sent again after a
// short random wait, three times at most; after that the station waits for
// the next queue list as it always did. Once a request of ours is being
// served (first in the list, or its file heard), one more is queued behind
// it, so that the channel never falls silent between the two. Fair to the
// others: never more than one request queued ahead of the one served, never
// two requests within kRequestSpacingMs, none while the list shows the
// station twice.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "requests/fill_policy.h"

namespace corvan::engine {

struct Engine;

inline constexpr std::uint32_t kRequestSpacingMs = 2000;  // at least this between two requests
inline constexpr int kMaxMisses = 3;                      // unanswered requests in a row before waiting
inline constexpr std::size_t kMaxOwnQueued = 2;           // the one served and one ahead
inline constexpr std::uint32_t kQuietChannelMs = 2500;    // no broadcast heard: ours were served
inline constexpr std::uint64_t kAskedForgetMs = 120000;    // a request not served by then was lost or dropped

// A request was sent: it joins the station's own list and its answer is awaited.
// holes: as asked, in order; empty with a file number: the whole file.
void noteRequestSent(Engine& engine, bool directory, std::uint32_t fileNumber, std::vector<RequestedHole> holes);

// Whether a request may go out now. When only the spacing stands in the way,
// the request cycle is scheduled for when it may.
bool mayRequestNow(Engine& engine);

// Whether one of ours is being served with nothing queued behind it.
bool queueAheadDue(const Engine& engine);

// An answer to this station: "OK" (ok) or "NO -n". Returns the file number of
// the request it answers (0: a directory request, or none known).
std::uint32_t onOwnAnswer(Engine& engine, bool ok);

// Timer kAnswerWait: the newest request has no answer.
void onAnswerWait(Engine& engine);

// A queue list heard, its entries (callsigns with "\D" for directory
// requests). True when the station's own requests decided what to do next;
// false leaves it to the classic rules.
bool onOwnQueueList(Engine& engine, const std::vector<std::string_view>& entries, std::string_view call);

// The broadcast moved on to this file.
void onFileHeard(Engine& engine, std::uint32_t fileNumber);

// Starts the request cycle after the short random wait (100 ms up to just under 1 s).
void scheduleSoon(Engine& engine);

// The holes of `holes` that an answer serving `asked` in ascending order has
// already passed: inside the asked ranges and below the last byte received
// in them. asked empty: the whole file. fileSize 0: not yet known.
std::vector<Hole> holesPassed(const std::vector<Hole>& holes, const std::vector<RequestedHole>& asked,
                              std::uint32_t fileSize);

// The station asked for the file within kAskedForgetMs, was not refused and
// has not heard it broadcast since. The answer may have been lost while the
// request was taken: a request queued ahead passes over such a file.
bool askedAndAwaited(const Engine& engine, std::uint32_t fileNumber);

// Session start: nothing of ours is queued.
void resetPacing(Engine& engine);

}  // namespace corvan::engine
