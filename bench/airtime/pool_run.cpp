// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual clock must not run ahead of the broker: after every step of the
// air in which a station published, the bench waits (up to a bound) until the
// broker has delivered every copy to every other station, so a frame heard at
// time t reaches the others before the air moves on. Loopback delivery takes
// well under a millisecond; a pooled frame's real delay over the Internet
// (tens of milliseconds) is a step or two of the air, within the fill
// policy's waits.
#include "pool_run.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/kiss.h>
#include <corvan/shared/ax25_address.h>
#include <corvan/shared/pool_payload.h>

#include "broadcast/reception.h"
#include "broker_stats.h"
#include "config/equations.h"
#include "config/network_settings.h"
#include "link/pool.h"
#include "link/pool_client.h"
#include "requests/request_module.h"
#include "scenario.h"
#include "virtual_air.h"

namespace corvan::airtime {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeliveryBound = std::chrono::milliseconds(500);

// Counts what the engine hands the broker client, then passes it on: the
// messages, their payload bytes (the shared codec's) and their bytes as an
// MQTT PUBLISH on the wire.
class CountingOutlet final : public engine::PoolOutlet {
 public:
  CountingOutlet(engine::PoolOutlet& inner, std::string receiver, std::size_t topicLength)
      : m_inner(inner), m_receiver(std::move(receiver)), m_topicLength(topicLength) {}
  void publish(std::span<const std::uint8_t> frame, std::uint32_t heardUtc) override {
    const std::size_t payload = shared::encodePoolPayload(m_receiver, heardUtc, frame).size();
    ++frames;
    payloadBytes += payload;
    wireBytes += mqttPublishBytes(m_topicLength, payload);
    m_inner.publish(frame, heardUtc);
  }
  std::uint64_t frames = 0, payloadBytes = 0, wireBytes = 0;

 private:
  engine::PoolOutlet& m_inner;
  std::string m_receiver;
  std::size_t m_topicLength;
};

// One station's modules as the program wires them, its broker client, and
// its count of the requests it transmits.
struct Station {
  // Each station's random waits of its own, as stations seeded from their
  // own clocks would have (the generator is rand()'s: seeds next to each
  // other give next to the same first numbers, so they lie far apart).
  explicit Station(std::uint32_t seed) : requests(seed) {}
  engine::BroadcastReception reception;
  engine::RequestModule requests;
  engine::EquationServiceHooks services;
  std::unique_ptr<engine::PoolClient> client;
  std::unique_ptr<CountingOutlet> outlet;
  satsim::KissDecoder uplink{[this](std::span<const std::uint8_t> f) { countRequest(f); }};
  shared::Ax25Address satellite = *shared::encodeAddress("PACSIM-11");
  int requestsSent = 0;
  std::uint64_t doneAtMs = 0;

