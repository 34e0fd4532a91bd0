// The browser's settings from CORVAN.INI.
#pragma once

#include <string>

#include <corvan/platform/profile.h>

namespace corvan::browser {

struct BrowserConfig {
  std::string callsign;               // [Station] Callsign, 10 characters
  std::string corvanDirectory = ".";  // [General] Corvan Directory, folder of CABINET.EQN
  int satellites = 0;                 // [General] Satellites
  bool markNever = false;             // [Cabinet] Mark Never
  bool loadBbs = false;               // [Cabinet] Load BBS
  int maxPfhFiles = 3;                // [Cabinet] Maximum PFH Files
  int maxMessages = 450;              // [Cabinet] Maximum Messages
  bool processBbs = false;            // [Postie] Process BBS: BBS messages for us are not filed

  static BrowserConfig read(const platform::Profile& ini);
};

// Section "Satellite %d" of one satellite.
struct SatelliteConfig {
  std::string name;  // 11 characters
  std::string satelliteDirectory = ".";
  std::string messageDirectory = ".";
  std::string myMessageDirectory = ".";
  std::string imageDirectory = ".";
  std::string kepsDirectory = ".";
  std::string bbsDirectory = ".";
  std::string binaryDirectory = ".";

  // number is 1-based, as in the section name.
  static SatelliteConfig read(const platform::Profile& ini, int number);
};

// The section name of a 1-based satellite number.
std::string satelliteSection(int number);

}  // namespace corvan::browser
