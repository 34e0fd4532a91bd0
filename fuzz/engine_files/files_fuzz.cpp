// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the engine reads back at start-up or during a session, as a
// crash, a full disk or another program may have left it, read through the
// program's own path. First byte:
//   0  CORVAN.INI: the start-up settings and the satellite and comms
//      sections, the searches by name and by heard callsign (a station
//      started on it, then ended; no session is entered: a satellite
//      directory from a hostile INI could be anywhere)
//   1  TAVO.TNC, sent as the TNC is set up again (as after a lost port)
//   2  TAVO.EQN, loaded at session start and used on a directory entry
//   3  CORVAN.KEP: the rest is a 2-byte length (little-endian), that many
//      bytes of the store, then a KEPSET text captured into it
//   4  TAVO.INF, the request table at session start
//   5  TAVO.DHL, the directory's holes at session start
//   6  "77.HOL", then a frame of file 0x77 opens its slot
// Kinds 1 to 6 are a pass of one station kept for the whole run
// (KeptStation): the file is written into its emptied folders, the pass
// begins as a session begins, and its end saves what was read, so the
// writers see it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include <corvan/platform/profile.h>

#include "config/settings.h"
#include "core/events.h"
#include "scratch_home.h"
#include "kept_station.h"
#include "link/serial.h"

namespace {

using namespace corvan;

void writeFile(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> kiss(std::span<const std::uint8_t> frame) {
  std::vector<std::uint8_t> out{0xC0, 0x00};
  for (std::uint8_t b : frame) {
    if (b == 0xC0) {
      out.push_back(0xDB);
      out.push_back(0xDC);
    } else if (b == 0xDB) {
      out.push_back(0xDB);
      out.push_back(0xDD);
    } else {
      out.push_back(b);
    }
  }
  out.push_back(0xC0);
  return out;
}

void put(std::vector<std::uint8_t>& f, std::string_view call, int ssid, bool last) {
  for (std::size_t i = 0; i < 6; ++i) f.push_back(static_cast<std::uint8_t>((i < call.size() ? call[i] : ' ') << 1));
  f.push_back(static_cast<std::uint8_t>(0x60 | ssid << 1 | (last ? 1 : 0)));
}

std::uint16_t crc16Ccitt(std::span<const std::uint8_t> b) {
  std::uint16_t crc = 0;
  for (std::uint8_t x : b) {
    crc ^= static_cast<std::uint16_t>(x << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// A UI frame from the satellite's broadcast callsign to QST-1 with pid and
// the payload, its CRC behind it.
std::vector<std::uint8_t> broadcastFrame(std::uint8_t pid, std::vector<std::uint8_t> payload) {
  const std::uint16_t crc = crc16Ccitt(payload);
  payload.push_back(static_cast<std::uint8_t>(crc >> 8));
  payload.push_back(static_cast<std::uint8_t>(crc));
  std::vector<std::uint8_t> f;
  put(f, "QST", 1, false);
  put(f, "PACSIM", 11, true);
  f.push_back(0x03);
  f.push_back(pid);
  f.insert(f.end(), payload.begin(), payload.end());
  return kiss(f);
}

void readIni(const std::filesystem::path& root, std::span<const std::uint8_t> text) {
  writeFile(root / "CORVAN.INI", text);
  const platform::Profile ini(root / "CORVAN.INI");
  engine::EngineSettings settings;
  engine::loadGeneralSettings(ini, settings);
  for (int n = 0; n <= 3; ++n) engine::readSatelliteSettings(ini, n, settings);
  engine::FindCommsSection(ini, "SIM");
  engine::FindSatelliteByName(ini, "PACSIM");
  engine::FindSatelliteByCallsign(ini, "PACSIM-11");
  // The start-up reads [General] and [Station]; with no satellite named, no
  // session (and no folder from the file) is entered.
  robust::RigOptions o;
  o.root = root;
  o.keepLines = 0;
  robust::StationRig rig(o);
  engine::startEngine(*rig.engine, "");
  rig.advance(2000);
  rig.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const corvan::fuzz::ScratchHome home("cvff");
  static robust::KeptStation station(home.root());
  const std::filesystem::path& root = home.root();
  const corvan::fuzz::BackToStart back(home);
  if (size == 0) return 0;
  const std::uint8_t kind = data[0];
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (kind == 0) {
    std::error_code ec;
    std::filesystem::remove_all(root / "ini", ec);
    std::filesystem::create_directories(root / "ini", ec);
    readIni(root / "ini", rest);
    return 0;
  }
  if (kind > 6) return 0;

  robust::StationRig& rig = station.ready();
  engine::Engine& e = *rig.engine;
  const auto sat = rig.satelliteDir();
  std::string_view kepset;
  switch (kind) {
    case 1: writeFile(sat / "TAVO.TNC", rest); break;
    case 2: writeFile(sat / "TAVO.EQN", rest); break;
    case 3: {
      if (rest.size() < 2) return 0;
      const std::size_t n = std::min<std::size_t>(rest[0] | rest[1] << 8, rest.size() - 2);
      writeFile(root / "CORVAN.KEP", rest.subspan(2, n));
      const auto text = rest.subspan(2 + n);
      kepset = std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
      break;
    }
    case 4: writeFile(sat / "TAVO.INF", rest); break;
    case 5: writeFile(sat / "TAVO.DHL", rest); break;
    case 6: writeFile(sat / "77.HOL", rest); break;
  }
  if (kind == 1) {
    engine::setupTnc(e);
    rig.advance(6000);  // the ready steps follow on a timer
  }
  rig.beginPass();
  if (kind == 2) e.services.loadEquations(e);
  if (kind == 3) e.services.onKepsText(e, kepset);
  if (kind == 2 || kind == 6) {
    // A directory entry for the equations, a piece of file 0x77 for its list.
    std::vector<std::uint8_t> piece{0x02, 0x77, 0, 0, 0, 0, 0x10, 0, 0, 'x', 'y', 'z'};
    rig.feed(broadcastFrame(0xBB, piece));
    std::vector<std::uint8_t> entry{0xC0, 0x77, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 0xAA, 0x55};
    rig.feed(broadcastFrame(0xBD, entry));
  }
  rig.advance(3000);
  if (!rig.passesPossible()) return 0;
  rig.endPass();
  // The next pass starts, as a session on an empty folder does, with none.
  if (kind == 2) e.services.freeEquations(e);
  return 0;
}
