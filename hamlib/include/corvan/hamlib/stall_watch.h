// SPDX-License-Identifier: GPL-3.0-or-later
// Stall detection for one rotor axis behind a daemon: the daemon reports
// positions only, so an axis counts as stalled when a move is commanded
// (the reading is off the target by more than the tolerance) and the
// reading has not changed for stallMs. The note clears when the reading
// moves again, the target is reached, or the watch is stopped.
#pragma once

#include <cstdint>
#include <optional>

namespace corvan::hamlib {

class StallWatch {
 public:
  // circular: azimuth, where 359 and 1 are two degrees apart.
  StallWatch(bool circular, int stallMs, double tolerance = 2.0, double stillWithin = 0.5);

  // A move towards target starts now.
  void command(double target, std::int64_t nowMs);
  // No move is commanded any more (the rotor was stopped or closed).
  void stop();
  // A reading of the axis at nowMs; answers stalled().
  bool sample(double position, std::int64_t nowMs);
  bool stalled() const { return m_stalled; }

 private:
  double distance(double a, double b) const;

  bool m_circular;
  int m_stallMs;
  double m_tolerance;
  double m_stillWithin;
  std::optional<double> m_target;
  std::optional<double> m_last;  // the reading when it last changed
  std::int64_t m_lastChangeMs = 0;
  bool m_stalled = false;
};

}  // namespace corvan::hamlib
