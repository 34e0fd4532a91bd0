// SPDX-License-Identifier: GPL-3.0-or-later
// Stations that send nonsense: the simulator must neither crash nor stop
// broadcasting. Random frames aimed at both callsigns, every control byte,
// truncated FTL0 packets and requests, from a fixed seed.
#include <gtest/gtest.h>

#include <random>

#include <corvan/shared/crc16.h>

#include "sim_fixture.h"

using namespace satsim_test;
using Bytes = std::vector<std::uint8_t>;

TEST(SatsimHostile, RandomFramesFromStationsChangeNothingThatMatters) {
  Ground g;
  std::mt19937 rng(20240611);
  auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
  const char* targets[] = {"PACSIM-11", "PACSIM-12", "QST-1"};
  const char* stations[] = {"N0CALL", "AA1AA-3", "BB2BB-15"};
  for (int i = 0; i < 20000; ++i) {
    satsim::Ax25Frame f;
    f.destination = addr(targets[rng() % 3]);
    f.source = addr(stations[rng() % 3]);
    f.marking = static_cast<shared::CommandResponse>(rng() % 3);
    f.control = byte();
    if ((f.control & 0x01) == 0 || (f.control & ~0x10) == 0x03) f.pid = rng() % 2 ? 0xF0 : (rng() % 2 ? 0xBB : 0xBD);
    const std::size_t n = rng() % 40;
    for (std::size_t k = 0; k < n; ++k) f.info.push_back(byte());
    // Now and then a plausible FTL0 header with a lying length.
    if (f.pid == 0xF0 && f.info.size() >= 2 && rng() % 4 == 0) f.info[1] = static_cast<std::uint8_t>(rng() % 8);
    auto bytes = satsim::buildAx25Frame(f);
    if (rng() % 10 == 0) bytes.resize(rng() % bytes.size());  // cut short
    g.send(bytes);
    if (i % 50 == 0) g.run(500);
  }
  g.heard.clear();
  g.run(20000);
  int good = 0;
  for (const Heard* h : g.frames("PACSIM-11", "QST-1")) {
    std::span<const std::uint8_t> a(h->afterControl);
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(shared::crc16Xmodem(a.subspan(1)), 0);
    ++good;
  }
  EXPECT_GT(good, 50) << "still broadcasting";
  EXPECT_LE(g.sim->connectedStations().size(), 4u);
}
