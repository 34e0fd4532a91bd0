// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/config.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace corvan::kestrel {

namespace {
// Moves the driver's settings between the ini profile and a Config. loadConfig fills in a default
// for each missing key, and the write functions store separate groups of the same keys, so a key
// name changed on one side must be changed on the other. Card addresses and band masks are kept as
// hexadecimal text, the other numbers as integers. The writers change just the profile object they
// are given and report failure through one combined bool.
const char* const kPortSections[2] = {"Port A", "Port B"};

// The cast keeps the low 16 bits, so an int of 40000 becomes -25536.
std::int16_t readShort(const platform::Profile& ini, const char* key, std::int16_t def) {
  return static_cast<std::int16_t>(ini.getInt(kSetupSection, key, def));
}

// Four digits with leading zeros, 0x300 as "0300", which parseHex reads back to the same value.
// The mask keeps the text within the buffer.
std::string hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFFu);
  return text;
}

// Letter case does not matter. A missing or misspelled value ends up as Auto, which tries the
// ports before the emulator.
CardBackend parseBackend(const std::string& text) {
  if (strcasecmp(text.c_str(), "Ports") == 0) return CardBackend::Ports;
  if (strcasecmp(text.c_str(), "Emulated") == 0) return CardBackend::Emulated;
  return CardBackend::Auto;
}
}  // namespace

// "None" is also the name loadConfig gives a slot whose key is missing, so such a slot counts as
// free.
bool RadioSlot::empty() const { return strcasecmp(name.c_str(), "None") == 0; }

// Reads up to the first character that is not a hex digit, so "300h" gives 0x300 while "0x300"
// stops at the x and gives 0. The default is used for empty text alone. Of longer numbers the last
// four digits remain: "12345" gives 0x2345.
std::uint16_t parseHex(std::string_view text, std::uint16_t def) {
  if (text.empty()) return def;
  unsigned v = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else
      break;
    v = ((v << 4) | d) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(v);
}

Config loadConfig(const platform::Profile& ini) {
  Config c;
  c.base = parseHex(ini.getString(kSetupSection, "Port", "", 127), kDefaultBase);
  c.azimSkew = readShort(ini, "AzimSkew", 0);
  c.elevSkew = readShort(ini, "ElevSkew", 0);

  Calibration& k = c.calibration;
  // A default-constructed Calibration supplies the fallback for each key, so these defaults live
  // in that type and not here.
  const Calibration d;
  k.azimDegLf = readShort(ini, "AzimDegLf", d.azimDegLf);
  k.azimDecLf = readShort(ini, "AzimDecLf", d.azimDecLf);
  k.azimDegRt = readShort(ini, "AzimDegRt", d.azimDegRt);
  k.azimDecRt = readShort(ini, "AzimDecRt", d.azimDecRt);
  k.azimDeadBandDec = readShort(ini, "AzimDeadBandDec", d.azimDeadBandDec);
  k.elevDegDn = readShort(ini, "ElevDegDn", d.elevDegDn);
  k.elevDecDn = readShort(ini, "ElevDecDn", d.elevDecDn);
  k.elevDegUp = readShort(ini, "ElevDegUp", d.elevDegUp);
  k.elevDecUp = readShort(ini, "ElevDecUp", d.elevDecUp);
  k.elevDeadBandDec = readShort(ini, "ElevDeadBandDec", d.elevDeadBandDec);
  k.parkTime = readShort(ini, "ParkTime", d.parkTime);
  k.parkAzim = readShort(ini, "ParkAzim", d.parkAzim);
  k.parkElev = readShort(ini, "ParkElev", d.parkElev);

  for (int p = 0; p < 2; ++p) {
    PortSettings& s = c.ports[p];
    s.baud = ini.getInt(kPortSections[p], "Baud", 4800);
    s.parity = ini.getInt(kPortSections[p], "Parity", 1);
    s.dataBits = ini.getInt(kPortSections[p], "DataBits", 8);
    s.stopCode = ini.getInt(kPortSections[p], "StopCode", 3);
  }

  for (int i = 0; i < 4; ++i) {
    char key[32];
    RadioSlot& slot = c.slots[i];
    // Keys count from 1 while slots count from 0: slots[0] is read from Radio1, Radio1Port and
    // Radio1Bands.
    std::snprintf(key, sizeof key, "Radio%d", i + 1);
    slot.name = ini.getString(kSetupSection, key, "None", 29);
    std::snprintf(key, sizeof key, "Radio%dPort", i + 1);
    slot.port = ini.getInt(kSetupSection, key, 0);
    std::snprintf(key, sizeof key, "Radio%dBands", i + 1);
    slot.bands = parseHex(ini.getString(kSetupSection, key, "", 127), 0);
  }

  c.card = parseBackend(ini.getString(kSetupSection, "Card", "Auto", 15));
  EmulatorSettings& e = c.emulator;
  // The field's present value is passed as the default, so a missing key leaves the emulator
  // setting as constructed.
  e.azimSpeed = ini.getInt("Emulated Card", "AzimSpeed", e.azimSpeed);
  e.elevSpeed = ini.getInt("Emulated Card", "ElevSpeed", e.elevSpeed);
  e.azimStart = ini.getInt("Emulated Card", "AzimStart", e.azimStart);
  e.elevStart = ini.getInt("Emulated Card", "ElevStart", e.elevStart);
  return c;
}

