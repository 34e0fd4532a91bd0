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

// A match must begin at the line's first character, so a prefix found further in doesn't count; an
// empty prefix matches any line, but still gives false while nothing is logged.
bool RecordingSink::loggedStarting(std::string_view prefix) const {
  return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text.rfind(prefix, 0) == 0; });
}

// Queue and flag are held by reference and belong to the caller, so both must outlive the port:
// the destructor still writes to them.
AirLinePort::AirLinePort(std::deque<std::uint8_t>& toEngine, bool& open,
                         std::function<void(std::span<const std::uint8_t>)> onWrite, std::string name)
    : m_toEngine(toEngine), m_open(open), m_onWrite(std::move(onWrite)), m_name(std::move(name)) {
  m_open = true;
}

AirLinePort::~AirLinePort() {
  m_open = false;
  m_toEngine.clear();
}

// The bytes are handed over before this returns and the whole size is reported as written, so
// there is never a partial write and nothing queues for output.
int AirLinePort::write(const std::uint8_t* data, std::size_t size) {
  m_onWrite(std::span(data, size));
  return static_cast<int>(size);
}

// Takes at most max bytes from the front in the order sent and leaves the rest for the next call;
// 0 means nothing was waiting.
int AirLinePort::read(std::uint8_t* out, std::size_t max) {
  const std::size_t n = std::min(max, m_toEngine.size());
  std::copy_n(m_toEngine.begin(), n, out);
  m_toEngine.erase(m_toEngine.begin(), m_toEngine.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int>(n);
}

void AirLinePort::flush(bool input) {
  if (input) m_toEngine.clear();
}

namespace {

std::string callsignOf(const AirConfig& config, std::size_t i) {
  return i == 0 ? config.station : "STN" + std::to_string(i);
}

// Each station's folders: its own root (short: the engine keeps 39
// characters of the path) with the satellite folder in it.
std::vector<std::unique_ptr<AirStation>> makeStations(const AirConfig& config) {
  std::vector<std::unique_ptr<AirStation>> out;
  // A configured count of 0 still makes one station, because VirtualAir binds its references to
  // m_stations[0].
  for (std::size_t i = 0; i < std::max<std::size_t>(1, config.stations); ++i) {
    auto st = std::make_unique<AirStation>(i, callsignOf(config, i));
    out.push_back(std::move(st));
  }
  return out;
}

}  // namespace

// Environment and working directory belong to the whole process, so the last station entered holds
// them for all.
void AirStation::enter() const {
  ::setenv("CORVAN_HOME", m_root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
  std::error_code ec;
  std::filesystem::current_path(m_sat, ec);
}

VirtualAir::VirtualAir(AirConfig config, satsim::FileStore store)
    : m_stations(makeStations(config)),
      timers(m_stations[0]->timers),
      sink(m_stations[0]->sink),
      host(m_stations[0]->host),
      engine(m_stations[0]->engine),
      beforeSatellite(m_stations[0]->beforeSatellite),
      onUplink(m_stations[0]->onUplink) {
  std::error_code ec;
  m_oldCwd = std::filesystem::current_path(ec);
  auto lossOf = [&](std::size_t i) { return i < config.stationLoss.size() ? config.stationLoss[i] : config.sim.lossRate; };
  config.sim.unixStart = kAirStart;
  config.sim.lossRate = lossOf(0);
  // What the satellite sends reaches a station's engine while it has the port.
  auto lineTo = [](AirStation& st) {
    // Capturing the station by reference works because each one sits behind a unique_ptr and keeps
    // its address.
    return [&st](std::span<const std::uint8_t> bytes) {
      // Bytes dropped here are not counted in m_toEngine either.
      if (!st.m_portOpen) return;  // nobody listening
      st.m_toEngine += bytes.size();
      st.m_toEngineQueue.insert(st.m_toEngineQueue.end(), bytes.begin(), bytes.end());
    };
  };
  sim = std::make_unique<satsim::Simulator>(config.sim, std::move(store), lineTo(*m_stations[0]),
                                            [this](std::string_view line) {
                                              simLog.emplace_back(line);
                                              // Pushed together with the text, so simLogMs[i] is
                                              // the time of simLog[i], read from station 0's
                                              // clock.
                                              simLogMs.push_back(timers.nowMs());
                                            });
  for (auto& st : m_stations) {
    // Station 0 got its line in the simulator's constructor; the others are added in index order.
    // With seed 7, station 2 draws from seed 9.
    if (st->index > 0)
      sim->addStation(lineTo(*st), satsim::GroundStation{lossOf(st->index),
                                                         config.sim.seed + static_cast<std::uint32_t>(st->index)});
    StationHooks hooks{config.reception, config.requests, config.services};
    if (st->index > 0) hooks = config.hooksOf ? config.hooksOf(st->index) : StationHooks{};
    makeEngine(*st, config, hooks);
  }
  // makeEngine leaves the process in the last station's folders, so go back to station 0.
  m_stations[0]->enter();
}

void VirtualAir::makeEngine(AirStation& st, const AirConfig& config, StationHooks hooks) {
  std::string tmpl = "/tmp/cvh-XXXXXX";
  if (::mkdtemp(tmpl.data())) st.m_root = tmpl;
  st.m_sat = st.m_root / "sat";
  std::filesystem::create_directories(st.m_sat);
  // satelliteKeys and commsKeys are pasted directly in front of "Name=", so each non-empty one
  // must end in a newline or it would run into that key.
  const std::string ini = "[General]\nSatellites=1\nComms Settings=1\nCorvan Directory=" + st.m_root.string() +
                          "\n"
                          "[Station]\nCallsign=" + st.callsign + "\n"
                          "[Satellite 1]\n" + config.satelliteKeys +
                          "Name=PACSIM\nSatellite Directory=" + st.m_sat.string() +
                          "\nComms Setting=SIM\n"
                          "BBS Callsign=" + config.sim.bbsCall + "\nBdcst Callsign=" + config.sim.broadcastCall +
                          "\nUse Clock=1\nRun Postie=0\n"
                          "[Comms 1]\n" + config.commsKeys + "Name=SIM\nPort=1\nTNC Type=8\n" + config.moreSections;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Profile is given its path below.
  std::ofstream(st.m_root / "CORVAN.INI", std::ios::binary) << ini;
  st.enter();

  engine::EngineWiring w{st.sink,
                         st.host,
                         st.timers,
                         st.timers,
                         platform::Profile(st.m_root / "CORVAN.INI"),
                         [this, &st](std::string_view, std::size_t, std::size_t) {
                           platform::CommOpenResult r;
                           // Each open makes a new port over the station's same queue and flag.
                           r.port = std::make_unique<AirLinePort>(
                               st.m_toEngineQueue, st.m_portOpen,
                               [this, &st](std::span<const std::uint8_t> bytes) {
                                 // Counted and shown to onUplink before beforeSatellite may drop
                                 // it, so bytesToSatellite includes frames lost on purpose.
                                 st.m_toSatellite += bytes.size();
                                 if (st.onUplink) st.onUplink(bytes);
                                 if (st.beforeSatellite && st.beforeSatellite(bytes)) return;
                                 sim->receive(st.index, bytes, st.timers.nowMs());
                               },
                               "virtual air");
                           return r;
                         },
                         hooks.reception,
                         hooks.requests,
                         hooks.services};
  st.engine = std::make_unique<engine::Engine>(std::move(w));
  st.timers.setCallback([&st](int id) { engine::onTimer(*st.engine, id); });
}

// Engines go first, while the simulator and the stations' queues still exist for anything written
// on closing. Each timer callback dereferences its engine, so it is cleared right after.
VirtualAir::~VirtualAir() {
  for (auto& st : m_stations) {
    if (several()) st->enter();
    st->engine.reset();
    st->timers.setCallback({});
  }
  std::error_code ec;
  // Leave the scratch folders before they are removed.
  std::filesystem::current_path(m_oldCwd, ec);
  for (auto& st : m_stations) std::filesystem::remove_all(st->m_root, ec);
}

void VirtualAir::start() {
  for (auto& st : m_stations) {
    st->enter();
    engine::startEngine(*st->engine, "PACSIM");
  }
  if (several()) m_stations[0]->enter();
}

void VirtualAir::deliver(AirStation& st) {
  if (st.m_toEngineQueue.empty()) return;
  if (several()) st.enter();
  engine::onReceiveNotice(*st.engine);
}

// Each step advances the station clocks first, then the simulator to that same time, then delivers
// what it sent. All stations move by equal steps, so station 0's clock stands for all; run(0) does
// nothing.
void VirtualAir::run(std::uint64_t ms) {
  const std::uint64_t end = timers.nowMs() + ms;
  while (timers.nowMs() < end) {
    const std::uint64_t now = timers.nowMs();
    const std::uint64_t due = sim->nextDueMs();
    // Small steps keep the engine's timers close to their periods; bytes
    // from the satellite reach the engine in the step they were sent.
    std::uint64_t step = due > now ? std::min<std::uint64_t>(due - now, 20) : 1;
    // At 100 ms, something due at 107 gives a step of 7, at 500 gives 20, and already due gives 1,
    // so time always moves on. If the run ends at 105, the 7 is cut to 5.
    step = std::min(step, end - now);
    for (auto& st : m_stations) {
      if (several()) st->enter();
      st->timers.advance(step);
    }
    sim->advance(timers.nowMs());
    for (auto& st : m_stations) deliver(*st);
    if (afterStep) afterStep();
  }
  if (several()) m_stations[0]->enter();
}

}  // namespace corvan::harness
