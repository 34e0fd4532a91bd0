// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/satellite_config.h>

#include <corvan/platform/paths.h>

namespace corvan::shared {

std::string satelliteSection(int number) { return "Satellite " + std::to_string(number); }

SatelliteConfig SatelliteConfig::read(const platform::Profile& ini, int number) {
  const std::string s = satelliteSection(number);
  SatelliteConfig c;
  c.name = ini.getString(s, "Name", "", 11);
  // Each directory passes its member's initial value as the fallback, so a missing key keeps that
  // default. The texts stay as stored here; MessageFolders::from later turns the message folders
  // into paths.
  c.satelliteDirectory = ini.getString(s, "Satellite Directory", c.satelliteDirectory, platform::kMaxPathChars);
  c.messageDirectory = ini.getString(s, "Message Directory", c.messageDirectory, platform::kMaxPathChars);
  c.myMessageDirectory = ini.getString(s, "My Message Directory", c.myMessageDirectory, platform::kMaxPathChars);
  c.imageDirectory = ini.getString(s, "Image Directory", c.imageDirectory, platform::kMaxPathChars);
  c.kepsDirectory = ini.getString(s, "Keps Directory", c.kepsDirectory, platform::kMaxPathChars);
  c.bbsDirectory = ini.getString(s, "BBS Directory", c.bbsDirectory, platform::kMaxPathChars);
  c.binaryDirectory = ini.getString(s, "Binary Directory", c.binaryDirectory, platform::kMaxPathChars);
  return c;
}

FilingRules FilingRules::read(const platform::Profile& ini) {
  FilingRules r;
  r.callsign = ini.getString("Station", "Callsign", "", 10);
  // Only the value 1 turns this on; a missing key, 0 or 2 leaves it off. As the processBbs
  // argument of messagePlace, it leaves entries of type 1 and 2 for the station without a place.
  r.processBbs = ini.getInt("Postie", "Process BBS", 0) == 1;
  return r;
}

}  // namespace corvan::shared
