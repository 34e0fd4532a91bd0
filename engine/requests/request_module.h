// SPDX-License-Identifier: GPL-3.0-or-later
// The requests module as the Engine sees it: the frame, timer and session
// hooks of the dispatch (RequestHooks) and what reception asks of the fill
// policy (FillPolicyLink). It keeps no state of its own (that lives in
// Engine::requestState); the program makes one, passes it as
// EngineWiring::requests and to wireReception(), and may give it the
// Upload Status window.
#pragma once

#include <cstdint>
#include <optional>

#include "broadcast/fill_policy_link.h"
#include "core/hooks.h"

namespace corvan::engine {

class UploadStatusView;

class RequestModule final : public RequestHooks, public FillPolicyLink {
 public:
  // A fixed seed makes the random request choices repeatable (tests); without
  // one the first satellite selection seeds from the clock.
  explicit RequestModule(std::optional<std::uint32_t> seed = std::nullopt) : m_seed(seed) {}

  // RequestHooks
  void onQueueAnnouncement(Engine&, const ReceivedFrame&) override;
  void onQueueState(Engine&, const ReceivedFrame&) override;
  void onBbsStatus(Engine&, const ReceivedFrame&) override;
  void onLinkFrame(Engine&, const ReceivedFrame&) override;
  void onTimer(Engine&, int timerId) override;
  void resetLink(Engine&) override;
  bool setOwnCallsign(Engine&, std::string_view callsign) override;
  bool setBbsCallsign(Engine&, std::string_view callsign) override;
  void stopLink(Engine&) override;
  std::uint32_t pickFillTarget(Engine&) override;

  // FillPolicyLink
  bool hasFillTarget(Engine&) override;
  void OnAutoIdle(Engine&) override;
  void clearDirectoryLock(Engine&) override;
  void OnNewDirectoryEntry(Engine&, std::uint32_t fileNumber, char letter) override;
  void onFileDownloaded(Engine&, std::uint32_t fileNumber) override;
  void onFileHeard(Engine&, std::uint32_t fileNumber) override;
  void requestNow(Engine&, std::uint32_t maxRequestBytes) override;
  void uploadQueued(Engine&) override;

 private:
  std::optional<std::uint32_t> m_seed;
};

// Gives the engine its Upload Status window (nullptr: none).
void setUploadStatusView(Engine& engine, UploadStatusView* view);

}  // namespace corvan::engine
