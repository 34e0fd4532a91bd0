// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/request_module.h"

#include <string>

#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/connected_link.h"
#include "requests/fill_policy.h"
#include "requests/ftl0_upload.h"
#include "requests/modern_requests.h"
#include "requests/request_pacing.h"

namespace corvan::engine {

namespace {

// The text of a UI frame behind control and PID.
std::string_view uiText(const ReceivedFrame& frame) {
  // The result is a view into the received bytes, not a copy, so it must not be kept beyond them.
  // Fewer than two bytes behind the address give an empty text instead of a read past the end.
  const auto rest = frame.afterAddress();
  if (rest.size() < 2) return {};
  return {reinterpret_cast<const char*>(rest.data() + 2), rest.size() - 2};
}

// The modern servers end their texts with a NUL.
std::string_view textOf(const Engine& e, const ReceivedFrame& frame) {
  return isModernProtocol(e) ? withoutTrailingNuls(uiText(frame)) : uiText(frame);
}

}  // namespace

// Both branches take the raw text: trailing NULs are not cut here, unlike in the two hooks below,
// which go through textOf().
void RequestModule::onQueueAnnouncement(Engine& e, const ReceivedFrame& f) {
  if (isModernProtocol(e)) modernQueueAnnouncement(e, uiText(f));
  else OnQueueAnnouncement(e, uiText(f));
}
void RequestModule::onQueueState(Engine& e, const ReceivedFrame& f) { engine::onQueueState(e, textOf(e, f)); }
void RequestModule::onBbsStatus(Engine& e, const ReceivedFrame& f) { OnBbsStatus(e, textOf(e, f)); }
void RequestModule::onLinkFrame(Engine& e, const ReceivedFrame& f) { OnLinkFrame(e, f); }

void RequestModule::onTimer(Engine& e, int id) {
  switch (id) {
    case timer_id::kAutoRequest:
      engine::OnAutoIdle(e);
      break;
    case timer_id::kAnswerWait:
      onAnswerWait(e);
      break;
    case timer_id::kUploadStart:
      onUploadTimer(e);
      break;
    default:
      // An id not named above goes on with its number, so a new timer of this module needs its own
      // case or the link code receives it.
      onLinkTimer(e, id);
      break;
  }
}

// The engine:: prefix is needed: the member of the same name hides the free function, and without
// the prefix the call would come back here without end.
void RequestModule::resetLink(Engine& e) { engine::resetLink(e); }

bool RequestModule::setOwnCallsign(Engine& e, std::string_view callsign) {
  return shared::encodeAddress(callsign, e.requestState.link.source) == 0;
}

// Called at every satellite selection, after its settings and request table
// are loaded: the per-satellite resets of the policy and the uploader.
bool RequestModule::setBbsCallsign(Engine& e, std::string_view callsign) {
  // Seeded once only: a later satellite selection finds `seeded` set and carries on the same
  // number sequence, which keeps a run with a fixed seed repeatable.
  RandomSource& random = e.requestState.random;
  if (!random.seeded) {
    random.seed = m_seed ? *m_seed : static_cast<std::uint32_t>(e.clock.nowMs() ^ e.now());
    random.seeded = true;
  }
  // The resets come before the callsign is encoded, so they take effect even when the result is
  // false.
  resetFillPolicy(e);
  resetUploader(e);
  return shared::encodeAddress(callsign, e.requestState.link.destination) == 0;
}

void RequestModule::stopLink(Engine& e) {
  UploadState& u = e.requestState.upload;
  if (e.requestState.link.state != link_state::kDisconnected) {
    SetLinkState(e, link_state::kDisconnected);
  } else if (u.inProgress) {
    // An attempt waiting for its connect ends with the session too.
    onLinkDown(e);
  }
  // Killed last and in either case, so a start armed by the steps above does not outlive the
  // session.
  e.timers.kill(timer_id::kUploadStart);
}

std::uint32_t RequestModule::pickFillTarget(Engine& e) { return PickFillTarget(e, false); }

bool RequestModule::hasFillTarget(Engine& e) { return e.requestState.fill.target != 0; }
void RequestModule::OnAutoIdle(Engine& e) { engine::OnAutoIdle(e); }
void RequestModule::clearDirectoryLock(Engine& e) { e.requestState.fill.directoryLock = false; }
void RequestModule::OnNewDirectoryEntry(Engine& e, std::uint32_t f, char letter) {
  engine::OnNewDirectoryEntry(e, f, letter);
}
void RequestModule::onFileDownloaded(Engine& e, std::uint32_t f) { engine::onFileDownloaded(e, f); }
void RequestModule::onFileHeard(Engine& e, std::uint32_t f) { engine::onFileHeard(e, f); }
void RequestModule::requestNow(Engine& e, std::uint32_t budget) { engine::requestNow(e, budget); }
void RequestModule::uploadQueued(Engine& e) { engine::uploadQueued(e); }

// Only the pointer is stored: the caller keeps ownership and must pass nullptr before the window
// goes away.
void setUploadStatusView(Engine& engine, UploadStatusView* view) { engine.requestState.upload.view = view; }

}  // namespace corvan::engine