  void countRequest(std::span<const std::uint8_t> f) {
    if (f.size() < 17 || !shared::addressEqual(*shared::readAddress(f), satellite)) return;
    if (f[15] == satsim::kPidFile || f[15] == satsim::kPidDirectory) ++requestsSent;
  }
  // Pooled messages this station's client handed the engine.
  std::uint64_t received(const engine::Engine& e) const {
    const engine::PoolState& p = e.pool;
    return std::uint64_t{p.taken} + p.duplicates + p.dropped + p.overRate;
  }
};

// The broker clients' sockets, served once: reads and writes that are ready
// within timeoutMs, each inside its station's folders.
void serveClients(harness::VirtualAir& air, std::vector<std::unique_ptr<Station>>& st, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<std::size_t> owner;
  for (std::size_t i = 0; i < st.size(); ++i) {
    const int fd = st[i]->client->socket();
    if (fd < 0) continue;
    fds.push_back({fd, static_cast<short>(POLLIN | (st[i]->client->wantsWrite() ? POLLOUT : 0)), 0});
    owner.push_back(i);
  }
  if (fds.empty() || ::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
  for (std::size_t k = 0; k < fds.size(); ++k) {
    if (fds[k].revents == 0) continue;
    air.station(owner[k]).enter();
    if (fds[k].revents & POLLOUT) st[owner[k]]->client->onWritable();
    if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) st[owner[k]]->client->onReadable();
  }
}

void tickClients(harness::VirtualAir& air, std::vector<std::unique_ptr<Station>>& st) {
  for (std::size_t i = 0; i < st.size(); ++i) {
    air.station(i).enter();
    st[i]->client->tick();
  }
}

// Deliveries the broker still owes: every frame a station published goes to
// each of the others (a station is not sent its own).
class DeliveryLedger {
 public:
  void baseline(harness::VirtualAir& air, const std::vector<std::unique_ptr<Station>>& st) {
    m_publishedBase.assign(st.size(), 0);
    m_receivedBase.assign(st.size(), 0);
    for (std::size_t i = 0; i < st.size(); ++i) {
      m_publishedBase[i] = st[i]->outlet->frames;
      m_receivedBase[i] = st[i]->received(*air.station(i).engine);
    }
  }
  bool settled(harness::VirtualAir& air, const std::vector<std::unique_ptr<Station>>& st) const {
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < st.size(); ++i) all += st[i]->outlet->frames - m_publishedBase[i];
    for (std::size_t j = 0; j < st.size(); ++j) {
      const std::uint64_t owed = all - (st[j]->outlet->frames - m_publishedBase[j]);
      if (st[j]->received(*air.station(j).engine) - m_receivedBase[j] < owed) return false;
    }
    return true;
  }

 private:
  std::vector<std::uint64_t> m_publishedBase, m_receivedBase;
};

// Connects every client and proves each one hears the others before the pass
// starts: a probe from each (a payload no station takes, counted as dropped)
// until every station has had one from every other.
bool joinPool(harness::VirtualAir& air, std::vector<std::unique_ptr<Station>>& st, std::string& why) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  auto lastTick = Clock::now() - std::chrono::seconds(1);
  auto lastProbe = lastTick;
  const std::array<std::uint8_t, 16> probe{};
  while (Clock::now() < until) {
    if (Clock::now() - lastTick >= std::chrono::milliseconds(engine::kPoolTickMs)) {
      tickClients(air, st);
      lastTick = Clock::now();
    }
    serveClients(air, st, 5);
    bool allUp = true, allHeard = true;
    for (std::size_t i = 0; i < st.size(); ++i) {
      const engine::PoolState& p = air.station(i).engine->pool;
      allUp = allUp && p.link == engine::PoolLink::Up;
      allHeard = allHeard && p.dropped >= st.size() - 1;
    }
    if (allUp && allHeard) {
      // Probes of the last rounds may still be on their way: they must not
      // count as deliveries of the pass.
      const auto drainUntil = Clock::now() + std::chrono::milliseconds(300);
      while (Clock::now() < drainUntil) serveClients(air, st, 10);
      return true;
    }
    if (allUp && Clock::now() - lastProbe >= std::chrono::milliseconds(200)) {
      for (std::size_t i = 0; i < st.size(); ++i) {
        // Counted by the receivers only once each round has gone through.
        if (air.station(i).engine->pool.dropped < st.size() - 1) {
          for (auto& other : st) other->client->publish(probe, 0);
          break;
        }
      }
      lastProbe = Clock::now();
    }
  }
  why = "the stations did not all join the broker within 10 s";
  return false;
}

// The satellite's side of the pass without its broadcast frames: requests,
// answers, queue lists and the quiet stretches between them.
void printTimeline(const harness::VirtualAir& air) {
  for (std::size_t k = 0; k < air.simLog.size(); ++k) {
    const std::string& line = air.simLog[k];
    const bool quiet = k > 0 && air.simLogMs[k] - air.simLogMs[k - 1] >= 1000;
    if (quiet) std::printf("  -- %.1f s quiet\n", static_cast<double>(air.simLogMs[k] - air.simLogMs[k - 1]) / 1000.0);
    if (quiet || (line.find("PID 0xBB") == std::string::npos && line.find("PID 0xBD") == std::string::npos))
      std::printf("  %8.1f sim: %s\n", static_cast<double>(air.simLogMs[k]) / 1000.0, line.c_str());
  }
}

