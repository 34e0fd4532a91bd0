// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/settings.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

#include <corvan/platform/paths.h>
#include <corvan/shared/keps_path.h>

namespace corvan::helmsman {

// Turns the profile into a HelmsmanSettings that the rest of the program can use without checking
// ranges again. readSettings pulls each value through small readers that give a default, or no
// value, for text they cannot use. Complaints gather in the settings' problems list instead of
// stopping the read, so a caller has to print them. The satellites are read near the end, and last
// of all the file is gone through once more as plain text to find repeated sections.
std::optional<double> profileReal(const platform::Profile& ini, std::string_view section, std::string_view key) {
  std::string text = ini.getString(section, key, "", 31);
  std::string_view v = text;
  // std::from_chars takes a minus sign but no plus, so "+52.5" has to lose its first character
  // here.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The whole text must be used up: "12.5x" stops at the x and gives nothing. The finite test is
  // needed because from_chars also reads "inf" and "nan", which would slip past later range
  // checks.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {

// Highest [Satellite n] looked for beyond [General] "Satellites", to say it is not read.
constexpr int kSatelliteSectionsLookedFor = 32;

// A real that is set but is not one ("52.37 ; degrees": the profile keeps
// what follows the '=' whole) is said, not silently taken as unset.
std::optional<double> real(const platform::Profile& ini, std::string_view section, std::string_view key,
                           std::vector<std::string>& problems) {
  // No value means either an unset key or text that is no number; looking at the raw text again
  // tells the two apart, and only the second is reported.
  auto v = profileReal(ini, section, key);
  if (!v && !ini.getString(section, key, "", 31).empty())
    problems.push_back("[" + std::string(section) + "] " + std::string(key) + "=" +
                       ini.getString(section, key, "", 31) +
                       " is not a number (a comment goes on a line of its own): not used");
  return v;
}

// Hertz as a whole number, with 0 for unset, unreadable or out of range; the tracker takes 0 as
// nothing to tune. The upper limit is the largest 32-bit value, so the cast cannot overflow.
std::uint32_t frequency(const platform::Profile& ini, const std::string& section, const std::string& key,
                        std::vector<std::string>& problems) {
  const auto v = real(ini, section, key, problems);
  if (!v || *v < 0 || *v > 4294967295.0) return 0;
  return static_cast<std::uint32_t>(std::llround(*v));
}

// Digits are read up to the first character that is not hexadecimal, and text that starts with
// none leaves 0.
std::uint32_t hexValue(const platform::Profile& ini, std::string_view section, std::string_view key) {
  const std::string text = ini.getString(section, key, "", 8);
  std::uint32_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, 16);
  return v;
}

// A section written twice (a pasted example beside the engine's own) is read
// only where it first appears: said, for the sections Helmsman reads.
void sayRepeatedSections(const std::filesystem::path& file, std::vector<std::string>& problems) {
  std::ifstream in(file);
  std::string line;
  std::set<std::string> seen, said;
  // The count of lines bounds the work on a huge file.
  for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
    const auto open = line.find_first_not_of(" \t");
    const auto close = line.find(']');
    if (open == std::string::npos || line[open] != '[' || close == std::string::npos || close < open) continue;
    // For "  [Station]" open is 2 and close is 10, so seven characters from position 3 are taken.
    std::string name = line.substr(open + 1, close - open - 1);
    std::string folded;
    // The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
    // char above 127 may have.
    for (char c : name) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool ours = folded == "general" || folded == "station" || folded == "helmsman" ||
                      folded.rfind("satellite ", 0) == 0;
    // The order of the tests matters: seen refuses a name from its second appearance on, and said
    // lets only the first of those refusals through. A section written three times is thus
    // reported once.
    if (ours && !seen.insert(folded).second && said.insert(folded).second)
      problems.push_back("[" + name + "] appears more than once in " + file.string() +
                         ": only the first is read");
  }
}

