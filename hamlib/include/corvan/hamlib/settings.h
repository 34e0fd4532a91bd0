// SPDX-License-Identifier: GPL-3.0-or-later
// Where the daemons are and how the devices behind them count, from
// [Hamlib] of skybus.ini (the file whose [Drivers] chose this driver):
//
//   RotorHost, RotorPort   the rotor daemon, default localhost 4533
//   RadioHost, RadioPort   the radio daemon, default localhost 4532
//   Split                  1 (default): the transmit side is the split VFO
//                          (I/X); 0: one VFO, transmit values are not sent
//   AzimuthFrom            0 (default) or -180: the rotor counts azimuth
//                          from 0 to 359 or from -180 to 179
//   StallTime              seconds without movement during a commanded
//                          move before the axis counts as stalled (default 3)
#pragma once

#include <corvan/hamlib/daemon_link.h>
#include <corvan/platform/profile.h>

namespace corvan::hamlib {

inline constexpr const char* kSection = "Hamlib";

struct Settings {
  LinkOptions rotor{"localhost", 4533};
  LinkOptions radio{"localhost", 4532};
  bool split = true;
  int azimuthFrom = 0;
  int stallMs = 3000;
};

Settings loadSettings(const platform::Profile& ini);

}  // namespace corvan::hamlib
