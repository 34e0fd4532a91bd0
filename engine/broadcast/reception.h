// SPDX-License-Identifier: GPL-3.0-or-later
// Reception's hooks for the Engine: the dispatch hands directory and file
// broadcasts here, the session steps open and close the directory, the slots
// and the request table. The state lives in Engine::broadcast; this object
// only forwards, so the program makes one and passes it in EngineWiring.
#pragma once

#include "core/hooks.h"

namespace corvan::engine {

class ProgramBus;
class FillPolicyLink;

class BroadcastReception final : public ReceptionHooks {
 public:
  void onFileBroadcast(Engine& engine, const ReceivedFrame&, std::span<const std::uint8_t> data,
                       std::uint16_t length) override;
  void onDirectoryBroadcast(Engine& engine, const ReceivedFrame&, std::span<const std::uint8_t> data,
                            std::uint16_t length) override;
  void loadDirectory(Engine& engine) override;
  bool obtainRequestTable(Engine& engine) override;
  void closeSession(Engine& engine) override;
  bool slotHoldsFile(Engine& engine, int slot) override;
  bool directoryUpToDate(Engine& engine) override;
};

// Wires the other programs and the fill policy into the engine (either may
// be nullptr: nobody reachable / a policy that does nothing).
void wireReception(Engine& engine, ProgramBus* bus, FillPolicyLink* fillPolicy);

}  // namespace corvan::engine
