// SPDX-License-Identifier: GPL-3.0-or-later
// How much air time the station needs to complete a directory of 50 entries
// and 10 wanted files at 9600 bps, against the least possible: the air time
// of the frames that carry each needed byte once. The satellite broadcasts
// only what it is asked for, so every frame after the first is the fill
// policy's doing. Frames are lost both ways at the given rates.
//
//   airtime_bench [--neighbours N] [LOSS...]        (default 0 0.1 0.3)
//   airtime_bench --stations N [--pool] [LOSS...]
//   --seed S    the loss decisions' seed (default 3; station i draws from S + i)
//
// With --neighbours, N other stations share the pass (a request each some
// 20 s on average); their files count under "other files". With --stations,
// N stations of our own work the scenario at once, each losing frames on its
// own; with --pool they share what they hear through a real mosquitto the
// bench starts on a free loopback port, and each run is shown beside the
// same stations without the pool.
//
// Per run: the time to complete, the ratio to the least possible, and where
// the air time went: needed bytes heard for the first time, frames that
// carried only what the station held already, frames lost, status frames
// (queue list, BBS status, telemetry, keps), and the silent channel.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/reception.h"
#include "config/equations.h"
#include "requests/request_module.h"
#include "broker_process.h"
#include "broker_stats.h"
#include "pool_run.h"
#include "scenario.h"
#include "virtual_air.h"

namespace {

using namespace corvan;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The station's own ledger of what reached it, beside the engine's
// reception (to which every frame is handed on unchanged).
class Ledger final : public engine::ReceptionHooks {
 public:
  Ledger(engine::ReceptionHooks& inner, const satsim::Simulator*& sim) : m_inner(inner), m_sim(sim) {}
  std::map<std::uint32_t, std::vector<bool>> wantedBytes;  // file number -> bytes held
  std::uint64_t usefulMs = 0, repeatedFileMs = 0, repeatedDirMs = 0, unwantedFileMs = 0;
  std::uint64_t repeatedFileBytes = 0;

  void onFileBroadcast(engine::Engine& e, const engine::ReceivedFrame& f, std::span<const std::uint8_t> data,
                       std::uint16_t length) override {
    account(f, data);
    m_inner.onFileBroadcast(e, f, data, length);
  }
  void onDirectoryBroadcast(engine::Engine& e, const engine::ReceivedFrame& f, std::span<const std::uint8_t> data,
                            std::uint16_t length) override {
    const std::uint64_t ms = m_sim->airtimeMs(f.bytes.size());
    if (data.size() >= 17 && !m_dirSeen.insert({le32(data, 1), le32(data, 5)}).second)
      repeatedDirMs += ms;
    else
      usefulMs += ms;
    m_inner.onDirectoryBroadcast(e, f, data, length);
  }
  void loadDirectory(engine::Engine& e) override { m_inner.loadDirectory(e); }
  bool obtainRequestTable(engine::Engine& e) override { return m_inner.obtainRequestTable(e); }
  void closeSession(engine::Engine& e) override { m_inner.closeSession(e); }
  bool slotHoldsFile(engine::Engine& e, int slot) override { return m_inner.slotHoldsFile(e, slot); }
  bool directoryUpToDate(engine::Engine& e) override { return m_inner.directoryUpToDate(e); }

