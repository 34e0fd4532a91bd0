// SPDX-License-Identifier: GPL-3.0-or-later
#include "air_link.h"

#include <algorithm>
#include <string>

#include <corvan/satsim/samples.h>

namespace corvan::robust {

// Moves the rig and the simulator through the same virtual time and carries bytes between them.
// What the rig transmits reaches the simulator at once, stamped with the milliseconds since
// construction; what the simulator sends gathers in m_pending, perhaps with noise before it, until
// runUntil feeds it to the rig as one block. The transmit hook captures this link, so the rig must
// outlive it and the destructor clears the hook.
AirLink::AirLink(StationRig& rig, satsim::SimConfig config, satsim::FileStore store, Noise noise)
    : m_rig(rig), m_noise(noise), m_rng(noise.seed) {
  config.unixStart = rig.timers.unixTime();
  m_sim = std::make_unique<satsim::Simulator>(
      std::move(config), std::move(store), [this](std::span<const std::uint8_t> b) { fromSatellite(b); },
      [](std::string_view) {});
  const std::uint64_t origin = rig.timers.nowMs();
  m_rig.transmit = [this, origin](std::span<const std::uint8_t> b) {
    m_sim->receive(b, m_rig.timers.nowMs() - origin);
  };
  m_origin = origin;
}

AirLink::~AirLink() { m_rig.transmit = {}; }

void AirLink::fromSatellite(std::span<const std::uint8_t> bytes) {
  if (m_noise.frameRate > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) < m_noise.frameRate) {
    // A frame of random length and content, sometimes with a random KISS
    // type byte, sometimes raw bytes with no framing at all.
    ++m_garbage;
    const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 320)(m_rng);
    const bool framed = (m_rng() & 3) != 0;
    if (framed) m_pending.push_back(0xC0);
    for (std::size_t i = 0; i < n; ++i) {
      auto b = static_cast<std::uint8_t>(m_rng());
      // 0xC0 would end the KISS frame early, so it becomes the escape byte and the garbage stays
      // one frame.
      if (framed && b == 0xC0) b = 0xDB;
      m_pending.push_back(b);
    }
    if (framed) m_pending.push_back(0xC0);
  }
  m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
}

void AirLink::run(std::uint64_t ms) {
  runUntil(ms, {});
}

bool AirLink::runUntil(std::uint64_t ms, const std::function<bool()>& done) {
  const std::uint64_t end = m_rig.timers.nowMs() + ms;
  while (m_rig.timers.nowMs() < end) {
    if (done && done()) return true;
    const std::uint64_t now = m_rig.timers.nowMs() - m_origin;
    // With the next event 50 ms away the steps are 20, 20 and 10; an event already due gives 1 ms,
    // so the clock still moves.
    const std::uint64_t due = m_sim->nextDueMs();
    // Steps of at most 20 ms keep the engine's timers near their periods.
    std::uint64_t step = due > now ? std::min<std::uint64_t>(due - now, 20) : 1;
    step = std::min(step, end - m_rig.timers.nowMs());
    // On a 250 ms grid a clock at 1240 steps 10 ms at most, so no multiple is jumped over.
    if (gridMs > 0) step = std::min(step, gridMs - m_rig.timers.nowMs() % gridMs);
    m_rig.advance(step);
    m_sim->advance(m_rig.timers.nowMs() - m_origin);
    if (!m_pending.empty() && (gridMs == 0 || m_rig.timers.nowMs() % gridMs == 0)) {
      std::vector<std::uint8_t> block;
      // Emptied before the feed, as the rig may transmit while it reads and the simulator's answer
      // would then append to m_pending.
      block.swap(m_pending);
      if (onDeliver) onDeliver(m_rig.timers.nowMs(), block);
      m_rig.feed(block);
    }
  }
  return done && done();
}

satsim::FileStore sampleStore(const std::string& station, std::uint32_t now, std::size_t bigText) {
  satsim::FileStore store;
  std::uint32_t when = now - 3000;
  for (const auto& f : satsim::sampleFiles(station, now - 7200, satsim::Elements{})) {
    store.add(f.bytes, when, "");
    when += 600;
  }
  if (bigText > 0) {
    std::string text;
    std::uint32_t x = 12345;
    // The fixed start value gives the same text on every call; a closing line break can take it
    // two bytes past bigText.
    while (text.size() < bigText) {
      x = x * 1103515245u + 12345u;
      text += static_cast<char>('a' + (x >> 16) % 26);
      if (text.size() % 64 == 0) text += "\r\n";
    }
    store.add(satsim::sampleMessage("W1BIG", "ALL", "A long one", text, now - 4000), when, "");
  }
  return store;
}

}  // namespace corvan::robust
