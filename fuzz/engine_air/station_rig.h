// SPDX-License-Identifier: GPL-3.0-or-later
// A whole station in memory: the engine with reception, requests and services
// wired as the program wires them, a comm port the caller feeds with KISS
// bytes, and virtual time. The fuzz target of the receive path, its corpus
// generator and the robustness tests all drive the engine through it, so
// what they exercise is the path the program runs.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/platform/timers.h>

#include "broadcast/reception.h"
#include "config/services.h"
#include "core/engine.h"
#include "requests/request_module.h"
#include "testing/null_host.h"

namespace corvan::robust {

// What the engine reported: the last `keep` log lines (0: none are kept)
// and how many red lines there were in all, so a long run stays small.
class TailSink final : public engine::EngineSink {
 public:
  explicit TailSink(std::size_t keep) : m_keep(keep) {}
  void log(engine::Colour colour, std::string_view text) override;
  void monitor(std::string_view) override {}
  void status(engine::StatusPane, std::string_view) override {}
  void slotPane(int, std::string_view) override {}

  bool logged(std::string_view text) const;
  bool loggedStarting(std::string_view prefix) const;
  // Lines containing part, among those kept.
  std::size_t countContaining(std::string_view part) const;
  const std::deque<std::string>& lines() const { return m_lines; }
  std::uint64_t redLines() const { return m_red; }
  std::uint64_t allLines() const { return m_all; }

 private:
  std::size_t m_keep;
  std::deque<std::string> m_lines;
  std::uint64_t m_red = 0;
  std::uint64_t m_all = 0;
};


struct RigOptions {
  std::filesystem::path root;        // config home; the satellite folder is root/sat
  std::string station = "N0CALL";
  std::string broadcastCall = "PACSIM-11";
  std::string bbsCall = "PACSIM-12";
  std::string satelliteKeys;         // extra lines of [Satellite 1]
  std::uint32_t unixStart = 1750000000;
  std::size_t keepLines = 2000;
  std::uint32_t seed = 7;            // of the requests module's choices
  int tncType = 8;                   // [Comms 1] TNC Type (8: already in KISS)
};

class StationRig {
 public:
  // Writes root/CORVAN.INI (unless it exists) and makes root/sat.
  explicit StationRig(RigOptions options);
  ~StationRig();
  StationRig(const StationRig&) = delete;
  StationRig& operator=(const StationRig&) = delete;

  // As `tavo PACSIM`: the session opens and the port with it.
  void start();
  // Bytes from the TNC: queued, then the receive notice runs while they last.
  void feed(std::span<const std::uint8_t> kiss);
  // Virtual time moves on by ms; timers fire on the way.
  void advance(std::uint64_t ms);
  // The end of the program as WM_CLOSE ends it (state saved), run to its end.
  void close();

  // A station kept running across many passes, as the fuzz targets keep it
  // so that an input costs its own frames and not a start-up: endPass ends
  // the pass's state as the end of a session does (link stopped, pass log,
  // slots, directory holes and request table saved); after the caller has
  // emptied the folders, beginPass starts the next one as a new session on
  // an empty folder starts it. Neither reads the settings again, nor opens
  // the port, nor sets the TNC up. The request choices start again from the
  // same seed, and the files that failed their checksum are forgotten, so
  // that one pass does not depend on the one before.
  void endPass();
  void beginPass();
  // The session and its port are still open (an input may have ended them).
  bool passesPossible() const;
  // Removes every file the station wrote: all of the satellite folder, and
  // everything in the config home but CORVAN.INI, the runtime folder and
  // the satellite folder itself.
  void emptyFolders();

  const std::filesystem::path& satelliteDir() const { return m_sat; }
  const std::filesystem::path& root() const { return m_options.root; }

  // Bytes the engine writes to its port (empty: dropped).
  std::function<void(std::span<const std::uint8_t>)> transmit;

  platform::VirtualTimers timers;
  TailSink sink;
  engine::doubles::NullHost host{true, 33};  // records the program starts
  engine::BroadcastReception reception;
  engine::RequestModule requests;
  engine::EngineServices services;
  std::unique_ptr<engine::Engine> engine;

 private:
  class Port;
  RigOptions m_options;
  std::filesystem::path m_sat;
  std::deque<std::uint8_t> m_input;
  bool m_portOpen = false;
};

// The INI text of a one-satellite station "PACSIM" (what StationRig writes).
std::string stationIni(const RigOptions& options, const std::filesystem::path& satelliteDir);

}  // namespace corvan::robust
