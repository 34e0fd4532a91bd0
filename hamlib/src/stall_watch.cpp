// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/hamlib/stall_watch.h>

#include <cmath>

namespace corvan::hamlib {

StallWatch::StallWatch(bool circular, int stallMs, double tolerance, double stillWithin)
    : m_circular(circular), m_stallMs(stallMs), m_tolerance(tolerance), m_stillWithin(stillWithin) {}

double StallWatch::distance(double a, double b) const {
  double d = std::fabs(a - b);
  if (m_circular) {
    d = std::fmod(d, 360.0);
    if (d > 180.0) d = 360.0 - d;
  }
  return d;
}

void StallWatch::command(double target, std::int64_t nowMs) {
  m_target = target;
  // The time without movement counts from the command, not from the last
  // reading (nobody may have asked for one while the rotor stood).
  if (!m_stalled) m_lastChangeMs = nowMs;
}

void StallWatch::stop() {
  m_target.reset();
  m_stalled = false;
}

bool StallWatch::sample(double position, std::int64_t nowMs) {
  const bool moving = m_target && distance(position, *m_target) > m_tolerance;
  if (!moving || !m_last || distance(position, *m_last) > m_stillWithin) {
    m_last = position;
    m_lastChangeMs = nowMs;
    m_stalled = false;
  } else if (nowMs - m_lastChangeMs >= m_stallMs) {
    m_stalled = true;
  }
  return m_stalled;
}

}  // namespace corvan::hamlib
