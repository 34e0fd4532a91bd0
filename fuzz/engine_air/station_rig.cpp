// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_rig.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <corvan/platform/comm.h>
#include <corvan/platform/profile.h>

#include "config/session.h"
#include "core/events.h"
#include "core/timer_ids.h"
#include "link/kiss.h"

namespace corvan::robust {

// Runs an engine on a port in memory, on virtual time and on settings written into the rig's own
// folder. Bytes given to feed wait in m_input until the engine reads them through Port, while its
// writes go straight to the transmit hook. The engine is started once; after that, endPass and
// beginPass can close and reopen its pass state on the same port as long as passesPossible holds.
// Log lines end in TailSink, which counts them all but keeps just the latest for the searches.
void TailSink::log(engine::Colour colour, std::string_view text) {
  ++m_all;
  if (colour == engine::kRed) ++m_red;
  // With nothing kept the counters still run, but the searches below find no line.
  if (m_keep == 0) return;
  m_lines.emplace_back(text);
  if (m_lines.size() > m_keep) m_lines.pop_front();
}

bool TailSink::logged(std::string_view text) const {
  return std::find(m_lines.begin(), m_lines.end(), text) != m_lines.end();
}

bool TailSink::loggedStarting(std::string_view prefix) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

std::size_t TailSink::countContaining(std::string_view part) const {
  return static_cast<std::size_t>(std::count_if(
      m_lines.begin(), m_lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The engine's end of the line: writes go to `transmit` at once, reads take
// what the caller fed.
class StationRig::Port final : public platform::CommPort {
 public:
  // m_portOpen follows the life of this object, which is how feed, close and passesPossible learn
  // that the engine has let go of its port.
  explicit Port(StationRig& rig) : m_rig(rig) { m_rig.m_portOpen = true; }
  ~Port() override {
    m_rig.m_portOpen = false;
    m_rig.m_input.clear();
  }
  bool configure(const platform::CommSettings&) override { return true; }
  // Reports the whole block as written even when no transmit hook is set; the bytes are then
  // dropped.
  int write(const std::uint8_t* data, std::size_t size) override {
    if (m_rig.transmit) m_rig.transmit(std::span(data, size));
    return static_cast<int>(size);
  }
  // Takes the oldest bytes first, up to max, and returns 0 when none wait.
  int read(std::uint8_t* out, std::size_t max) override {
    auto& q = m_rig.m_input;
    const std::size_t n = std::min(max, q.size());
    std::copy_n(q.begin(), n, out);
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
  }
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return m_rig.m_input.size(); }
  void flush(bool input) override {
    if (input) m_rig.m_input.clear();
  }
  // There is no descriptor to watch; feed gives the receive notice itself.
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return "station rig"; }

 private:
  StationRig& m_rig;
};

// satelliteKeys is put in directly before the Name key, so a text that is not empty must end with
// a newline or its last key would swallow Name.
std::string stationIni(const RigOptions& o, const std::filesystem::path& sat) {
  return "[General]\nSatellites=1\nComms Settings=1\nCorvan Directory=" + o.root.string() +
         "\n[Station]\nCallsign=" + o.station + "\n[Satellite 1]\n" + o.satelliteKeys +
         "Name=PACSIM\nSatellite Directory=" + sat.string() + "\nComms Setting=SIM\nBBS Callsign=" + o.bbsCall +
         "\nBdcst Callsign=" + o.broadcastCall +
         "\nUse Clock=1\nRun Postie=0\nAOS Delay=0\nMaximise Upload=0\n"
         "[Comms 1]\nName=SIM\nPort=1\nTNC Type=" + std::to_string(o.tncType) + "\nTest SMACK=0\n";
}

StationRig::StationRig(RigOptions options)
    : timers(options.unixStart), sink(options.keepLines), requests(options.seed), m_options(std::move(options)) {
  m_sat = m_options.root / "sat";
  std::error_code ec;
  std::filesystem::create_directories(m_sat, ec);
  const auto iniPath = m_options.root / "CORVAN.INI";
  // A settings file already in the folder is kept, so a new rig on the same root runs with the old
  // file, whatever its options say.
  if (!std::filesystem::exists(iniPath, ec)) std::ofstream(iniPath, std::ios::binary) << stationIni(m_options, m_sat);

  engine::EngineWiring w{sink,
                         host,
                         timers,
                         timers,
                         platform::Profile(iniPath),
                         [this](std::string_view, std::size_t, std::size_t) {
                           platform::CommOpenResult r;
                           r.port = std::make_unique<Port>(*this);
                           return r;
                         },
                         &reception,
                         &requests,
                         &services};
  engine = std::make_unique<engine::Engine>(std::move(w));
  engine::wireReception(*engine, nullptr, &requests);
  timers.setCallback([this](int id) { engine::onTimer(*engine, id); });
}

// The callback goes first, so no timer can reach an engine that is gone. The engine is then
// destroyed by hand while the rig's members still live, because the destructor of a Port it holds
// writes to them.
StationRig::~StationRig() {
  timers.setCallback({});
  engine.reset();
}

void StationRig::start() { engine::startEngine(*engine, "PACSIM"); }

// Bytes fed while the port is closed are dropped.
void StationRig::feed(std::span<const std::uint8_t> kiss) {
  if (!m_portOpen) return;
  m_input.insert(m_input.end(), kiss.begin(), kiss.end());
  // The readable notice is level-triggered: it comes again while bytes wait
  // in the port or in the receiver's read chunk (an overlong frame returns
  // early), as long as each round takes some.
  auto waiting = [this] { return m_input.size() + (engine->kiss.inputLen - engine->kiss.inputPos); };
  // Starting one above the count lets the first round run. From 300 bytes, a round that leaves 200
  // is followed by another; if that one also leaves 200, the loop ends and the rest waits for the
  // next feed.
  for (std::size_t before = waiting() + 1; waiting() > 0 && waiting() < before && m_portOpen;) {
    before = waiting();
    engine::onReceiveNotice(*engine);
  }
}

void StationRig::advance(std::uint64_t ms) { timers.advance(ms); }

void StationRig::close() {
  engine::onClose(*engine);
  // The leave sequence and the port's close run on timers.
  for (int i = 0; i < 50 && m_portOpen; ++i) timers.advance(100);
  engine::onDestroy(*engine);
}

void StationRig::endPass() { engine::closePassState(*engine); }

// Clears by hand what the engine carries over from the pass before, such as the receiver's state
// and the seeded mark; otherwise the result of one input could depend on earlier ones. If the pass
// state does not open, the remaining steps are skipped, so callers check passesPossible before
// feeding.
void StationRig::beginPass() {
  engine::Engine& e = *engine;
  engine::resetReceiver(e);
  e.requestState.random.seeded = false;
  e.broadcast.files.checksumRetried.clear();
  if (!engine::openPassState(e)) return;
  e.requests.setBbsCallsign(e, e.settings.bbsCallsign);
  e.services.clearStatistics(e);
  // The timer may still run from the pass before, and is then left as it is.
  if (!e.timers.isRunning(engine::timer_id::kPoll)) e.timers.start(engine::timer_id::kPoll, 3000);
}

bool StationRig::passesPossible() const { return m_portOpen && engine->core.sessionOpen; }

// The satellite folder is emptied but not removed, since KeptStation makes it the working folder.
// In the root, the settings file and the run folder stay too, so the running engine keeps them
// between passes.
void StationRig::emptyFolders() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(m_sat, ec)) std::filesystem::remove_all(e.path(), ec);
  for (const auto& e : std::filesystem::directory_iterator(m_options.root, ec)) {
    const auto name = e.path().filename();
    if (name != "CORVAN.INI" && name != "run" && e.path() != m_sat) std::filesystem::remove_all(e.path(), ec);
  }
}

}  // namespace corvan::robust
