// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/passes.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <algorithm>

namespace corvan::helmsman {

namespace {

constexpr double kTimeTolerance = 0.1;  // seconds

class Sky {
 public:
  Sky(const shared::Sgp4& model, const Station& station, double horizon)
      : m_model(model), m_station(station), m_horizon(horizon) {}

  // Elevation above the horizon at t; nullopt where the model fails.
  std::optional<double> height(double t) const {
    const auto la = lookAnglesAt(m_model, m_station, t);
    if (!la) return std::nullopt;
    return la->elevation - m_horizon;
  }
  double azimuth(double t) const {
    const auto la = lookAnglesAt(m_model, m_station, t);
    return la ? la->azimuth : 0.0;
  }
  double elevation(double t) const {
    const auto la = lookAnglesAt(m_model, m_station, t);
    return la ? la->elevation : -90.0;
  }

  // The crossing between a (below when rising) and b, by bisection.
  double crossing(double a, double b, bool rising) const {
    while (b - a > kTimeTolerance) {
      const double mid = 0.5 * (a + b);
      const bool up = height(mid).value_or(-1.0) >= 0.0;
      if (up == rising)
        b = mid;
      else
        a = mid;
    }
    return 0.5 * (a + b);
  }

  // The highest point between a and b: samples, then a golden-section search
  // around the best sample.
  std::pair<double, double> highest(double a, double b) const {
    const int samples = std::max(2, static_cast<int>((b - a) / 10.0));
    double best = a;
    double bestEl = elevation(a);
    for (int i = 1; i <= samples; ++i) {
      const double t = a + (b - a) * i / samples;
      const double el = elevation(t);
      if (el > bestEl) best = t, bestEl = el;
    }
    double lo = std::max(a, best - (b - a) / samples);
    double hi = std::min(b, best + (b - a) / samples);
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
    return el >= bestEl ? std::make_pair(t, el) : std::make_pair(best, bestEl);
  }

 private:
  const shared::Sgp4& m_model;
  const Station& m_station;
  double m_horizon;
};

}  // namespace

std::vector<Pass> predictPasses(const shared::Sgp4& model, const Station& station, const PassSearch& search) {
  std::vector<Pass> passes;
  const Sky sky(model, station, search.minElevation);
  const double end = search.from + search.hours * 3600.0;
  const double step = search.step > 0 ? search.step : 30.0;

  auto h0 = sky.height(search.from);
  if (!h0) return passes;
  bool up = *h0 >= 0.0;
  double aos = search.from;
  bool startsBefore = up;
  double t = search.from;
  while (t < end) {
    const double next = std::min(t + step, end);
    const auto h = sky.height(next);
    if (!h) break;
    const bool nowUp = *h >= 0.0;
    if (nowUp && !up) {
      aos = sky.crossing(t, next, true);
      startsBefore = false;
    } else if (!nowUp && up) {
      Pass p;
      p.aos = aos;
      p.los = sky.crossing(t, next, false);
      p.startsBefore = startsBefore;
      std::tie(p.maxTime, p.maxElevation) = sky.highest(p.aos, p.los);
      p.aosAzimuth = sky.azimuth(p.aos);
      p.losAzimuth = sky.azimuth(p.los);
      passes.push_back(p);
    }
    up = nowUp;
    t = next;
  }
  if (up && t >= end) {
    Pass p;
    p.aos = aos;
    p.los = end;
    p.startsBefore = startsBefore;
    p.endsAfter = true;
    std::tie(p.maxTime, p.maxElevation) = sky.highest(p.aos, p.los);
    p.aosAzimuth = sky.azimuth(p.aos);
    p.losAzimuth = sky.azimuth(p.los);
    passes.push_back(p);
  }
  return passes;
}

}  // namespace corvan::helmsman
