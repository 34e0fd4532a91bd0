// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/settings.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <corvan/shared/keps_path.h>

namespace corvan::helmsman {

std::optional<double> profileReal(const platform::Profile& ini, std::string_view section, std::string_view key) {
  std::string text = ini.getString(section, key, "", 31);
  std::string_view v = text;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {

std::uint32_t frequency(const platform::Profile& ini, const std::string& section, const std::string& key) {
  const auto v = profileReal(ini, section, key);
  if (!v || *v < 0 || *v > 4294967295.0) return 0;
  return static_cast<std::uint32_t>(std::llround(*v));
}

std::uint32_t hexValue(const platform::Profile& ini, std::string_view section, std::string_view key) {
  const std::string text = ini.getString(section, key, "", 8);
  std::uint32_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, 16);
  return v;
}

}  // namespace

HelmsmanSettings readSettings(const platform::Profile& ini) {
  HelmsmanSettings s;
  const auto lat = profileReal(ini, "Station", "Latitude");
  const auto lon = profileReal(ini, "Station", "Longitude");
  if (lat && lon && std::fabs(*lat) <= 90 && std::fabs(*lon) <= 360) {
    Station st;
    st.latitude = *lat;
    st.longitude = *lon > 180 ? *lon - 360 : *lon;
    st.height = profileReal(ini, "Station", "Height").value_or(0.0);
    if (std::fabs(st.height) > 100000) st.height = 0;
    s.station = st;
  }
  s.minElevation = std::clamp(profileReal(ini, kSection, "Min Elevation").value_or(0.0), -5.0, 80.0);
  s.deadBand = std::clamp(profileReal(ini, kSection, "Dead Band").value_or(2.0), 0.0, 45.0);
  s.lead = std::clamp(profileReal(ini, kSection, "Lead").value_or(2.0), 0.0, 60.0);
  s.parkAzimuth = std::clamp(ini.getInt(kSection, "Park Azimuth", 0), 0, 359);
  s.parkElevation = std::clamp(ini.getInt(kSection, "Park Elevation", 0), 0, 90);
  s.useRotor = ini.getInt(kSection, "Rotor", 1) != 0;
  s.useRadio = ini.getInt(kSection, "Radio", 1) != 0;
  s.radioBands = hexValue(ini, kSection, "Radio Bands") & 0xFFFF;
  s.retuneStep = static_cast<std::uint32_t>(std::clamp(ini.getInt(kSection, "Retune Step", 10), 1, 10000));
  s.switching = ini.getInt(kSection, "Switching", 0) != 0;
  s.kepsStore = shared::kepsStorePath(ini.getString("General", "Corvan Directory", "", 99));
  const std::string tle = ini.getString(kSection, "TLE File", "", 259);
  if (!tle.empty()) s.tleFile = tle;

  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string section = "Satellite " + std::to_string(n);
    SatelliteConfig c;
    c.number = n;
    c.name = ini.getString(section, "Name", "", 11);
    if (c.name.empty()) break;  // the list ends at the first section without a name
    for (int i = 0; i < 4; ++i) c.uplinks[i] = frequency(ini, section, "Uplink " + std::to_string(i + 1));
    for (int i = 0; i < 2; ++i) c.downlinks[i] = frequency(ini, section, "Downlink " + std::to_string(i + 1));
    s.satellites.push_back(std::move(c));
  }
  return s;
}

}  // namespace corvan::helmsman
