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

// The engine's end of the in-memory line: what it writes goes straight to
// the simulator at the current virtual time; what the simulator sends waits
// in the receive queue until the receive loop reads it.
class VirtualAir::AirPort final : public platform::CommPort {
 public:
  explicit AirPort(VirtualAir& air) : m_air(air) { m_air.m_portOpen = true; }
  ~AirPort() override {
    m_air.m_portOpen = false;
    m_air.m_toEngineQueue.clear();
  }
  bool configure(const platform::CommSettings&) override { return true; }
  int write(const std::uint8_t* data, std::size_t size) override {
    m_air.m_toSatellite += size;
    m_air.sim->receive(std::span(data, size), m_air.timers.nowMs());
    return static_cast<int>(size);
  }
  int read(std::uint8_t* out, std::size_t max) override {
    auto& q = m_air.m_toEngineQueue;
    const std::size_t n = std::min(max, q.size());
    std::copy_n(q.begin(), n, out);
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
  }
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return m_air.m_toEngineQueue.size(); }
  void flush(bool input) override {
    if (input) m_air.m_toEngineQueue.clear();
  }
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return "virtual air"; }

 private:
  VirtualAir& m_air;
};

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
      [this](std::string_view line) { simLog.emplace_back(line); });

  engine::EngineWiring w{sink,
                         host,
                         timers,
                         timers,
                         platform::Profile(m_root / "CORVAN.INI"),
                         [this](std::string_view, std::size_t, std::size_t) {
                           platform::CommOpenResult r;
                           r.port = std::make_unique<AirPort>(*this);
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
