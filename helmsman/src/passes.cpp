// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/passes.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace corvan::helmsman {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kTimeTolerance = 0.1;                    // seconds
constexpr double kMu = 398600.8;                          // km^3/s^2, the orbit model's constant
constexpr double kEarthRotation = 7.292115146706979e-5;   // rad/s
constexpr double kPolarRadius = 6356.75;                  // km: the lowest a station sits
constexpr double kLookLimit = 86400.0;                    // seconds a pass under way is followed out of the window

// One evaluation of the model: where the satellite stands, and how long it
// surely stays on its side of the horizon.
struct Sample {
  double t = 0;
  double height = 0;  // degrees above the station's horizon (negative below)
  double azimuth = 0;
  double safe = 0;    // seconds
  bool up() const { return height >= 0.0; }
};

// Bounds that hold for the whole window, from the elements: below the
// horizon the satellite's direction from the earth's centre can approach the
// station's no faster than the orbit's highest angular rate plus the earth's
// turn, and it can be seen only within a cone round the station that the
// apogee bounds; above, the elevation changes no faster than the speed over
// the range. Margins cover the perturbations of a week and the difference
// between the geocentric and the geodetic vertical.
class Sky {
 public:
  Sky(const shared::Sgp4& model, const Station& station, double horizon, double step)
      : m_model(model), m_station(station), m_horizon(horizon), m_step(step) {
    const auto& e = model.elements();
    const double n = std::max(e.meanMotion, 0.05) * 2.0 * kPi / 86400.0;  // rad/s
    const double ecc = std::clamp(e.eccentricity, 0.0, 0.99);
    const double a = std::cbrt(kMu / (n * n));
    const double apogee = a * (1.0 + ecc) * 1.02 + 50.0;
    const double perigee = std::max(a * (1.0 - ecc) * 0.98 - 50.0, 6300.0);
    m_angularRate = std::sqrt(kMu * a * (1.0 - ecc * ecc)) / (perigee * perigee) * 1.1 + kEarthRotation;
    const double h = std::clamp(horizon - 1.0, -10.0, 89.0) * kDeg;
    m_visibleCone = std::acos(std::clamp(kPolarRadius * std::cos(h) / apogee, -1.0, 1.0)) - h;
    m_longestStep = std::max(step, 2.0 * kPi / n / 16.0);
  }

  std::optional<Sample> at(double t) const {
    const auto sv = m_model.at(t);
    if (!sv) return std::nullopt;
    const LookAngles look = lookAngles(m_station, *sv, t);
    Sample s;
    s.t = t;
    s.height = look.elevation - m_horizon;
    s.azimuth = look.azimuth;
    if (!s.up()) {
      const auto st = stationPosition(m_station, t);
      const auto& p = sv->position;
      const double dot = st[0] * p[0] + st[1] * p[1] + st[2] * p[2];
      const double norms = std::hypot(st[0], st[1], st[2]) * std::hypot(p[0], p[1], p[2]);
      const double central = std::acos(std::clamp(dot / norms, -1.0, 1.0));
      s.safe = std::max(m_step, (central - m_visibleCone) / m_angularRate);
    } else {
      const double speed = std::hypot(sv->velocity[0], sv->velocity[1], sv->velocity[2]) + 0.5;
      const double rate = (speed / std::max(look.range, 1.0) + kEarthRotation) / kDeg;  // degrees/s
      s.safe = std::clamp(0.5 * s.height / rate, m_step, m_longestStep);
    }
    return s;
  }

  double elevation(double t) const {
    const auto la = lookAnglesAt(m_model, m_station, t);
    return la ? la->elevation : -90.0;
  }

  // The horizon crossing between two samples on either side of it: false
  // position (Illinois), then halving, to kTimeTolerance.
  Sample crossing(Sample a, Sample b) const {
    double fa = a.height, fb = b.height;
    int side = 0;
    for (int i = 0; i < 40 && std::fabs(b.t - a.t) > kTimeTolerance; ++i) {
      double t = i < 8 ? b.t - fb * (b.t - a.t) / (fb - fa) : 0.5 * (a.t + b.t);
      const double lo = std::min(a.t, b.t), hi = std::max(a.t, b.t);
      t = std::clamp(t, lo + 0.01 * (hi - lo), hi - 0.01 * (hi - lo));
      const auto m = at(t);
      if (!m) break;
      if (std::fabs(m->height) < 1e-6) return *m;
      if (m->up() == b.up()) {
        b = *m, fb = m->height;
        if (side == -1) fa *= 0.5;
        side = -1;
      } else {
        a = *m, fa = m->height;
        if (side == 1) fb *= 0.5;
        side = 1;
      }
    }
    // The up side: the pass's first or last moment above the horizon.
    Sample edge = a.up() ? a : b;
    edge.t = 0.5 * (a.t + b.t);
    return edge;
  }

