// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated satellite as an object: fed the station's KISS bytes and the
// time, it produces KISS bytes. It paces its transmitter at the link's bit
// rate in its own (virtual) milliseconds and never sleeps; the caller moves
// time on with advance() and asks nextDueMs() when to call again.
//
// What it sends, from the broadcast callsign: directory entries (PID 0xBD)
// and file pieces (PID 0xBB) to QST-1, answers to requests, the queue list to
// PBLIST, PBFULL and PBSHUT. From the BBS callsign: BBSTAT, STATUS with the
// "B:" byte count, TLM with its clock in the first four bytes, KEPSET, and
// the frames of connected mode with the FTL0 server.
//
// Several stations may share the footprint: each has its own KISS line and
// its own frame loss, drawn from its own seed, both ways; all of them hear
// every frame the satellite sends, and their requests join the one queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/file_store.h>
#include <corvan/satsim/ftl0.h>
#include <corvan/satsim/keps.h>
#include <corvan/satsim/kiss.h>
#include <corvan/satsim/link.h>
#include <corvan/satsim/requests.h>

namespace corvan::satsim {

struct SimConfig {
  std::string broadcastCall = "PACSIM-11";
  std::string bbsCall = "PACSIM-12";
  std::uint32_t bitRate = 9600;        // bits per second of the downlink
  double lossRate = 0.0;               // chance that a frame (either way) is lost, 0..1 (station 0)
  std::uint32_t seed = 1;              // of the loss decisions (station 0)
  std::uint32_t unixStart = 0;         // the satellite clock at time 0; 0 = now
  std::size_t dirFragment = 200;       // header bytes per directory frame at most
  std::size_t filePiece = 200;         // data bytes per file frame when the station names none
  bool idleFiles = true;               // with an empty queue, broadcast the files in turn
  bool idleDirectory = true;           // broadcast the directory in turn between requests
  bool bbsOpen = true;                 // BBSTAT says "Open"; connects are taken
  bool broadcastOpen = true;           // requests are taken; else PBSHUT
  std::size_t queueLimit = 10;         // requests in the broadcast queue
  std::uint32_t jobSliceMs = 60000;    // airtime one request gets before it leaves the queue
  std::size_t stationLimit = 2;        // requests of one station in the queue at once; beyond: "NO -1"
  std::uint32_t neighbours = 0;        // other stations (SIMS01...) that send requests too
  std::uint32_t neighbourPeriodMs = 20000;  // mean time between their requests
  std::uint32_t pblistMs = 8000;       // queue list period (and at once on a change)
  std::uint32_t bbstatMs = 6000;       // BBSTAT and STATUS period
  std::uint32_t tlmMs = 15000;         // telemetry period
  std::uint32_t kepsMs = 60000;        // KEPSET period
  bool logFrames = false;              // a log line for every frame sent and heard
  bool modern = false;                 // the dialect of today's servers (modern_dialect.h)
  bool clockWrong = false;             // with modern: logins refused, the clock is not set
  bool completeUnknown = false;        // a CONTINUE of a file taken whole is refused "no such file" (4):
                                       // a server that forgets its finished uploads, so a station whose
                                       // last ACK was lost learns the outcome only from the directory
  LinkConfig link;
  Elements elements;                   // epoch 0: the satellite clock at start
};

// One station's line to the satellite.
struct GroundStation {
  double lossRate = 0.0;               // chance that a frame (either way) is lost, 0..1
  std::uint32_t seed = 1;              // of this station's loss decisions
};

// What passed on one station's line.
struct LineStats {
  std::uint32_t framesLost = 0;        // frames of the satellite this station did not hear
  std::uint32_t framesHeard = 0;       // frames of the station that reached the satellite
  std::uint32_t uplinkLost = 0;        // frames of the station lost on the way up
};

struct SimStats {
  std::uint32_t framesSent = 0;        // frames put on the air (lost ones included)
  std::uint32_t framesLost = 0;        // of those, not delivered (summed over the stations)
  std::uint32_t framesHeard = 0;       // frames from stations that arrived (all stations)
  std::uint32_t uplinkLost = 0;        // frames from stations dropped by the loss rate (all stations)
  std::uint32_t directoryFrames = 0;
  std::uint32_t fileFrames = 0;
  std::uint32_t requests = 0;
  std::uint32_t broadcastBytes = 0;    // bytes behind the PID of QST-1 frames, CRC included ("B:")
};

class Simulator {
 public:
  using Output = std::function<void(std::span<const std::uint8_t> kissBytes)>;
  using Log = std::function<void(std::string_view line)>;

