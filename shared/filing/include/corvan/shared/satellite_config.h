// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of CORVAN.INI that say where a satellite's files lie and how
// received messages are filed: read alike by the browser and the mail
// processor, so that both look in the same places.
#pragma once

#include <string>

#include <corvan/platform/profile.h>

namespace corvan::shared {

// Section "Satellite %d" of one satellite. The message folders default to
// sub-folders of the satellite folder (made when the first file is filed),
// so that received files never share a folder with the engine's own files
// unless the settings ask for it. A relative folder is taken from the
// satellite folder.
struct SatelliteConfig {
  std::string name;  // 11 characters
  std::string satelliteDirectory = ".";
  std::string messageDirectory = "MSG";
  std::string myMessageDirectory = "MYMSG";
  std::string imageDirectory = "IMAGE";
  std::string kepsDirectory = "KEPS";
  std::string bbsDirectory = "BBS";
  std::string binaryDirectory = "BIN";

  // number is 1-based, as in the section name.
  static SatelliteConfig read(const platform::Profile& ini, int number);
};

// The section name of a 1-based satellite number.
std::string satelliteSection(int number);

// What decides a message's place besides its folders.
struct FilingRules {
  std::string callsign;     // [Station] Callsign, 10 characters
  bool processBbs = false;  // [Postie] Process BBS: BBS messages for us are not filed

  static FilingRules read(const platform::Profile& ini);
};

}  // namespace corvan::shared
