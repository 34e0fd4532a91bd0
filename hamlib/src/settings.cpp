// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/hamlib/settings.h>

#include <charconv>

namespace corvan::hamlib {

namespace {
// A port as text: the profile's integers are 16-bit signed, ports are not.
std::uint16_t readPort(const platform::Profile& ini, const char* key, std::uint16_t def) {
  const std::string text = ini.getString(kSection, key, "", 15);
  unsigned v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a number from 1 to 65535. "80x", "0" and "70000" all give the default,
  // as does a missing key.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v == 0 || v > 65535) return def;
  return static_cast<std::uint16_t>(v);
}
}  // namespace

Settings loadSettings(const platform::Profile& ini) {
  Settings s;
  // The defaults already in s serve as fallbacks for missing keys.
  s.rotor.host = ini.getString(kSection, "RotorHost", s.rotor.host, 255);
  s.rotor.port = readPort(ini, "RotorPort", s.rotor.port);
  s.radio.host = ini.getString(kSection, "RadioHost", s.radio.host, 255);
  s.radio.port = readPort(ini, "RadioPort", s.radio.port);
  if (s.rotor.host.empty()) s.rotor.host = "localhost";
  if (s.radio.host.empty()) s.radio.host = "localhost";
  s.split = ini.getInt(kSection, "Split", 1) != 0;
  // Only the sign counts: any negative value means a rotor that counts from -180.
  s.azimuthFrom = ini.getInt(kSection, "AzimuthFrom", 0) < 0 ? -180 : 0;
  const int stall = ini.getInt(kSection, "StallTime", 3);
  // Held to 1..60 seconds, then turned into milliseconds: 0 gives 1000 and 90 gives 60000.
  s.stallMs = (stall < 1 ? 1 : stall > 60 ? 60 : stall) * 1000;
  return s;
}

}  // namespace corvan::hamlib
