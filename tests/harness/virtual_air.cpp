// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_air.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include <corvan/platform/profile.h>

#include "core/events.h"

namespace corvan::harness {

bool RecordingSink::logged(std::string_view text) const {
  return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; });
}

bool RecordingSink::loggedStarting(std::string_view prefix) const {
  return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text.rfind(prefix, 0) == 0; });
}

AirLinePort::AirLinePort(std::deque<std::uint8_t>& toEngine, bool& open,
                         std::function<void(std::span<const std::uint8_t>)> onWrite, std::string name)
    : m_toEngine(toEngine), m_open(open), m_onWrite(std::move(onWrite)), m_name(std::move(name)) {
  m_open = true;
}

AirLinePort::~AirLinePort() {
  m_open = false;
  m_toEngine.clear();
}

int AirLinePort::write(const std::uint8_t* data, std::size_t size) {
  m_onWrite(std::span(data, size));
  return static_cast<int>(size);
}

int AirLinePort::read(std::uint8_t* out, std::size_t max) {
  const std::size_t n = std::min(max, m_toEngine.size());
  std::copy_n(m_toEngine.begin(), n, out);
  m_toEngine.erase(m_toEngine.begin(), m_toEngine.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int>(n);
}

void AirLinePort::flush(bool input) {
  if (input) m_toEngine.clear();
}

VirtualAir::VirtualAir(AirConfig config, satsim::FileStore store) {
  std::string tmpl = "/tmp/cvh-XXXXXX";  // short: the engine keeps 39 characters of the path
  if (::mkdtemp(tmpl.data())) m_root = tmpl;
  m_sat = m_root / "sat";
  std::filesystem::create_directories(m_sat);
  std::error_code ec;
  m_oldCwd = std::filesystem::current_path(ec);
  ::setenv("CORVAN_HOME", m_root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);

  const std::string ini = "[General]\nSatellites=1\nComms Settings=1\nCorvan Directory=" + m_root.string() +
                          "\n"
                          "[Station]\nCallsign=" + config.station + "\n"
                          "[Satellite 1]\n" + config.satelliteKeys +
                          "Name=PACSIM\nSatellite Directory=" + m_sat.string() +
                          "\nComms Setting=SIM\n"
                          "BBS Callsign=" + config.sim.bbsCall + "\nBdcst Callsign=" + config.sim.broadcastCall +
                          "\nUse Clock=1\nRun Postie=0\n"
                          "[Comms 1]\n" + config.commsKeys + "Name=SIM\nPort=1\nTNC Type=8\n";
  std::ofstream(m_root / "CORVAN.INI", std::ios::binary) << ini;

  config.sim.unixStart = kAirStart;
  sim = std::make_unique<satsim::Simulator>(
      config.sim, std::move(store),
      [this](std::span<const std::uint8_t> bytes) {
        if (!m_portOpen) return;  // nobody listening
        m_toEngine += bytes.size();
        m_toEngineQueue.insert(m_toEngineQueue.end(), bytes.begin(), bytes.end());
      },
      [this](std::string_view line) {
        simLog.emplace_back(line);
        simLogMs.push_back(timers.nowMs());
      });

  engine::EngineWiring w{sink,
                         host,
                         timers,
                         timers,
                         platform::Profile(m_root / "CORVAN.INI"),
                         [this](std::string_view, std::size_t, std::size_t) {
                           platform::CommOpenResult r;
                           r.port = std::make_unique<AirLinePort>(
                               m_toEngineQueue, m_portOpen,
                               [this](std::span<const std::uint8_t> bytes) {
                                 m_toSatellite += bytes.size();
                                 if (onUplink) onUplink(bytes);
                                 if (beforeSatellite && beforeSatellite(bytes)) return;
                                 sim->receive(bytes, timers.nowMs());
                               },
                               "virtual air");
                           return r;
                         },
                         config.reception,
                         config.requests,
                         config.services};
  engine = std::make_unique<engine::Engine>(std::move(w));
  timers.setCallback([this](int id) { engine::onTimer(*engine, id); });
}

VirtualAir::~VirtualAir() {
  engine.reset();
  timers.setCallback({});
  std::error_code ec;
  std::filesystem::current_path(m_oldCwd, ec);
  std::filesystem::remove_all(m_root, ec);
}

void VirtualAir::start() { engine::startEngine(*engine, "PACSIM"); }

void VirtualAir::deliver() {
  if (!m_toEngineQueue.empty()) engine::onReceiveNotice(*engine);
}

void VirtualAir::run(std::uint64_t ms) {
  const std::uint64_t end = timers.nowMs() + ms;
  while (timers.nowMs() < end) {
    const std::uint64_t now = timers.nowMs();
    const std::uint64_t due = sim->nextDueMs();
    // Small steps keep the engine's timers close to their periods; bytes
    // from the satellite reach the engine in the step they were sent.
    std::uint64_t step = due > now ? std::min<std::uint64_t>(due - now, 20) : 1;
    step = std::min(step, end - now);
    timers.advance(step);
    sim->advance(timers.nowMs());
    deliver();
  }
}

}  // namespace corvan::harness
