// SPDX-License-Identifier: GPL-3.0-or-later
// The service hooks the program hands to its Engine: equations (from the
// equations module), the telemetry data-exchange service, keps capture,
// switching to a heard satellite and the pass log.
#pragma once

#include "config/dde_service.h"
#include "config/equations.h"

namespace corvan::engine {

class EngineServices final : public EquationServiceHooks {
 public:
  // Without a factory the data-exchange service cannot start (its failure
  // is logged at start-up).
  explicit EngineServices(DdeServerFactory factory = {}) : m_dde(std::move(factory)) {}

  void startServices(Engine& engine) override;
  void stopServices(Engine& engine) override;
  void publishTelemetry(Engine& engine, const ReceivedFrame& frame) override;
  void onKepsText(Engine& engine, std::string_view text) override;
  void SwitchToHeardSatellite(Engine& engine, std::string_view callsign) override;
  void writePassLog(Engine& engine) override;
  void clearStatistics(Engine& engine) override;

  DdeTelemetryService& dde() { return m_dde; }

 private:
  DdeTelemetryService m_dde;
};

}  // namespace corvan::engine
