// SPDX-License-Identifier: GPL-3.0-or-later
// Files for a simulated satellite's store, made as a ground station's upload
// would be: a full PACSAT File Header and a body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvan/satsim/samples.h>
#include <corvan/satsim/simulator.h>
#include <corvan/shared/pfh_writer.h>

#include "virtual_air.h"

namespace corvan::harness {

// A text file: name (up to 8 characters) with extension TXT, from W1AW to
// ALL, with `title`, created and uploaded a day before the pass (kAirStart -
// 90000); the items the suite's mandatory header carries, then the body.
inline std::vector<std::uint8_t> textFile(std::string_view name, std::string_view title,
                                          const std::vector<std::uint8_t>& body) {
  using shared::PfhItem;
  std::vector<PfhItem> items{PfhItem::number(1, 0, 4),         PfhItem::paddedText(2, name, 8),
                             PfhItem::paddedText(3, "TXT", 3), PfhItem::number(4, 0, 4),
                             PfhItem::number(5, kAirStart - 90000, 4),
                             PfhItem::number(6, kAirStart - 90000, 4),
                             PfhItem::number(7, 0, 1),         PfhItem::number(8, 0, 1),
                             PfhItem::number(9, 0, 2),         PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),        PfhItem::text(16, "W1AW"),
                             PfhItem::text(20, "ALL"),         PfhItem::text(34, title)};
  return *shared::writePfhFile(std::move(items), body);
}

// The simulator's sample files for `station` as a store: made two hours
// before the pass and uploaded from 50 minutes before it, ten minutes apart;
// `shift` seconds earlier still, so that two satellites hold different files.
inline satsim::FileStore sampleStore(const std::string& station, std::uint32_t shift = 0) {
  satsim::FileStore store;
  std::uint32_t when = kAirStart - 3000 - shift;
  for (const auto& f : satsim::sampleFiles(station, kAirStart - 7200 - shift, satsim::Elements{})) {
    store.add(f.bytes, when, "");
    when += 600;
  }
  return store;
}

}  // namespace corvan::harness
