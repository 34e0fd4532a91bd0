// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's one program-wide record. Every module keeps its state in its
// own member struct here and works on the record through free functions;
// the outside world (port, timers, clock, sink, window host, the modules'
// hooks) is wired in at construction.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <corvan/platform/comm.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>
#include <corvan/shared/ax25_address.h>

#include "broadcast/state.h"
#include "config/settings.h"
#include "core/hooks.h"
#include "core/host.h"
#include "core/sink.h"
#include "link/pool.h"
#include "requests/state.h"

namespace corvan::engine {

// "Never" for the signed last-heard and last-activity times.
inline constexpr std::int32_t kNeverTime = -200001;

// Opens "COM%d" with its receive and transmit queue sizes (platform::openComm
// in the program, a fake port in tests). Without one every open fails.
using PortOpener =
    std::function<platform::CommOpenResult(std::string_view name, std::size_t rxQueue, std::size_t txQueue)>;

// Window-level state and the satellite session (program lifetime).
struct CoreState {
  int satellite = 0;              // [Satellite n] of the current satellite, 0 = none
  std::string satelliteName;      // max 11
  std::string satelliteDirectory; // as stored, whole (platform::kMaxPathChars)
  bool sessionOpen = false;       // a satellite is active
  bool exitAfterPortClose = true; // timer 111 destroys the window (else enters `satellite`)
  std::int32_t lastFrameHeard = kNeverTime;
  std::int32_t lastActivity = kNeverTime;
  bool pollTimerRunning = false;  // timer 104 could be started
  bool keepHouse = true;          // logs roll over and old files go (not in a replay)
  std::uint32_t lastSweep = 0;    // when old logs and partial downloads were last looked for
};

// The serial port and the TNC set-up and shut-down sequences.
struct SerialState {
  std::unique_ptr<platform::CommPort> port;
  bool receiveNotifications = false;  // EnableCommNotification on (off while leaving)
  std::size_t notifyThreshold = 0;    // CN_RECEIVE threshold, bytes
  bool smackMode = false;             // send SMACK frames
  std::uint16_t overruns = 0;         // "Overrun Errors"
  int breakBytesSent = 0;             // 0x03 bytes of the PK leave sequence, never reset
  bool leaving = false;               // a leave-KISS sequence runs
  std::uint32_t bytesWritten = 0;     // all bytes handed to the port (statistics)
  std::uint32_t retryDelayMs = 0;     // next wait before opening a lost port again, 0 = none
  bool reopened = false;              // the open port came back after a loss: the pass goes on
};

// The KISS receiver and transmitter.
struct KissState {
  static constexpr std::size_t kRxSize = 2043;
  static constexpr std::size_t kTxSize = 2048;
  static constexpr std::size_t kTxEmpty = 512;
  static constexpr std::size_t kInputChunk = 4096;

  std::array<std::uint8_t, kRxSize> rx{};
  std::uint16_t rxWrite = 0;
  std::uint16_t rxRead = 0;
  bool escape = false;
  std::uint32_t received = 0;      // "T:%lu"
  std::uint16_t badSmackFrames = 0;

  std::array<std::uint8_t, kTxSize> tx{};
  std::size_t txStart = kTxEmpty;
  std::size_t txEnd = kTxEmpty;

  // Bytes read from the port but not yet framed (the port is read in bulk).
  std::array<std::uint8_t, kInputChunk> input{};
  std::size_t inputPos = 0;
  std::size_t inputLen = 0;

  std::FILE* log = nullptr;        // "%y%m%d%H.KSS" while Log KISS is on
  std::string logName;             // its name, and whether the hour is UTC's
  bool logUtc = false;
};

// AX.25 decoding and dispatch, the pass bookkeeping, telemetry.
struct Ax25State {
  shared::Ax25Address own;         // [Station] Callsign
  shared::Ax25Address broadcast;   // the satellite's broadcast address
  shared::Ax25Address bbs;         // the satellite's BBS address
  std::uint32_t passStart = 0;     // 0 = no frame heard in this pass
  std::uint32_t firstCount = 0;    // the session's first satellite byte count
  std::uint32_t firstTotal = 0;
  std::uint32_t previousCount = 0;
  std::uint32_t previousTotal = 0;
  std::uint32_t broadcastTotal = 0;  // bytes of good QST-1 frames
  bool clockSeen = false;          // the PC clock is considered once per run
  std::array<std::uint8_t, 7> foreign{};
  std::uint16_t foreignCount = 0;
  std::array<std::uint8_t, 511> broadcastFrame{};
  std::FILE* telemetryLog = nullptr;  // "%y%m%d%H.TLM" while Log Telemetry is on
  std::string telemetryLogName;    // its name, and whether the hour is UTC's
  bool telemetryLogUtc = false;
  bool kepsSuspended = false;      // keps capture does not take bulletins
};

struct EngineWiring {
  EngineSink& sink;
  EngineHost& host;
  platform::Timers& timers;
  const platform::Clock& clock;
  platform::Profile ini;
  PortOpener openPort;
  ReceptionHooks* reception = nullptr;  // nullptr: do-nothing defaults
  RequestHooks* requests = nullptr;
  ServiceHooks* services = nullptr;
};

struct Engine {
  explicit Engine(EngineWiring wiring);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EngineSink& sink;
  EngineHost& host;
  platform::Timers& timers;
  const platform::Clock& clock;
  platform::Profile ini;
  PortOpener openPort;
  ReceptionHooks& reception;
  RequestHooks& requests;
  ServiceHooks& services;

  EngineSettings settings;
  CoreState core;
  SerialState serial;
  KissState kiss;
  Ax25State ax25;
  BroadcastState broadcast;
  RequestsState requestState;
  PoolState pool;

  // Seconds since 1970 as the engine's clocks keep them.
  std::uint32_t now() const { return clock.unixTime(); }
  void log(Colour colour, std::string_view text) { sink.log(colour, text); }

 private:
  ReceptionHooks m_defaultReception;
  RequestHooks m_defaultRequests;
  ServiceHooks m_defaultServices;
};

// printf into a std::string (message texts).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace corvan::engine