 private:
  void account(const engine::ReceivedFrame& f, std::span<const std::uint8_t> data) {
    const std::uint64_t ms = m_sim->airtimeMs(f.bytes.size());
    if (data.size() < 11) return;
    const std::uint32_t number = le32(data, 1);
    const std::uint32_t offset = data[6] | data[7] << 8 | data[8] << 16;
    std::size_t at = 9, len = data.size() - 11;
    if (data[0] & 0x01) {
      at = 11;
      len = data.size() >= 13 ? data.size() - 13 : 0;
    }
    auto it = wantedBytes.find(number);
    if (it == wantedBytes.end()) {
      unwantedFileMs += ms;
      return;
    }
    std::size_t fresh = 0;
    for (std::size_t k = 0; k < len && offset + k < it->second.size(); ++k)
      if (!it->second[offset + k]) {
        it->second[offset + k] = true;
        ++fresh;
      }
    (void)at;
    if (fresh == 0) {
      repeatedFileMs += ms;
      repeatedFileBytes += len;
    } else {
      usefulMs += ms;
    }
  }
  engine::ReceptionHooks& m_inner;
  const satsim::Simulator*& m_sim;
  std::set<std::pair<std::uint32_t, std::uint32_t>> m_dirSeen;
};

struct SentTotals {
  std::uint64_t lostMs = 0, statusMs = 0, busyMs = 0;
};

// From the simulator's frame log ("> FROM to TO ctl 0x03 PID 0xBB 211 bytes (lost)").
SentTotals sentTotals(const harness::VirtualAir& air) {
  SentTotals t;
  for (const auto& line : air.simLog) {
    if (line.rfind("> ", 0) != 0) continue;
    const auto bytesAt = line.rfind(" bytes");
    const auto numAt = line.rfind(' ', bytesAt - 1);
    if (bytesAt == std::string::npos || numAt == std::string::npos) continue;
    const std::size_t info = std::strtoul(line.c_str() + numAt + 1, nullptr, 10);
    const bool pid = line.find(" PID 0x") != std::string::npos;
    const std::uint64_t ms = air.sim->airtimeMs(info + (pid ? 16 : 15));
    t.busyMs += ms;
    if (line.find("(lost)") != std::string::npos)
      t.lostMs += ms;
    else if (line.find("PID 0xBB") == std::string::npos && line.find("PID 0xBD") == std::string::npos)
      t.statusMs += ms;
  }
  return t;
}

int count(const harness::VirtualAir& air, const std::string& part) {
  int n = 0;
  for (const auto& l : air.simLog) n += l.find(part) != std::string::npos;
  return n;
}

void runOnce(double loss, std::uint32_t neighbours, std::uint32_t seed) {
  engine::BroadcastReception reception;
  engine::RequestModule requests(7);
  engine::EquationServiceHooks services;
  const satsim::Simulator* simView = nullptr;
  Ledger ledger(reception, simView);
  harness::AirConfig c = airtime::scenarioConfig(loss, seed);
  c.sim.neighbours = neighbours;
  c.sim.logFrames = true;
  c.reception = &ledger;
  c.requests = &requests;
  c.services = &services;
  harness::VirtualAir air(c, airtime::scenarioStore());
  simView = air.sim.get();
  engine::wireReception(*air.engine, nullptr, &requests);
  airtime::writeWants(air.satelliteDir());
  const std::vector<std::uint32_t> wantedNumbers = airtime::wantedNumbers(*air.sim);
  for (const auto& f : air.sim->store().files())
    if (std::find(wantedNumbers.begin(), wantedNumbers.end(), f.number) != wantedNumbers.end())
      ledger.wantedBytes[f.number].assign(f.bytes.size(), false);

  air.start();
  const std::uint64_t limit = 4 * 3600 * 1000;
  bool done = false;
  while (!done && air.timers.nowMs() < limit) {
    air.run(500);
    done = airtime::complete(air.station(0), wantedNumbers);
  }
  if (std::getenv("AIRTIME_LOG"))
    for (std::size_t k = 0; k < air.simLog.size(); ++k) {
      const std::string& line = air.simLog[k];
      const bool quiet = k > 0 && air.simLogMs[k] - air.simLogMs[k - 1] >= 1000;
      if (quiet) std::printf("  -- %.1f s quiet\n", (air.simLogMs[k] - air.simLogMs[k - 1]) / 1000.0);
      if (quiet || (line.find("PID 0xBB") == std::string::npos && line.find("PID 0xBD") == std::string::npos))
        std::printf("  %8.1f sim: %s\n", air.simLogMs[k] / 1000.0, line.c_str());
    }
  const std::uint64_t total = air.timers.nowMs();
  const std::uint64_t least = airtime::leastMs(*air.sim, c.sim);
  const SentTotals sent = sentTotals(air);
  const std::uint64_t idle = total > sent.busyMs ? total - sent.busyMs : 0;
  const int requestsFile = count(air, "file request from"), requestsDir = count(air, "directory request from");
  auto pct = [&](std::uint64_t ms) { return 100.0 * static_cast<double>(ms) / static_cast<double>(total); };
  std::printf("loss %3.0f %%: %s in %7.1f s, least %6.1f s, ratio %5.2f | first-time %4.1f %%, repeated file %4.1f %% "
              "(%llu bytes), repeated directory %4.1f %%, other files %4.1f %%, lost %4.1f %%, status %4.1f %%, "
              "silent %4.1f %% | %d file and %d directory requests, %d refused, %.1f s silent per request\n",
              loss * 100, done ? "complete" : "NOT complete", total / 1000.0, least / 1000.0,
              static_cast<double>(total) / static_cast<double>(least), pct(ledger.usefulMs), pct(ledger.repeatedFileMs),
              static_cast<unsigned long long>(ledger.repeatedFileBytes), pct(ledger.repeatedDirMs),
              pct(ledger.unwantedFileMs), pct(sent.lostMs), pct(sent.statusMs), pct(idle),
              requestsFile, requestsDir, count(air, ": NO -"),
              idle / 1000.0 / std::max(1, requestsFile + requestsDir));
}

// One line per run of several stations: each one's ratio and requests.
void printStations(const char* label, const airtime::RunFigures& r) {
  int sent = 0, heard = 0;
  std::printf("  %-16s", label);
  for (const auto& f : r.stations) {
    std::printf(" %s %5.2fx%s", f.callsign.c_str(), f.ratio, f.complete ? "" : " (NOT complete)");
    sent += f.requestsSent;
    heard += f.requestsHeard;
  }
  std::printf(" | %d requests sent (%d heard)\n", sent, heard);
}

void runStations(double loss, std::size_t stations, bool pool, std::uint32_t seed) {
  const airtime::RunFigures alone = airtime::runStations(loss, stations, {}, seed);
  std::printf("%zu stations at %2.0f %% loss each (seeds %u to %zu), least %.1f s:\n", stations, loss * 100, seed,
              seed + stations - 1, alone.leastSeconds);
  printStations("without the pool", alone);
  if (!pool) return;
  harness::BrokerProcess broker("sys_interval 1\n");
  if (!broker.ok()) {
    std::printf("  with the pool: no broker (mosquitto is not installed or did not start)\n");
    return;
  }
  const airtime::RunFigures pooled = airtime::runStations(loss, stations, broker.url(), seed);
  if (!pooled.failure.empty()) {
    std::printf("  with the pool: %s\n", pooled.failure.c_str());
    return;
  }
  printStations("with the pool", pooled);
  for (const auto& f : pooled.stations)
    std::printf("    %-7s heard %5llu frames from the air, published %5u (%llu payload bytes), took %5u from the pool "
                "(%u repeats, %u over the rate cap)\n",
                f.callsign.c_str(), static_cast<unsigned long long>(f.fromAir), f.published,
                static_cast<unsigned long long>(f.payloadBytes), f.taken, f.duplicates, f.overRate);
  std::printf("    pool traffic: %llu messages in (%llu payload bytes, %llu as PUBLISH), %llu out (%llu bytes); "
              "%d waits for the broker over the bound\n",
              static_cast<unsigned long long>(pooled.messagesIn), static_cast<unsigned long long>(pooled.payloadBytesIn),
              static_cast<unsigned long long>(pooled.wireBytesIn), static_cast<unsigned long long>(pooled.messagesOut),
              static_cast<unsigned long long>(pooled.wireBytesOut), pooled.syncWaitsOverBound);
  // The figures docs/network.md scales from: per directory or file frame
  // the satellite broadcast, messages into the broker and out of it.
  const double frames = std::max(1u, pooled.broadcastFrames);
  std::printf("    per broadcast frame (%u sent): %.2f messages in, %.2f out, %.0f PUBLISH bytes per message\n",
              pooled.broadcastFrames, static_cast<double>(pooled.messagesIn) / frames,
              static_cast<double>(pooled.messagesOut) / frames,
              static_cast<double>(pooled.wireBytesIn) / static_cast<double>(std::max<std::uint64_t>(1, pooled.messagesIn)));
  // The broker's own count, after its next $SYS update; it holds the joins,
  // probes and keep-alives besides.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  if (auto b = airtime::readBrokerCounters(broker.port()))
    std::printf("    broker's own count: %llu PUBLISH in, %llu out; %llu bytes in, %llu out (all packets)\n",
                static_cast<unsigned long long>(b->publishReceived), static_cast<unsigned long long>(b->publishSent),
                static_cast<unsigned long long>(b->bytesReceived), static_cast<unsigned long long>(b->bytesSent));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> losses;
  std::uint32_t neighbours = 0;
  std::size_t stations = 0;
  std::uint32_t seed = airtime::kDefaultSeed;
  bool pool = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--neighbours" && i + 1 < argc) neighbours = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    else if (a == "--stations" && i + 1 < argc) stations = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
    else if (a == "--pool") pool = true;
    else if (a == "--seed" && i + 1 < argc) seed = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    else losses.push_back(std::atof(argv[i]));
  }
  if (losses.empty()) losses = {0.0, 0.1, 0.3};
  if (pool && stations == 0) stations = 3;
  for (double loss : losses) {
    if (stations > 0) runStations(loss, stations, pool, seed);
    else runOnce(loss, neighbours, seed);
  }
  return 0;
}