// A negative count is taken as 0. A section without a name is skipped but keeps its number, so
// with the second nameless the list holds satellites 1 and 3; use the number field, not the place
// in the list.
void readSatellites(const platform::Profile& ini, HelmsmanSettings& s) {
  const int count = std::max(0, ini.getInt("General", "Satellites", 0));
  for (int n = 1; n <= count; ++n) {
    const std::string section = "Satellite " + std::to_string(n);
    SatelliteConfig c;
    c.number = n;
    c.name = ini.getString(section, "Name", "", 11);
    if (c.name.empty()) {
      s.problems.push_back("[" + section + "] has no Name=: it is not followed");
      continue;
    }
    for (int i = 0; i < 4; ++i) c.uplinks[i] = frequency(ini, section, "Uplink " + std::to_string(i + 1), s.problems);
    for (int i = 0; i < 2; ++i)
      c.downlinks[i] = frequency(ini, section, "Downlink " + std::to_string(i + 1), s.problems);
    s.satellites.push_back(std::move(c));
  }
  // With Satellites=2 this looks at sections 3 to 32; with a count of 32 or more it does nothing.
  for (int n = count + 1; n <= kSatelliteSectionsLookedFor; ++n) {
    const std::string section = "Satellite " + std::to_string(n);
    if (!ini.keys(section).empty())
      s.problems.push_back("[" + section + "] is not read: [General] Satellites=" + std::to_string(count) +
                           " counts only the sections before it");
  }
}

}  // namespace

HelmsmanSettings readSettings(const platform::Profile& ini) {
  const auto hold = ini.hold();
  HelmsmanSettings s;
  const auto lat = real(ini, "Station", "Latitude", s.problems);
  const auto lon = real(ini, "Station", "Longitude", s.problems);
  // Both coordinates must be present and in range, else the station stays empty, which runPasses
  // refuses.
  if (lat && lon && std::fabs(*lat) <= 90 && std::fabs(*lon) <= 360) {
    Station st;
    st.latitude = *lat;
    // East longitudes counted up to 360 are brought to the signed form: 350 becomes -10.
    st.longitude = *lon > 180 ? *lon - 360 : *lon;
    st.height = real(ini, "Station", "Height", s.problems).value_or(0.0);
    if (std::fabs(st.height) > 100000) st.height = 0;
    s.station = st;
  }
  s.minElevation = std::clamp(real(ini, kSection, "Min Elevation", s.problems).value_or(0.0), -5.0, 80.0);
  s.deadBand = std::clamp(real(ini, kSection, "Dead Band", s.problems).value_or(2.0), 0.0, 45.0);
  s.lead = std::clamp(real(ini, kSection, "Lead", s.problems).value_or(2.0), 0.0, 60.0);
  s.parkAzimuth = std::clamp(ini.getInt(kSection, "Park Azimuth", 0), 0, 359);
  s.parkElevation = std::clamp(ini.getInt(kSection, "Park Elevation", 0), 0, 90);
  s.parkTime = std::clamp(real(ini, kSection, "Park Time", s.problems).value_or(60.0), 0.0, 600.0);
  const int azMin = ini.getInt(kSection, "Azimuth Min", 0);
  const int azMax = ini.getInt(kSection, "Azimuth Max", 360);
  // The two ends are taken or refused as a pair, so a good one is never mixed with a default. -180
  // to 180 passes, 0 to 60 is too narrow.
  if (azMin >= -360 && azMax <= 720 && azMax - azMin >= 90) {
    s.rotorRange.azimuthMin = azMin;
    s.rotorRange.azimuthMax = azMax;
  } else {
    s.problems.push_back("[Helmsman] Azimuth Min=" + std::to_string(azMin) + " and Azimuth Max=" +
                         std::to_string(azMax) + " are no rotor's range: 0 to 360 is used");
  }
  // At 180 planPass may also try the flipped way round; at anything less it does not.
  s.rotorRange.elevationMax = std::clamp(ini.getInt(kSection, "Elevation Max", 90), 90, 180);
  s.useRotor = ini.getInt(kSection, "Rotor", 1) != 0;
  s.useRadio = ini.getInt(kSection, "Radio", 1) != 0;
  s.radioBands = hexValue(ini, kSection, "Radio Bands") & 0xFFFF;
  // Clamped before the cast, so that a negative entry becomes 1 and not a huge unsigned step.
  s.retuneStep = static_cast<std::uint32_t>(std::clamp(ini.getInt(kSection, "Retune Step", 10), 1, 10000));
  s.switching = ini.getInt(kSection, "Switching", 0) != 0;
  s.kepsStore = shared::kepsStorePath(ini.getString("General", "Corvan Directory", "", 99));
  const std::string tle = ini.getString(kSection, "TLE File", "", 259);
  if (!tle.empty()) {
    // A name without a folder is read beside the keps store.
    s.tleFile = platform::fromStoredPath(tle);
    // Needs kepsStore, so that has to be set before.
    if (s.tleFile.is_relative()) s.tleFile = s.kepsStore.parent_path() / s.tleFile;
  }
  readSatellites(ini, s);
  sayRepeatedSections(ini.path(), s.problems);
  return s;
}

}  // namespace corvan::helmsman
