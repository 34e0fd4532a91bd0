// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers that later modules own, called by the frame dispatch, the
// timers and the session steps. Each interface comes with do-nothing
// defaults, so the engine runs before a module exists; a module implements
// its interface and the program hands an instance to the Engine.
//
// Every handler gets the Engine record (all module state lives there) and,
// for frames, the whole AX.25 frame as received: untrusted bytes, to be read
// with bounds checks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <corvan/shared/ax25_address.h>

namespace corvan::engine {

struct Engine;

// One AX.25 frame as the KISS receiver delivered it.
struct ReceivedFrame {
  std::span<const std::uint8_t> bytes;  // from the first address byte to the last byte
  shared::Ax25Address destination;
  shared::Ax25Address source;

  // The 14 address bytes (destination, source).
  std::span<const std::uint8_t> addressField() const { return bytes.first(14); }
  // Everything behind the address field, starting at the control byte.
  std::span<const std::uint8_t> afterAddress() const { return bytes.subspan(14); }
};

// Directory and file reception, hole lists, the request table.
class ReceptionHooks {
 public:
  virtual ~ReceptionHooks() = default;
  // A QST-1 file broadcast (PID 0xBB) whose CRC checked. `data` is everything
  // behind the PID, CRC included; `length` is the count the file reception
  // works with (the byte count less one).
  virtual void onFileBroadcast(Engine&, const ReceivedFrame&, std::span<const std::uint8_t> data,
                               std::uint16_t length) {}
  // The same for a directory broadcast (PID 0xBD).
  virtual void onDirectoryBroadcast(Engine&, const ReceivedFrame&, std::span<const std::uint8_t> data,
                                    std::uint16_t length) {}
  // Session start: load the directory store and its hole list. Then obtain the
  // request table; false means allocation failed ("Memory Allocation Error - LIST").
  virtual void loadDirectory(Engine&) {}
  virtual bool obtainRequestTable(Engine&) { return true; }
  // Session end: close the ten reception slots, save the directory hole
  // list, save or hand over the request table.
  virtual void closeSession(Engine&) {}
  // Whether slot 0..9 holds a file (double-click opens its information).
  virtual bool slotHoldsFile(Engine&, int slot) { return false; }
  // The directory's newest entry was seen and its hole list has one hole.
  virtual bool directoryUpToDate(Engine&) { return false; }
};

// Broadcast requests, fill policy, connected-mode link, uploads.
class RequestHooks {
 public:
  virtual ~RequestHooks() = default;
  // From the broadcast address to PBLIST.
  virtual void onQueueAnnouncement(Engine&, const ReceivedFrame&) {}
  // From the broadcast address to PBFULL, PBSHUT or PBWAIT.
  virtual void onQueueState(Engine&, const ReceivedFrame&) {}
  // Equal to the BBS address, to BBSTAT.
  virtual void onBbsStatus(Engine&, const ReceivedFrame&) {}
  // Any other frame from the satellite's call (connected mode, request answers).
  virtual void onLinkFrame(Engine&, const ReceivedFrame&) {}
  // Timers 101, 102, 103, 106, 107.
  virtual void onTimer(Engine&, int timerId) {}
  // TNC set-up: reset the link's timer records, window, retry limits, state.
  virtual void resetLink(Engine&) {}
  // The own callsign for the link and request frames; false when refused.
  virtual bool setOwnCallsign(Engine&, std::string_view callsign) { return true; }
  // The BBS callsign as the link's destination; false when refused.
  virtual bool setBbsCallsign(Engine&, std::string_view callsign) { return true; }
  // Session end: link to state 0.
  virtual void stopLink(Engine&) {}
  // PickFillTarget with no preference: 0 when nothing is left to fill.
  virtual std::uint32_t pickFillTarget(Engine&) { return 0; }
};

// Configuration and services: equations, DDE, keps, switching, pass log.
class ServiceHooks {
 public:
  virtual ~ServiceHooks() = default;
  // The DDE telemetry service: started at start-up, stopped with the window.
  virtual void startServices(Engine&) {}
  virtual void stopServices(Engine&) {}
  virtual void loadEquations(Engine&) {}
  virtual void freeEquations(Engine&) {}
  // A DDE conversation wants telemetry: publish the whole frame.
  virtual void publishTelemetry(Engine&, const ReceivedFrame&) {}
  // A keps bulletin's text (keps capture not suspended).
  virtual void onKepsText(Engine&, std::string_view text) {}
  // Frames heard from another station more than three times in a row.
  virtual void SwitchToHeardSatellite(Engine&, std::string_view callsign) {}
  // Session end: the pass record of TAVO.LOG.
  virtual void writePassLog(Engine&) {}
  // Session start: clear the byte statistics.
  virtual void clearStatistics(Engine&) {}
};

}  // namespace corvan::engine
