// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/services.h"

#include <filesystem>
#include <system_error>

#include <corvan/shared/keps_path.h>

#include "config/keps_capture.h"
#include "config/pass_log.h"
#include "config/satellite_switch.h"
#include "core/engine.h"

namespace corvan::engine {

// Forwards the engine's service calls to the modules that do the work, adding what the caller does
// not pass: the data-exchange object, the keps store's path and the current directory.
void EngineServices::startServices(Engine& engine) { m_dde.StartDdeService(engine); }

void EngineServices::stopServices(Engine&) { m_dde.StopDdeService(); }

void EngineServices::publishTelemetry(Engine&, const ReceivedFrame& frame) { m_dde.PublishTelemetry(frame.bytes); }

void EngineServices::onKepsText(Engine& engine, std::string_view text) {
  CaptureKeps(engine, text, shared::kepsStorePath(engine.settings.corvanDirectory));
}

void EngineServices::SwitchToHeardSatellite(Engine& engine, std::string_view callsign) {
  // The qualified name reaches the free function; unqualified, this member would call itself.
  engine::SwitchToHeardSatellite(engine, callsign);
}

void EngineServices::writePassLog(Engine& engine) {
  // The session's current directory is the satellite directory.
  std::error_code ec;
  const auto dir = std::filesystem::current_path(ec);
  // If the current directory cannot be read there is no place for the record, so none is written.
  if (!ec) WritePassRecord(engine, dir);
}

void EngineServices::clearStatistics(Engine& engine) { clearPassStatistics(engine); }

}  // namespace corvan::engine