// The &= does not short-circuit: after a failed write the remaining keys are still written, and
// the result is false if one of them failed.
bool writePortSettings(platform::Profile& ini, const std::array<PortSettings, 2>& ports) {
  bool ok = true;
  for (int p = 0; p < 2; ++p) {
    ok &= ini.writeInt(kPortSections[p], "Baud", ports[p].baud);
    ok &= ini.writeInt(kPortSections[p], "Parity", ports[p].parity);
    ok &= ini.writeInt(kPortSections[p], "DataBits", ports[p].dataBits);
    ok &= ini.writeInt(kPortSections[p], "StopCode", ports[p].stopCode);
  }
  return ok;
}

// Stores the address, skews, ports and radio slots. Calibration goes through writeCalibration, and
// the Card and emulator keys are left as they are in the profile.
bool writeSetup(platform::Profile& ini, const Config& config) {
  bool ok = ini.writeString(kSetupSection, "Port", hex4(config.base));
  ok &= ini.writeInt(kSetupSection, "AzimSkew", config.azimSkew);
  ok &= ini.writeInt(kSetupSection, "ElevSkew", config.elevSkew);
  ok &= writePortSettings(ini, config.ports);
  for (int i = 0; i < 4; ++i) {
    const RadioSlot& slot = config.slots[i];
    // A free slot is stored with port 0 and bands 0000, whatever the Config still holds, so old
    // values do not linger in the profile.
    bool none = slot.empty();
    char key[32];
    std::snprintf(key, sizeof key, "Radio%d", i + 1);
    ok &= ini.writeString(kSetupSection, key, slot.name);
    std::snprintf(key, sizeof key, "Radio%dPort", i + 1);
    ok &= ini.writeInt(kSetupSection, key, none ? 0 : slot.port);
    std::snprintf(key, sizeof key, "Radio%dBands", i + 1);
    ok &= ini.writeString(kSetupSection, key, hex4(none ? 0 : slot.bands));
  }
  return ok;
}

bool writeCalibration(platform::Profile& ini, const Calibration& k) {
  const std::pair<const char*, int> values[] = {
      {"AzimDegLf", k.azimDegLf},         {"AzimDecLf", k.azimDecLf}, {"AzimDegRt", k.azimDegRt},
      {"AzimDecRt", k.azimDecRt},         {"AzimDeadBandDec", k.azimDeadBandDec},
      {"ElevDegDn", k.elevDegDn},         {"ElevDecDn", k.elevDecDn}, {"ElevDegUp", k.elevDegUp},
      {"ElevDecUp", k.elevDecUp},         {"ElevDeadBandDec", k.elevDeadBandDec},
      {"ParkTime", k.parkTime},           {"ParkAzim", k.parkAzim},   {"ParkElev", k.parkElev},
  };
  bool ok = true;
  for (const auto& [key, value] : values) ok &= ini.writeInt(kSetupSection, key, value);
  return ok;
}

// Entry i of the result is the key Type(i+1). A missing key yields "Error" instead of being
// skipped, which keeps the positions in step with the numbering. A count of 0 or less gives an
// empty list.
std::vector<std::string> radioTypes(const platform::Profile& ini) {
  std::vector<std::string> out;
  // A hand-edited count must not make the set-up read the file tens of
  // thousands of times.
  int n = std::min(ini.getInt("Radios", "NumberOfRadios", 0), 256);
  for (int i = 1; i <= n; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Type%d", i);
    out.push_back(ini.getString("Radios", key, "Error", 39));
  }
  return out;
}

}  // namespace corvan::kestrel
