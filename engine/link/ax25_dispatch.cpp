// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ax25_dispatch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <corvan/shared/crc16.h>

#include "core/engine.h"
#include "link/pool.h"
#include "link/serial.h"
#include "link/telemetry.h"

namespace corvan::engine {

namespace fa = shared::fixed_address;
using shared::addressEqual;
using shared::sameCall;

namespace {

// The fixed addresses, built once.
struct FixedAddresses {
  shared::Ax25Address qst1 = fa::qst1(), pblist = fa::pblist(), pbfull = fa::pbfull(), pbshut = fa::pbshut(),
                      pbwait = fa::pbwait(), status = fa::status(), bstat = fa::bstat(), bbstat = fa::bbstat(),
                      tlm = fa::tlm(), kepset = fa::kepset();
};
const FixedAddresses& fixedAddresses() {
  static const FixedAddresses kFixed;
  return kFixed;
}

// Text bytes behind control and PID, up to the end or a NUL.
std::string textBehindPid(std::span<const std::uint8_t> frame, std::size_t dropAtEnd) {
  // 16 is two seven-byte addresses plus control and PID. A frame of 20 bytes with dropAtEnd 1
  // leaves 3 text bytes; the length test keeps the unsigned subtraction below from wrapping.
  if (frame.size() < 16 + dropAtEnd) return {};
  const auto* begin = reinterpret_cast<const char*>(frame.data() + 16);
  std::size_t n = frame.size() - 16 - dropAtEnd;
  n = strnlen(begin, n);
  return std::string(begin, n);
}

}  // namespace

void decodeFrame(Engine& engine) {
  KissState& k = engine.kiss;
  std::span<const std::uint8_t> frame(k.rx.data() + k.rxRead, k.rxWrite - k.rxRead);
  // Handlers may also read on from the control byte with readReceived.
  k.rxRead = static_cast<std::uint16_t>(k.rxRead + std::min<std::size_t>(14, frame.size()));
  dispatchFrame(engine, frame);
  // The indexes go back to 0 only after the dispatch, because the span looks straight into the
  // receive buffer and handlers may still be reading there.
  k.rxRead = k.rxWrite = 0;
}

void dispatchFrame(Engine& engine, std::span<const std::uint8_t> bytes) {
  Ax25State& a = engine.ax25;
  const std::uint32_t now = engine.now();
  // A passStart of 0 means no pass is running. The first frame of any length opens one, since this
  // stands before the length check.
  if (a.passStart == 0) {
    a.passStart = now;
    writePort(engine, kFullDuplexOn);
    // What the pool remembers is for one pass.
    resetPoolPass(engine);
  }
  engine.core.lastFrameHeard = static_cast<std::int32_t>(now);
  // Both addresses must be complete before the two seven-byte copies below.
  if (bytes.size() < 14) return;

  ReceivedFrame f;
  f.bytes = bytes;
  std::copy_n(bytes.begin(), 7, f.destination.bytes.begin());
  std::copy_n(bytes.begin() + 7, 7, f.source.bytes.begin());

  monitorHeader(engine, f);

  const FixedAddresses& fx = fixedAddresses();
  const auto& dst = f.destination;
  const auto& src = f.source;

  // The order of the tests matters: the specific destinations come first, and what none of them
  // takes falls through to the link handler at the end, or to the foreign stations when the source
  // is not the broadcast callsign either.
  if (addressEqual(src, a.broadcast)) {
    if (addressEqual(dst, fx.qst1)) return onBroadcastFrame(engine, f);
    if (addressEqual(dst, fx.pblist)) return engine.requests.onQueueAnnouncement(engine, f);
    if (addressEqual(dst, fx.pbfull) || addressEqual(dst, fx.pbshut) || addressEqual(dst, fx.pbwait))
      return engine.requests.onQueueState(engine, f);
  }
  if (sameCall(src, a.bbs)) {
    if (sameCall(dst, fx.status)) return onSatelliteStatus(engine, f);
    if (addressEqual(dst, fx.tlm)) return onTelemetry(engine, f);
    if (sameCall(dst, fx.bstat)) return onSatelliteStatus(engine, f);
    if (addressEqual(dst, fx.kepset)) return onKepsFrame(engine, f);
  }
  if (addressEqual(src, a.bbs) && addressEqual(dst, fx.bbstat)) return engine.requests.onBbsStatus(engine, f);
  if (sameCall(src, a.broadcast)) return engine.requests.onLinkFrame(engine, f);
  onForeignStation(engine, f);
}

void monitorHeader(Engine& engine, const ReceivedFrame& f, std::string_view via) {
  if (!engine.settings.printHeaders) return;
  // A frame of 14 or 15 bytes has no PID and is shown with 0x0.
  const unsigned pid = f.bytes.size() > 15 ? f.bytes[15] : 0;
  std::string line = "[" + shared::addressText(f.source) + " to " + shared::addressText(f.destination) +
                     "] PID " + format("0x%X", pid);
  if (!via.empty()) line += " via " + std::string(via);
  engine.sink.monitor(line);
}

void onBroadcastFrame(Engine& engine, const ReceivedFrame& f) {
  Ax25State& a = engine.ax25;
  // Control and PID, then data and its CRC (at least the two CRC bytes).
  if (f.bytes.size() < 16 + 2) return;
  const std::uint8_t pid = f.bytes[15];
  std::span<const std::uint8_t> data = f.bytes.subspan(16);
  if (data.size() > a.broadcastFrame.size()) return;
  // The CRC is run over the data together with its own two CRC bytes, which leaves 0 for an
  // undamaged frame, so the two need not be split.
  if (shared::crc16Xmodem(data) != 0) return;
  onBroadcastHeard(engine, f.bytes);
  // The handlers get this copy in the engine's state, not the caller's bytes; the size test above
  // makes it fit.
  std::copy(data.begin(), data.end(), a.broadcastFrame.begin());
  const auto n = static_cast<std::uint16_t>(data.size());
  // Counted before the PID is looked at, CRC bytes included; onSatelliteStatus sets this total
  // against the satellite's own count.
  a.broadcastTotal += n;
  std::span<const std::uint8_t> copy(a.broadcastFrame.data(), n);
  // The last argument is the index of the final byte: 244 bytes give 243.
  if (pid == 0xBB)
    engine.reception.onFileBroadcast(engine, f, copy, static_cast<std::uint16_t>(n - 1));
  else if (pid == 0xBD)
    engine.reception.onDirectoryBroadcast(engine, f, copy, static_cast<std::uint16_t>(n - 1));
}

void onSatelliteStatus(Engine& engine, const ReceivedFrame& f) {
  Ax25State& a = engine.ax25;
  if (f.bytes.size() < 14 + 2) return;
  std::string text = textBehindPid(f.bytes, 0);
  // Cutting at the first line feed and then at the first carriage return leaves the first line
  // only, whichever line ending is used.
  if (auto lf = text.find('\n'); lf != std::string::npos) text.resize(lf);
  if (auto cr = text.find('\r'); cr != std::string::npos) text.resize(cr);
  engine.sink.monitor(text);

  // The search runs on an upper-case copy so that "b:" is found too, while the monitor shows the
  // text as received.
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto at = upper.find("B:");
  if (at == std::string::npos) return;
  unsigned long value = 0;
  if (std::sscanf(upper.c_str() + at + 2, "%lu", &value) != 1) return;
  const auto count = static_cast<std::uint32_t>(value);

  // A firstCount of 0 means no baseline yet: this status sets it and moves the pass start to now.
  if (a.firstCount == 0) {
    a.firstCount = count;
    a.firstTotal = a.broadcastTotal;
    a.passStart = engine.now();
  }
  // An unchanged count would make sent 0 and the division below fail.
  if (count != a.previousCount) {
    // Differences are cut to 32 bits so that a counter running over still gives the right step,
    // and widened to 64 so that heard * 100 cannot overflow. With 1500 bytes heard of 2000 sent
    // the figure is 75%.
    const std::uint64_t heard = static_cast<std::uint32_t>(a.broadcastTotal - a.previousTotal);
    const std::uint64_t sent = static_cast<std::uint32_t>(count - a.previousCount);
    const std::uint64_t efficiency = heard * 100 / sent;
    // A figure above 100 is not shown; the pane keeps what it had.
    if (efficiency <= 100)
      engine.sink.status(StatusPane::Efficiency, format("%u%%", static_cast<unsigned>(efficiency)));
  }
  a.previousCount = count;
  a.previousTotal = a.broadcastTotal;
}

void onKepsFrame(Engine& engine, const ReceivedFrame& f) {
  if (f.bytes.size() < 16) return;
  const std::string text = textBehindPid(f.bytes, f.bytes.size() > 16 ? 1 : 0);
  engine.sink.monitor(text);
  if (!engine.ax25.kepsSuspended) engine.services.onKepsText(engine, text);
}

void onForeignStation(Engine& engine, const ReceivedFrame& f) {
  Ax25State& a = engine.ax25;
  // Only one station is remembered, so a frame from a different foreign station starts the count
  // again at 0.
  if (f.source.bytes != a.foreign) {
    a.foreign = f.source.bytes;
    a.foreignCount = 0;
    return;
  }
  ++a.foreignCount;
  // The first frame sets the count to 0 and the next three bring it to 3, so the fifth is the
  // first one logged.
  if (a.foreignCount <= 3) return;
  const std::string call = shared::addressText(f.source);
  engine.log(kBlack, "Frames heard from " + call);
  if (a.foreignCount < 20000) {
    // The added 20000 marks the station as already switched to: 4 becomes 20004, and the following
    // frames log but skip this branch.
    a.foreignCount = static_cast<std::uint16_t>(a.foreignCount + 20000);
    engine.services.SwitchToHeardSatellite(engine, call);
  }
}

}  // namespace corvan::engine