  // The highest point of a pass from its samples: a golden-section search
  // between the neighbours of the highest one.
  std::pair<double, double> highest(const std::vector<std::pair<double, double>>& samples) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
      if (samples[i].second > samples[best].second) best = i;
    double lo = samples[best > 0 ? best - 1 : 0].first;
    double hi = samples[std::min(best + 1, samples.size() - 1)].first;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = elevation(x1), f2 = elevation(x2);
    while (hi - lo > kTimeTolerance) {
      if (f1 < f2) {
        lo = x1, x1 = x2, f1 = f2;
        x2 = lo + g * (hi - lo), f2 = elevation(x2);
      } else {
        hi = x2, x2 = x1, f2 = f1;
        x1 = hi - g * (hi - lo), f1 = elevation(x1);
      }
    }
    const double t = 0.5 * (lo + hi);
    const double el = elevation(t);
    return el >= samples[best].second ? std::make_pair(t, el) : samples[best];
  }

  // From a sample above the horizon, the pass's edge in the direction dir
  // (-1 AOS, +1 LOS), looked for at most kLookLimit away; samples collects
  // the ones above the horizon. nullopt when still up at the limit.
  std::optional<Sample> edge(Sample s, int dir, std::vector<std::pair<double, double>>& samples) const {
    const double limit = s.t + dir * kLookLimit;
    while (dir * (limit - s.t) > 0) {
      const double t = dir > 0 ? std::min(s.t + s.safe, limit) : std::max(s.t - s.safe, limit);
      const auto n = at(t);
      if (!n) return std::nullopt;
      if (!n->up()) return crossing(*n, s);
      samples.emplace_back(n->t, n->height + m_horizon);
      s = *n;
    }
    return std::nullopt;
  }

  double horizon() const { return m_horizon; }

 private:
  const shared::Sgp4& m_model;
  const Station& m_station;
  double m_horizon;
  double m_step;
  double m_angularRate = 0;  // rad/s
  double m_visibleCone = 0;  // rad
  double m_longestStep = 0;  // s
};

}  // namespace

std::vector<Pass> predictPasses(const shared::Sgp4& model, const Station& station, const PassSearch& search) {
  std::vector<Pass> passes;
  const double step = search.step > 0 ? search.step : 30.0;
  const Sky sky(model, station, search.minElevation, step);
  const double end = search.from + search.hours * 3600.0;

  auto cur = sky.at(search.from);
  if (!cur) return passes;
  std::vector<std::pair<double, double>> samples;  // (time, elevation) above the horizon in this pass
  Pass p;
  auto begin = [&](const Sample& aos, bool before) {
    p = Pass{};
    p.aos = aos.t;
    p.aosAzimuth = aos.azimuth;
    p.startsBefore = before;
    samples.assign(1, {aos.t, aos.height + sky.horizon()});
  };
  auto finish = [&](const Sample& los, bool after) {
    p.los = los.t;
    p.losAzimuth = los.azimuth;
    p.endsAfter = after;
    samples.emplace_back(los.t, los.height + sky.horizon());
    std::sort(samples.begin(), samples.end());
    std::tie(p.maxTime, p.maxElevation) = sky.highest(samples);
    passes.push_back(p);
  };
  if (cur->up()) {
    // Under way at the start: its own AOS, before the window.
    std::vector<std::pair<double, double>> before;
    const auto aos = sky.edge(*cur, -1, before);
    Sample first = *cur;
    if (aos) first = *aos;
    else first.t = cur->t - kLookLimit;
    begin(first, true);
    samples.insert(samples.end(), before.begin(), before.end());
    samples.emplace_back(cur->t, cur->height + sky.horizon());
  }
  while (cur->t < end) {
    const auto next = sky.at(std::min(cur->t + cur->safe, end));
    if (!next) return passes;  // the model failed: the search ends here
    if (next->up() && !cur->up()) begin(sky.crossing(*cur, *next), false);
    if (next->up()) samples.emplace_back(next->t, next->height + sky.horizon());
    if (!next->up() && cur->up()) finish(sky.crossing(*next, *cur), false);
    cur = next;
  }
  if (cur->up()) {
    // Still up at the end: its own LOS, after the window.
    const auto los = sky.edge(*cur, 1, samples);
    Sample last = *cur;
    if (los) last = *los;
    else last.t = cur->t + kLookLimit;
    finish(last, true);
  }
  return passes;
}

}  // namespace corvan::helmsman
