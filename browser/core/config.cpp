#include "core/config.h"

namespace corvan::browser {

BrowserConfig BrowserConfig::read(const platform::Profile& ini) {
  BrowserConfig c;
  c.callsign = ini.getString("Station", "Callsign", "", 10);
  c.corvanDirectory = ini.getString("General", "Corvan Directory", ".", 79);
  c.satellites = ini.getInt("General", "Satellites", 0);
  c.markNever = ini.getInt("Cabinet", "Mark Never", 0) == 1;
  c.loadBbs = ini.getInt("Cabinet", "Load BBS", 0) == 1;
  c.maxPfhFiles = ini.getInt("Cabinet", "Maximum PFH Files", 3);
  c.maxMessages = ini.getInt("Cabinet", "Maximum Messages", 450);
  c.processBbs = ini.getInt("Postie", "Process BBS", 0) == 1;
  return c;
}

std::string satelliteSection(int number) { return "Satellite " + std::to_string(number); }

SatelliteConfig SatelliteConfig::read(const platform::Profile& ini, int number) {
  const std::string s = satelliteSection(number);
  SatelliteConfig c;
  c.name = ini.getString(s, "Name", "", 11);
  c.satelliteDirectory = ini.getString(s, "Satellite Directory", ".", 79);
  c.messageDirectory = ini.getString(s, "Message Directory", ".", 79);
  c.myMessageDirectory = ini.getString(s, "My Message Directory", ".", 79);
  c.imageDirectory = ini.getString(s, "Image Directory", ".", 79);
  c.kepsDirectory = ini.getString(s, "Keps Directory", ".", 79);
  c.bbsDirectory = ini.getString(s, "BBS Directory", ".", 79);
  c.binaryDirectory = ini.getString(s, "Binary Directory", ".", 79);
  return c;
}

}  // namespace corvan::browser
