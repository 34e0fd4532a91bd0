// SPDX-License-Identifier: GPL-3.0-or-later
// A ground station's ears and mouth for the simulator tests: it runs a
// Simulator in virtual time, records every frame it sends with the time it
// arrived, and sends frames to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/kiss.h>
#include <corvan/satsim/samples.h>
#include <corvan/satsim/simulator.h>
#include <corvan/shared/ax25_address.h>

namespace satsim_test {

using namespace corvan;

inline constexpr std::uint32_t kStart = 1700000000;

struct Heard {
  std::uint64_t atMs = 0;
  std::vector<std::uint8_t> bytes;  // the AX.25 frame
  shared::Ax25Address destination, source;
  std::uint8_t control = 0;
  std::vector<std::uint8_t> afterControl;  // PID and information, or nothing
};

inline shared::Ax25Address addr(const char* text) { return *shared::encodeAddress(text); }

inline satsim::FileStore sampleStore(const std::string& station = "N0CALL") {
  satsim::FileStore store;
  std::uint32_t when = kStart - 4000;
  for (const auto& f : satsim::sampleFiles(station, kStart - 7200, satsim::Elements{})) {
    store.add(f.bytes, when, "");
    when += 600;
  }
  return store;
}

class Ground {
 public:
  explicit Ground(satsim::SimConfig config = {}, satsim::FileStore store = sampleStore())
      : m_decoder([this](std::span<const std::uint8_t> f) { onFrame(f); }) {
    config.unixStart = config.unixStart ? config.unixStart : kStart;
    sim = std::make_unique<satsim::Simulator>(
        config, std::move(store), [this](std::span<const std::uint8_t> b) { m_decoder.feed(b); },
        [this](std::string_view line) { log.emplace_back(line); });
  }

  // The simulator's callbacks point at this object: it stays where it is.
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;

  // Moves virtual time on by ms.
  void run(std::uint64_t ms) { sim->advance(sim->nowMs() + ms); }

  void send(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> kiss;
    satsim::appendKissFrame(frame, kiss);
    sim->receive(kiss, sim->nowMs());
  }
  void sendUi(const char* to, std::uint8_t pid, const std::vector<std::uint8_t>& info) {
    send(satsim::buildUiFrame(addr(to), station, pid, info));
  }

  // Frames from `from` to `to` (either may be null for any).
  std::vector<const Heard*> frames(const char* from, const char* to) const {
    std::vector<const Heard*> out;
    for (const auto& h : heard) {
      if (from && !shared::addressEqual(h.source, addr(from))) continue;
      if (to && !shared::addressEqual(h.destination, addr(to))) continue;
      out.push_back(&h);
    }
    return out;
  }
  // Information texts of UI frames from `from` to `to`.
  std::vector<std::string> texts(const char* from, const char* to) const {
    std::vector<std::string> out;
    for (const Heard* h : frames(from, to))
      if (h->afterControl.size() >= 1) out.emplace_back(h->afterControl.begin() + 1, h->afterControl.end());
    return out;
  }

  shared::Ax25Address station = addr("N0CALL");
  std::unique_ptr<satsim::Simulator> sim;
  std::vector<Heard> heard;
  std::vector<std::string> log;

 private:
  void onFrame(std::span<const std::uint8_t> f) {
    if (f.size() < 15) return;
    Heard h;
    h.atMs = sim->nowMs();
    h.bytes.assign(f.begin(), f.end());
    h.destination = *shared::readAddress(f);
    h.source = *shared::readAddress(f.subspan(7));
    h.control = f[14];
    h.afterControl.assign(f.begin() + 15, f.end());
    heard.push_back(std::move(h));
  }

  satsim::KissDecoder m_decoder;
};

inline std::uint32_t le(std::span<const std::uint8_t> d, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
  return v;
}

}  // namespace satsim_test
