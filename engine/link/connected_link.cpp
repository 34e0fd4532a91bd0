// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/connected_link.h"

#include <algorithm>

#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "core/hooks.h"
#include "core/timer_ids.h"
#include "link/kiss.h"
#include "requests/fill_policy.h"
#include "requests/ftl0_upload.h"
#include "requests/modern_requests.h"
#include "requests/upload_status.h"

namespace corvan::engine {

namespace c = ax25_control;
using shared::CommandResponse;

namespace {

LinkState& linkOf(Engine& engine) { return engine.requestState.link; }

// Gives null for an id that belongs to none of the three timers; start and stop then do nothing.
LinkTimer* timerRecord(LinkState& l, int id) {
  if (id == l.t1.id) return &l.t1;
  if (id == l.t2.id) return &l.t2;
  if (id == l.t3.id) return &l.t3;
  return nullptr;
}

bool t1Running(Engine& engine) { return linkOf(engine).t1.running; }

// Puts address + rest into the transmit buffer and hands it to the KISS
// sender. The buffer is empty again afterwards whatever happened.
bool transmit(Engine& engine, CommandResponse marking, const shared::Ax25Address& destination,
              std::span<const std::uint8_t> rest) {
  const auto address = shared::buildAddressField(destination, linkOf(engine).source, marking);
  resetTransmitBuffer(engine);
  // The body goes in first and the address is put in front of it; if either does not fit, nothing
  // is handed to the sender.
  bool ok = txAppend(engine, rest) >= 0 && txPrepend(engine, address) >= 0;
  if (ok) ok = sendFrame(engine) == 1;
  resetTransmitBuffer(engine);
  return ok;
}

// The frame's kind with the P/F bit taken out (I frames: 0x00).
std::uint8_t kindOf(std::uint8_t control) {
  if ((control & 0x01) == 0) return 0x00;
  // Supervisory frames carry N(R) in the top three bits, which go together with P/F: 0x51, an RR
  // with N(R) 2 and the poll bit, becomes 0x01.
  if ((control & 0x03) == 0x01) return control & 0x0F;
  // In unnumbered frames the top bits are part of the kind, so only P/F is removed: 0x3F becomes
  // 0x2F, SABM.
  return control & static_cast<std::uint8_t>(~c::kPf);
}

// Both must be cleared together: SendPending uses outstanding as an index into the queue.
void freeQueue(LinkState& l) {
  l.queue.clear();
  l.outstanding = 0;
}

// "Acknowledge up to N(R)".
void acknowledgeUpTo(Engine& engine, std::uint8_t nr) {
  LinkState& l = linkOf(engine);
  // Numbers run modulo 8. With vs 1 and three frames in flight the oldest is 6; an N(R) of 1 lies
  // 3 ahead and frees all three, while 3 lies 5 ahead and is refused below.
  std::uint8_t oldest = static_cast<std::uint8_t>((l.vs - l.outstanding) & 7);
  // An N(R) outside the frames in flight acknowledges nothing: taken as
  // given it would free packets the peer never received.
  if (((nr - oldest) & 7) > l.outstanding) nr = oldest;
  int freed = 0;
  while (l.outstanding > 0 && oldest != nr) {
    if (!l.queue.empty()) l.queue.pop_front();
    --l.outstanding;
    // Each acknowledged packet is progress, so the retry count starts over.
    l.retryCount = 0;
    oldest = static_cast<std::uint8_t>((oldest + 1) & 7);
    ++freed;
  }
  // With nothing in flight there is nothing to retry: T1 gives way to the idle check T3.
  if (l.outstanding == 0) {
    stopLinkTimer(engine, l.t1.id);
    startLinkTimer(engine, l.t3.id);
  } else if (freed > 0) {
    // Some frames are still in flight, and they get a full T1 period from this acknowledgement on.
    startLinkTimer(engine, l.t1.id);
  }
  if (freed > 0) OnWindowOpened(engine);
}

// Send everything unacknowledged again from the head of the queue.
void rewind(LinkState& l) {
  // The payloads stay queued. With vs 5 and three in flight vs becomes 2, and SendPending repeats
  // the same packets under their old numbers.
  l.vs = static_cast<std::uint8_t>((l.vs - l.outstanding) & 7);
  l.outstanding = 0;
}

void answerPoll(Engine& engine) {
  LinkState& l = linkOf(engine);
  sendControlFrame(engine, c::kRr | c::kPf, CommandResponse::Response);
  // The RR just sent carried V(R), so it also served as the acknowledgement that was due.
  l.ackPending = false;
  stopLinkTimer(engine, l.t3.id);
}

void establish(Engine& engine) { Connect(engine); }

void onInformation(Engine& engine, std::uint8_t control, bool pf, std::span<const std::uint8_t> info) {
  LinkState& l = linkOf(engine);
  const std::uint8_t ns = (control >> 1) & 7;
  const std::uint8_t nr = (control >> 5) & 7;
  // The N(R) counts even when the frame itself is out of sequence, so it is used before N(S) is
  // tested.
  acknowledgeUpTo(engine, nr);
  // The acknowledgement may have stopped T1, but timer recovery depends on it to repeat the poll.
  if (l.state == link_state::kTimerRecovery && !t1Running(engine)) startLinkTimer(engine, l.t1.id);
  // A frame was missed or repeated. One REJ asks for V(R) again, and rejectSent holds back more
  // until the expected frame arrives; the payload is dropped.
  if (ns != l.vr) {
    if (!l.rejectSent) {
      l.rejectSent = true;
      sendControlFrame(engine, static_cast<std::uint8_t>(c::kRej | (pf ? c::kPf : 0)), CommandResponse::Response);
    }
    l.ackPending = false;
    stopLinkTimer(engine, l.t2.id);
    return;
  }
  l.rejectSent = false;
  // V(R) moves before the reply so that the RR names the next frame expected: after N(S) 7 it is
  // 0.
  l.vr = static_cast<std::uint8_t>((l.vr + 1) & 7);
  if (pf) {
    sendControlFrame(engine, c::kRr | c::kPf, CommandResponse::Response);
  } else {
    l.ackPending = true;
    startLinkTimer(engine, l.t2.id);
  }
  OnUploadPacket(engine, info.first(std::min(info.size(), kMaxInformation)));
}

void onSupervisoryConnected(Engine& engine, std::uint8_t kind, std::uint8_t nr, bool poll) {
  LinkState& l = linkOf(engine);
  if (kind == c::kRej) {
    l.remoteBusy = false;
    if (poll) answerPoll(engine);
    // The acknowledgement comes before the rewind, so that only packets the peer lacks are
    // repeated. SendPending, at the end of stateMachine, sends them and starts T1 again.
    acknowledgeUpTo(engine, nr);
    stopLinkTimer(engine, l.t1.id);
    startLinkTimer(engine, l.t3.id);
    rewind(l);
    return;
  }
  l.remoteBusy = kind == c::kRnr;
  if (poll) answerPoll(engine);
  acknowledgeUpTo(engine, nr);
}

void onSupervisoryRecovery(Engine& engine, std::uint8_t kind, std::uint8_t nr, bool poll, bool final) {
  LinkState& l = linkOf(engine);
  l.remoteBusy = kind == c::kRnr;
  // A final bit answers the poll sent on timer expiry, so its N(R) settles what the peer has
  // received.
  if (final) {
    stopLinkTimer(engine, l.t1.id);
    acknowledgeUpTo(engine, nr);
    // Packets still missing are sent again and the link stays in recovery; only a full
    // acknowledgement leads back to connected.
    if (l.outstanding > 0) {
      rewind(l);
    } else {
      startLinkTimer(engine, l.t3.id);
      SetLinkState(engine, link_state::kConnected);
    }
    return;
  }
  if (poll) sendControlFrame(engine, c::kRr | c::kPf, CommandResponse::Response);
  acknowledgeUpTo(engine, nr);
  if (kind == c::kRej && l.outstanding > 0) rewind(l);
  // Recovery must not be left without T1, or the poll would not be repeated.
  if (!t1Running(engine)) startLinkTimer(engine, l.t1.id);
}

// The frames every connected state treats alike. True when handled.
bool onUnnumberedConnected(Engine& engine, std::uint8_t kind, bool pf) {
  LinkState& l = linkOf(engine);
  const std::uint8_t f = pf ? c::kPf : 0;
  switch (kind) {
    case c::kDm:
      SetLinkState(engine, link_state::kDisconnected);
      return true;
    // A SABM on an open link is a reset by the peer: both sides count from 0 again, and the queued
    // packets are dropped with the old numbering.
    case c::kSabm:
      sendControlFrame(engine, c::kUa | f, CommandResponse::Response);
      l.rejectSent = l.remoteBusy = l.ackPending = false;
      freeQueue(l);
      stopLinkTimer(engine, l.t1.id);
      startLinkTimer(engine, l.t3.id);
      l.vs = l.vr = 0;
      SetLinkState(engine, link_state::kConnected);
      return true;
    case c::kDisc:
      freeQueue(l);
      sendControlFrame(engine, c::kUa | f, CommandResponse::Response);
      SetLinkState(engine, link_state::kDisconnected);
      return true;
    // Neither frame fits an open link, so the connection is set up afresh. The queue is kept and
    // goes out again after the UA.
    case c::kUa:
    case c::kFrmr:
      establish(engine);
      return true;
    default:
      return false;
  }
}

void stateMachine(Engine& engine, const ReceivedFrame& frame) {
  LinkState& l = linkOf(engine);
  const auto rest = frame.afterAddress();
  if (rest.empty()) return;
  const std::uint8_t control = rest[0];
  const std::uint8_t kind = kindOf(control);
  const bool pf = (control & c::kPf) != 0;
  // Poll and final share one bit; whether it asks or answers follows from the command or response
  // marking in the addresses.
  CommandResponse marking = shared::classifyAddressField(frame.destination, frame.source);
  if (isModernProtocol(engine)) marking = modernMarking(marking, kind, l.state);
  const bool poll = pf && marking == CommandResponse::Command;
  const bool final = pf && marking == CommandResponse::Response;
  const bool isI = (control & 0x01) == 0;
  std::span<const std::uint8_t> info;
  if (isI) {
    // An I frame without PID 0xF0 is not ours: no effect at all.
    if (rest.size() < 2 || rest[1] != kPidNoLayer3) return;
    info = rest.subspan(2);
  }
  const std::uint8_t f = pf ? c::kPf : 0;

  // While this is set SendPending sends nothing, so payloads queued by the handlers wait until the
  // frame is fully worked through. The early returns stand above it, and each path below reaches
  // the line that clears it.
  l.receiving = true;
  switch (l.state) {
    case link_state::kDisconnected:
      // With no connection each frame that gets here is answered with DM, its P/F bit copied.
      sendControlFrame(engine, c::kDm | f, CommandResponse::Response);
      break;
    case link_state::kAwaitingConnection:
      if (kind == c::kDm) {
        engine.log(kDarkRed, "Connect refused by satellite");
        freeQueue(l);
        SetLinkState(engine, link_state::kDisconnected);
      } else if (kind == c::kSabm) {
        // Both sides are calling at once: the peer's SABM is accepted, but the state changes only
        // when our own is answered by UA.
        sendControlFrame(engine, c::kUa | f, CommandResponse::Response);
      } else if (kind == c::kDisc) {
        sendControlFrame(engine, c::kDm | f, CommandResponse::Response);
      } else if (kind == c::kUa) {
        stopLinkTimer(engine, l.t1.id);
        startLinkTimer(engine, l.t3.id);
        l.vs = l.vr = 0;
        // Only the in-flight count is cleared. Packets queued before the connection stay and go
        // out from number 0.
        l.outstanding = 0;
        SetLinkState(engine, link_state::kConnected);
      }
      break;
    case link_state::kAwaitingRelease:
      if (kind == c::kDm || kind == c::kUa) SetLinkState(engine, link_state::kDisconnected);
      else if (kind == c::kSabm) sendControlFrame(engine, c::kDm | f, CommandResponse::Response);
      else if (kind == c::kDisc) sendControlFrame(engine, c::kUa | f, CommandResponse::Response);
      else if (pf) sendControlFrame(engine, c::kDm | c::kPf, CommandResponse::Response);
      break;
    case link_state::kConnected:
    case link_state::kTimerRecovery: {
      const std::uint8_t nr = (control >> 5) & 7;
      if (isI) {
        onInformation(engine, control, pf, info);
      } else if (kind == c::kRr || kind == c::kRnr || kind == c::kRej) {
        if (l.state == link_state::kConnected) onSupervisoryConnected(engine, kind, nr, poll);
        else onSupervisoryRecovery(engine, kind, nr, poll, final);
      } else {
        onUnnumberedConnected(engine, kind, pf);
      }
      break;
    }
    default:
      break;
  }
  l.receiving = false;
  SendPending(engine);
}

}  // namespace

void startLinkTimer(Engine& engine, int id) {
  LinkTimer* t = timerRecord(linkOf(engine), id);
  if (!t) return;
  t->running = true;
  engine.timers.start(t->id, t->periodMs);
}

void stopLinkTimer(Engine& engine, int id) {
  LinkTimer* t = timerRecord(linkOf(engine), id);
  if (!t) return;
  t->running = false;
  engine.timers.kill(t->id);
}

void resetLink(Engine& engine) {
  LinkState& l = linkOf(engine);
  // The fall to state 0 runs first, while the old timer records still stand, so that the
  // consequences of a lost link are carried out before the state is rebuilt.
  if (l.state != link_state::kDisconnected) SetLinkState(engine, link_state::kDisconnected);
  const CommsSettings& cs = engine.settings.comms;
  // Seven is the most that modulo 8 numbering allows; with eight in flight an N(R) could mean all
  // or none.
  l.maxFrame = static_cast<std::uint16_t>(std::clamp(cs.maxFrame, 1, 7));
  // 0 means retrying without limit, as onLinkTimer tests for n2 > 0.
  l.n2 = static_cast<std::uint16_t>(std::max(cs.retries, 0));
  l.t1 = {static_cast<std::uint32_t>(std::max(cs.retryTime, kMinRetryTimeMs)), timer_id::kLinkRetry, false};
  l.t2 = {500, timer_id::kLink500, false};
  l.t3 = {10000, timer_id::kLink10000, false};
  // The timers are killed by their fixed ids, not through the records, which have just been
  // replaced.
  for (int id : {timer_id::kLinkRetry, timer_id::kLink500, timer_id::kLink10000}) engine.timers.kill(id);
  freeQueue(l);
  l.vs = l.vr = 0;
  l.retryCount = 0;
  l.rejectSent = l.remoteBusy = l.ackPending = false;
  l.state = link_state::kDisconnected;
}

void sendControlFrame(Engine& engine, std::uint8_t control, CommandResponse marking) {
  LinkState& l = linkOf(engine);
  const std::uint8_t kind = kindOf(control);
  // Masking with 0x1F keeps P/F and clears room for V(R): 0x11 with V(R) 3 becomes 0x71.
  // Unnumbered kinds must pass unchanged, as their top bits are part of the code.
  if (kind == c::kRr || kind == c::kRej) control = static_cast<std::uint8_t>((control & 0x1F) | (l.vr << 5));
  const std::uint8_t body[] = {control};
  transmit(engine, marking, l.destination, body);
}

int SendUIFrame(Engine& engine, const shared::Ax25Address& destination, std::uint8_t pid,
                std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> rest;
  rest.reserve(body.size() + 2);
  rest.push_back(c::kUi);
  rest.push_back(pid);
  rest.insert(rest.end(), body.begin(), body.end());
  return transmit(engine, CommandResponse::Command, destination, rest) ? 1 : -1;
}

void Connect(Engine& engine) {
  LinkState& l = linkOf(engine);
  stopLinkTimer(engine, l.t3.id);
  l.remoteBusy = l.rejectSent = l.ackPending = false;
  l.retryCount = 0;
  sendControlFrame(engine, c::kSabm | c::kPf, CommandResponse::Command);
  startLinkTimer(engine, l.t1.id);
  SetLinkState(engine, link_state::kAwaitingConnection);
}

void Disconnect(Engine& engine) {
  LinkState& l = linkOf(engine);
  for (int id : {l.t1.id, l.t2.id, l.t3.id}) stopLinkTimer(engine, id);
  // A second call while the DISC is unanswered stops waiting for the UA.
  if (l.state == link_state::kAwaitingRelease) {
    SetLinkState(engine, link_state::kDisconnected);
    return;
  }
  if (l.state == link_state::kDisconnected) return;
  l.retryCount = 0;
  sendControlFrame(engine, c::kDisc | c::kPf, CommandResponse::Command);
  startLinkTimer(engine, l.t1.id);
  SetLinkState(engine, link_state::kAwaitingRelease);
}

void QueueIFramePayload(Engine& engine, std::vector<std::uint8_t> payload) {
  // Outside the connected states the payload just waits here, since SendPending then sends
  // nothing.
  linkOf(engine).queue.push_back(std::move(payload));
  SendPending(engine);
}

void OnLinkFrame(Engine& engine, const ReceivedFrame& frame) {
  const auto rest = frame.afterAddress();
  if (rest.empty()) return;
  // P/F is masked out so that 0x03 and 0x13 both count as UI. This comes before the address test,
  // so UI frames to other destinations are passed on too.
  if ((rest[0] & static_cast<std::uint8_t>(~c::kPf)) == c::kUi) {
    OnBroadcastResponse(engine, frame);
    return;
  }
  if (!shared::addressEqual(frame.destination, linkOf(engine).source)) return;
  stateMachine(engine, frame);
}

void SetLinkState(Engine& engine, int state) {
  LinkState& l = linkOf(engine);
  // The old state is kept so that onLinkDown runs on a real fall to 0 and not when the link was
  // already down.
  const int old = l.state;
  l.state = state;
  if (state == link_state::kDisconnected) {
    for (int id : {l.t1.id, l.t2.id, l.t3.id}) stopLinkTimer(engine, id);
    freeQueue(l);
    if (old != state) onLinkDown(engine);
  }
  if (uploadFilesWaiting(engine)) engine.requestState.upload.attemptCounter = 1;
}

void onLinkTimer(Engine& engine, int id) {
  LinkState& l = linkOf(engine);
  // With n2 3, Connect sends one SABM, three expiries repeat it and the fourth gives up.
  const bool exhausted = l.n2 > 0 && l.retryCount >= l.n2;
  if (id == l.t1.id) {
    switch (l.state) {
      case link_state::kAwaitingConnection:
        if (exhausted) {
          SetLinkState(engine, link_state::kDisconnected);
        } else {
          ++l.retryCount;
          sendControlFrame(engine, c::kSabm | c::kPf, CommandResponse::Command);
          startLinkTimer(engine, l.t1.id);
        }
        break;
      case link_state::kAwaitingRelease:
        if (exhausted) {
          SetLinkState(engine, link_state::kDisconnected);
        } else {
          ++l.retryCount;
          sendControlFrame(engine, c::kDisc | c::kPf, CommandResponse::Command);
          startLinkTimer(engine, l.t1.id);
        }
        break;
      case link_state::kConnected:
      case link_state::kTimerRecovery:
        // The first expiry in the connected state opens a new series of polls. The limit is
        // therefore tested again below, since exhausted was worked out from the old count.
        if (l.state == link_state::kConnected) l.retryCount = 0;
        if (l.n2 > 0 && l.retryCount >= l.n2) {
          engine.log(kDarkRed, "Retry count exceeded.  Returning to WAIT state.");
          sendControlFrame(engine, c::kDm | c::kPf, CommandResponse::Response);
          SetLinkState(engine, link_state::kDisconnected);
        } else {
          // A poll goes out instead of the data: the peer's answer tells which packets are
          // missing, if any.
          sendControlFrame(engine, c::kRr | c::kPf, CommandResponse::Command);
          l.ackPending = false;
          startLinkTimer(engine, l.t1.id);
          ++l.retryCount;
          SetLinkState(engine, link_state::kTimerRecovery);
        }
        break;
      default:
        // State 0 keeps no timer; a stray expiry stops it.
        stopLinkTimer(engine, l.t1.id);
        break;
    }
    refreshUploadWindow(engine);
  } else if (id == l.t2.id) {
    stopLinkTimer(engine, l.t2.id);
    if (l.state == link_state::kConnected || l.state == link_state::kTimerRecovery) {
      sendControlFrame(engine, c::kRr, CommandResponse::Response);
      l.ackPending = false;
    }
  } else if (id == l.t3.id) {
    stopLinkTimer(engine, l.t3.id);
    // The link has been quiet for the T3 period. A poll checks that the peer is still there, and
    // from here T1 governs the repeats.
    if (l.state == link_state::kConnected) {
      l.retryCount = 0;
      sendControlFrame(engine, c::kRr | c::kPf, CommandResponse::Command);
      l.ackPending = false;
      startLinkTimer(engine, l.t1.id);
      SetLinkState(engine, link_state::kTimerRecovery);
    }
  }
}

void SendPending(Engine& engine) {
  LinkState& l = linkOf(engine);
  if ((l.state == link_state::kConnected || l.state == link_state::kTimerRecovery) && !l.remoteBusy &&
      !l.receiving) {
    // The packet at index outstanding is the first unsent one. With maxFrame 4, six queued and two
    // in flight, two more go out.
    while (l.outstanding < l.queue.size() && l.outstanding < l.maxFrame) {
      const auto& payload = l.queue[l.outstanding];
      // N(S) sits in bits 1 to 3 and N(R) in bits 5 to 7: vs 2 and vr 5 give 0xA4.
      const std::uint8_t control = static_cast<std::uint8_t>(((l.vs & 7) << 1) | ((l.vr & 7) << 5));
      std::vector<std::uint8_t> rest;
      rest.reserve(payload.size() + 1);
      rest.push_back(control);
      rest.insert(rest.end(), payload.begin(), payload.end());
      // A refused frame leaves vs and outstanding as they were, so the same packet is tried at the
      // next call.
      if (!transmit(engine, CommandResponse::Command, l.destination, rest)) break;
      l.vs = static_cast<std::uint8_t>((l.vs + 1) & 7);
      ++l.outstanding;
      // The N(R) in this frame acknowledges what was received, so the delayed RR is no longer
      // needed.
      l.ackPending = false;
      stopLinkTimer(engine, l.t2.id);
      // T1 is started for the first frame in flight and not pushed back by later ones; T3 rests
      // meanwhile.
      if (!t1Running(engine)) {
        stopLinkTimer(engine, l.t3.id);
        startLinkTimer(engine, l.t1.id);
      }
    }
  }
  refreshUploadWindow(engine);
}

}  // namespace corvan::engine