// Air time of the satellite's frames by what they carried.
class AirtimeByFile {
 public:
  explicit AirtimeByFile(const satsim::Simulator& sim)
      : m_sim(sim), m_decoder([this](std::span<const std::uint8_t> f) { count(f); }) {}
  satsim::Simulator::Output output() {
    return [this](std::span<const std::uint8_t> kiss) { m_decoder.feed(kiss); };
  }
  void print(std::uint64_t totalMs) const {
    for (const auto& [number, fm] : m_files)
      std::printf("  file %X: %d frames, %.1f s\n", number, fm.first, static_cast<double>(fm.second) / 1000.0);
    std::printf("  directory %.1f s, status %.1f s, of %.1f s\n", static_cast<double>(m_directoryMs) / 1000.0,
                static_cast<double>(m_otherMs) / 1000.0, static_cast<double>(totalMs) / 1000.0);
  }

 private:
  void count(std::span<const std::uint8_t> f) {
    const std::uint64_t ms = m_sim.airtimeMs(f.size());
    if (f.size() > 21 && f[15] == satsim::kPidFile) {
      auto& fm = m_files[f[17] | f[18] << 8 | f[19] << 16 | static_cast<std::uint32_t>(f[20]) << 24];
      ++fm.first;
      fm.second += ms;
    } else if (f.size() > 16 && f[15] == satsim::kPidDirectory) {
      m_directoryMs += ms;
    } else {
      m_otherMs += ms;
    }
  }
  const satsim::Simulator& m_sim;
  satsim::KissDecoder m_decoder;
  std::map<std::uint32_t, std::pair<int, std::uint64_t>> m_files;
  std::uint64_t m_directoryMs = 0, m_otherMs = 0;
};

}  // namespace