  // `output` is station 0's line, with the loss rate and seed of `config`.
  Simulator(SimConfig config, FileStore store, Output output, Log log);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // False when a callsign of the configuration cannot be encoded.
  bool valid() const { return m_valid; }

  // Another station under the footprint, with its own line; returns its
  // number (1, 2, ...). It hears from now on.
  std::size_t addStation(Output output, GroundStation station);
  std::size_t stationCount() const { return m_lines.size(); }
  const LineStats& lineStats(std::size_t station) const;

  // Bytes from station 0 (or the given station) at nowMs (time first moves on to nowMs).
  void receive(std::span<const std::uint8_t> kissBytes, std::uint64_t nowMs) { receive(0, kissBytes, nowMs); }
  void receive(std::size_t station, std::span<const std::uint8_t> kissBytes, std::uint64_t nowMs);
  // Does everything due up to nowMs: timers, status frames, the transmitter.
  void advance(std::uint64_t nowMs);
  // When something is due next (UINT64_MAX: never without new input).
  std::uint64_t nextDueMs() const;

  // The satellite clock, seconds since 1970.
  std::uint32_t unixTime() const;
  std::uint64_t nowMs() const { return m_now; }
  // Airtime of a frame of n bytes at the bit rate, in milliseconds.
  std::uint64_t airtimeMs(std::size_t bytes) const;

  const FileStore& store() const { return m_store; }
  const SimStats& stats() const { return m_stats; }
  std::size_t queueLength() const { return m_queue.size(); }
  // Places the station holds in the broadcast queue.
  std::size_t placesOf(const shared::Ax25Address& station) const;
  std::vector<std::string> connectedStations() const { return m_link->connected(); }
  // The PBLIST text for the queue as it stands.
  std::string queueText() const;

  void setBbsOpen(bool open) { m_config.bbsOpen = open; }
  void setBroadcastOpen(bool open);

 private:
  struct Job;
  struct Line;
  struct Rotation {
    std::size_t index = 0;      // into the store, counted from the newest
    std::uint32_t offset = 0;   // bytes of the current item sent
  };

  void handleFrame(Line& line, std::span<const std::uint8_t> frame);
  void handleRequest(const Ax25Frame& frame);
  void neighbourRequest();
  void answer(const shared::Ax25Address& station, std::string_view text);
  void queueUrgent(std::vector<std::uint8_t> frame);
  void queueUi(const shared::Ax25Address& from, const shared::Ax25Address& to, std::string_view text);
  bool transmitReady() const;
  std::uint64_t statusDue() const;
  void transmitOne();
  bool nextStatusFrame(std::vector<std::uint8_t>& frame);
  bool nextBroadcastFrame(std::vector<std::uint8_t>& frame);
  bool directoryFrame(std::size_t fileIndex, std::uint32_t& offset, std::size_t maxFragment,
                      std::vector<std::uint8_t>& frame);
  bool filePieceFrame(const SatFile& file, std::uint32_t offset, std::uint32_t end, std::uint32_t& sent,
                      std::vector<std::uint8_t>& frame);
  bool jobFrame(Job& job, std::vector<std::uint8_t>& frame);
  void emit(std::vector<std::uint8_t> frame);
  void logFrame(const char* direction, std::span<const std::uint8_t> frame, std::string_view lostNote);
  std::uint32_t tOld(std::size_t index) const;
  std::uint32_t tNew(std::size_t index) const;

  SimConfig m_config;
  FileStore m_store;
  Log m_log;
  bool m_valid = true;
  shared::Ax25Address m_broadcast, m_bbs;
  std::vector<std::unique_ptr<Line>> m_lines;
  PartialUploads m_partials;
  std::unique_ptr<Ftl0Context> m_ftl0;
  std::unique_ptr<LinkServer> m_link;
  std::mt19937 m_neighbourRng;  // apart from the loss decisions, so either stays repeatable
  std::uint64_t m_nextNeighbour = 0;

  std::uint64_t m_now = 0;
  std::uint64_t m_txFreeAt = 0;
  std::deque<std::vector<std::uint8_t>> m_urgent;
  std::deque<std::unique_ptr<Job>> m_queue;
  bool m_queueChanged = true;
  bool m_fullNotice = false;
  std::uint64_t m_nextPblist = 0, m_nextBbstat = 0, m_nextTlm = 0, m_nextKeps = 0;
  bool m_statusPending = false;  // STATUS follows BBSTAT
  Rotation m_dirRotation, m_fileRotation;
  std::uint32_t m_broadcastTurn = 0;
  std::uint32_t m_pieceCount = 0;
  SimStats m_stats;
};

}  // namespace corvan::satsim