RunFigures runStations(double loss, std::size_t count, const std::string& brokerUrl, std::uint32_t seed) {
  RunFigures out;
  const bool pool = !brokerUrl.empty();
  std::vector<std::unique_ptr<Station>> st;
  for (std::size_t i = 0; i < count; ++i) st.push_back(std::make_unique<Station>(7u + static_cast<std::uint32_t>(i) * 2654435761u));

  harness::AirConfig c = scenarioConfig(loss, seed);
  c.stations = count;
  c.sim.logFrames = std::getenv("AIRTIME_LOG") != nullptr;
  c.reception = &st[0]->reception;
  c.requests = &st[0]->requests;
  c.services = &st[0]->services;
  c.hooksOf = [&](std::size_t i) {
    return harness::StationHooks{&st[i]->reception, &st[i]->requests, &st[i]->services};
  };
  if (pool) c.moreSections = "[Network]\nBroker=" + brokerUrl + "\n";
  harness::VirtualAir air(c, scenarioStore());
  const std::vector<std::uint32_t> wanted = wantedNumbers(*air.sim);
  for (std::size_t i = 0; i < count; ++i) {
    harness::AirStation& s = air.station(i);
    s.enter();
    engine::wireReception(*s.engine, nullptr, &st[i]->requests);
    writeWants(s.satelliteDir());
    s.onUplink = [station = st[i].get()](std::span<const std::uint8_t> bytes) { station->uplink.feed(bytes); };
  }
  // With AIRTIME_LOG, a listener of its own that loses nothing tells where
  // the air time went, file by file.
  AirtimeByFile byFile(*air.sim);
  if (std::getenv("AIRTIME_LOG")) air.sim->addStation(byFile.output(), {0.0, 99});
  air.start();

  DeliveryLedger ledger;
  auto lastTick = Clock::now();
  if (pool) {
    for (std::size_t i = 0; i < count; ++i) {
      air.station(i).enter();
      st[i]->client = std::make_unique<engine::PoolClient>(*air.station(i).engine);
      if (!st[i]->client->start()) {
        out.failure = "the broker client of station " + std::to_string(i) + " did not start";
        return out;
      }
      const std::string topic = engine::poolTopic(air.station(i).engine->settings.network.topicRoot, c.sim.broadcastCall);
      st[i]->outlet = std::make_unique<CountingOutlet>(*st[i]->client, air.station(i).callsign, topic.size());
      air.station(i).engine->pool.outlet = st[i]->outlet.get();
    }
    if (!joinPool(air, st, out.failure)) return out;
    ledger.baseline(air, st);
    air.afterStep = [&] {
      const auto until = Clock::now() + kDeliveryBound;
      while (!ledger.settled(air, st)) {
        if (Clock::now() >= until) {
          ++out.syncWaitsOverBound;
          ledger.baseline(air, st);  // what is late stays late; the next step starts even
          break;
        }
        serveClients(air, st, 1);
      }
      if (Clock::now() - lastTick >= std::chrono::milliseconds(engine::kPoolTickMs)) {
        tickClients(air, st);
        lastTick = Clock::now();
      }
    };
  }

  const std::uint64_t limit = 4 * 3600 * 1000;
  std::size_t done = 0;
  while (done < count && air.timers.nowMs() < limit) {
    air.run(500);
    for (std::size_t i = 0; i < count; ++i)
      if (st[i]->doneAtMs == 0 && complete(air.station(i), wanted)) {
        st[i]->doneAtMs = air.timers.nowMs();
        ++done;
      }
  }
  air.afterStep = {};
  if (std::getenv("AIRTIME_LOG")) {
    printTimeline(air);
    byFile.print(air.timers.nowMs());
  }
  const std::uint64_t least = leastMs(*air.sim, c.sim);
  out.leastSeconds = static_cast<double>(least) / 1000.0;
  out.broadcastFrames = air.sim->stats().directoryFrames + air.sim->stats().fileFrames;
  out.lastSeconds = static_cast<double>(air.timers.nowMs()) / 1000.0;
  for (std::size_t i = 0; i < count; ++i) {
    const harness::AirStation& s = air.station(i);
    const engine::PoolState& p = s.engine->pool;
    StationFigures f;
    f.callsign = s.callsign;
    f.complete = st[i]->doneAtMs != 0;
    f.ratio = static_cast<double>(f.complete ? st[i]->doneAtMs : air.timers.nowMs()) / static_cast<double>(least);
    f.requestsSent = st[i]->requestsSent;
    for (const auto& line : air.simLog)
      f.requestsHeard += line.find("request from " + s.callsign + ":") != std::string::npos;
    f.published = p.published;
    f.taken = p.taken;
    f.duplicates = p.duplicates;
    f.overRate = p.overRate;
    f.fromAir = air.sim->stats().framesSent - air.sim->lineStats(i).framesLost;
    if (pool) {
      f.payloadBytes = st[i]->outlet->payloadBytes;
      f.wireBytes = st[i]->outlet->wireBytes;
      out.messagesIn += st[i]->outlet->frames;
      out.payloadBytesIn += f.payloadBytes;
      out.wireBytesIn += f.wireBytes;
      // Each message goes to every other station.
      out.messagesOut += st[i]->outlet->frames * (count - 1);
      out.wireBytesOut += f.wireBytes * (count - 1);
      f.received = st[i]->received(*s.engine);
    }
    out.stations.push_back(f);
  }
  if (pool) {
    for (std::size_t i = 0; i < count; ++i) {
      air.station(i).enter();
      st[i]->client->stop();
    }
    air.station(0).enter();
  }
  return out;
}

}  // namespace corvan::airtime
