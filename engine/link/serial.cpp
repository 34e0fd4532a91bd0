// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <corvan/platform/paths.h>

#include "config/session.h"
#include "config/sound.h"
#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/kiss.h"
#include "link/port_kind.h"
#include "link/retry_backoff.h"
#include "link/tnc_types.h"

namespace corvan::engine {

namespace {

constexpr std::string_view kUnableToInitialise = "Unable to initialise communications port.";

std::string portName(const Engine& engine) { return format("COM%d", engine.settings.comms.port); }

// Queue sizes are 16-bit counts in the profile; a negative value is the large
// unsigned count it wraps to.
std::size_t queueSize(int value) { return static_cast<std::uint16_t>(value); }

// TAVO.TNC in the satellite directory: each line (in pieces of at most 200
// characters) without its line end, then one CR.
bool sendTncFile(Engine& engine) {
  std::error_code ec;
  auto path = platform::resolveNoCase(std::filesystem::current_path(ec), "TAVO.TNC");
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  engine.log(kBlack, "Sending TAVO.TNC.");
  char line[201];
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') --n;
    if (n > 0 && line[n - 1] == '\r') --n;  // a DOS line end read in text mode
    writePort(engine, std::string_view(line, n));
    writePort(engine, "\r");
  }
  std::fclose(f);
  return true;
}

void writeTxDelayTail(Engine& engine) {
  const CommsSettings& c = engine.settings.comms;
  const std::uint8_t frame[] = {0xC0, 0x01, static_cast<std::uint8_t>(c.txDelay / 10), 0xC0,
                                0xC0, 0x04, static_cast<std::uint8_t>(c.txTail / 10),  0xC0};
  writePort(engine, frame);
}

// Steps b, c, f and g of the TNC-ready handler.
void fullDuplexAndSmackProbe(Engine& engine, bool logReady) {
  writePort(engine, kFullDuplexOnSetup);
  writeTxDelayTail(engine);
  if (logReady) {
    engine.log(kBlack, "TNC set for Full Duplex");
    engine.core.lastFrameHeard = kNeverTime;
    engine.kiss.received = 0;
    // A port that came back carries on with the pass it lost.
    if (!engine.serial.reopened) engine.ax25.passStart = 0;
  }
  engine.serial.reopened = false;
  if (engine.settings.comms.testSmack) {
    engine.serial.smackMode = true;
    static constexpr std::string_view kProbe = "<SMACK Test message>";
    resetTransmitBuffer(engine);
    txAppend(engine, std::span(reinterpret_cast<const std::uint8_t*>(kProbe.data()), kProbe.size()));
    sendFrame(engine);
    resetTransmitBuffer(engine);
  }
  engine.serial.smackMode = false;
}

void startOrLog(Engine& engine, int id, std::uint32_t ms) { engine.timers.start(id, ms); }

}  // namespace

Dcb buildDcb(const EngineSettings& s) {
  Dcb d;
  d.baudRate = static_cast<std::uint16_t>(s.comms.speed);
  d.stopBits = static_cast<std::uint8_t>(s.stopBits);
  d.xoffLim = static_cast<std::uint16_t>(s.comms.rxBuffer - 512);
  return d;
}

std::size_t writePort(Engine& engine, std::span<const std::uint8_t> bytes) {
  platform::CommPort* port = engine.serial.port.get();
  if (!port || bytes.empty()) return 0;
  int n = port->write(bytes.data(), bytes.size());
  port->pump();
  if (n < 0) {
    portLost(engine);
    return 0;
  }
  if (n == 0) return 0;
  engine.serial.bytesWritten += static_cast<std::uint32_t>(n);
  return static_cast<std::size_t>(n);
}

std::size_t writePort(Engine& engine, std::string_view text) {
  return writePort(engine, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

std::string deviceText(const Engine& engine) { return portDevice(engine.ini, engine.settings.comms.port); }

// Steps 1 to 5 of Open port: true when the port is open and configured.
bool openAndConfigure(Engine& engine) {
  SerialState& serial = engine.serial;
  const CommsSettings& c = engine.settings.comms;
  resetReceiver(engine);
  resetTransmitBuffer(engine);
  closePort(engine);

  platform::CommOpenResult opened;
  if (engine.openPort) opened = engine.openPort(portName(engine), queueSize(c.rxBuffer), queueSize(c.txBuffer));
  bool ok = opened.port && opened.error == platform::CommError::None;
  if (ok) {
    const Dcb dcb = buildDcb(engine.settings);
    platform::CommSettings cs;
    cs.baud = dcb.baudRate;
    cs.byteSize = dcb.byteSize;
    cs.parity = dcb.parity;
    cs.stopBits = dcb.stopBits;
    // fRtsflow only throttles the sender when our queue fills, and output is
    // not to wait for CTS (fOutxCtsFlow 0); termios has just the one switch
    // that does both, so it stays off.
    cs.rtsFlow = dcb.fRtsflow && dcb.fOutxCtsFlow;
    ok = opened.port->configure(cs);
  }
  if (!ok) return false;
  serial.port = std::move(opened.port);
  engine.host.portOpened(*serial.port);
  serial.port->flush(false);
  serial.port->flush(true);
  serial.notifyThreshold = static_cast<std::uint16_t>(c.rxBuffer - 512);
  serial.receiveNotifications = true;
  serial.overruns = 0;
  engine.kiss.received = 0;
  return true;
}

// Steps 6 and 7: the TNC set-up and the log lines. A TNC that needed
// nothing sent is ready at once.
void startTnc(Engine& engine) {
  const CommsSettings& c = engine.settings.comms;
  const bool readyNow = setupTnc(engine);
  engine.log(kBlack, format("COM%d Initialised", c.port));
  // A software TNC has no line speed.
  if (!plainKiss(portKind(deviceText(engine))))
    engine.log(kBlack, format("Baud Rate %u", static_cast<unsigned>(static_cast<std::uint16_t>(c.speed))));
  if (readyNow) onTncReady(engine);
}

void scheduleReopen(Engine& engine) {
  SerialState& serial = engine.serial;
  serial.retryDelayMs = nextRetryDelayMs(serial.retryDelayMs);
  engine.timers.start(timer_id::kReopenPort, serial.retryDelayMs);
  engine.log(kDarkRed, format("Trying the TNC port %s again in %u s.", deviceText(engine).c_str(),
                              static_cast<unsigned>(serial.retryDelayMs / 1000)));
}

void stopReopening(Engine& engine) {
  engine.timers.kill(timer_id::kReopenPort);
  engine.serial.retryDelayMs = 0;
}

// Lets go of a port whose device is gone; a shut-down under way goes on
// without it.
void releasePort(Engine& engine) {
  SerialState& serial = engine.serial;
  engine.host.portClosing(*serial.port);
  serial.port.reset();
  serial.receiveNotifications = false;
}

}  // namespace

int openPort(Engine& engine) {
  stopReopening(engine);
  engine.serial.reopened = false;
  if (!openAndConfigure(engine)) {
    PlayEventSound(engine, kSoundError);
    engine.log(kRed, kUnableToInitialise);
    // A TNC that is not there yet (a software TNC started after the engine,
    // a USB adapter plugged in later) is waited for.
    if (engine.core.sessionOpen && !engine.serial.leaving) scheduleReopen(engine);
    return 0;
  }
  startTnc(engine);
  return 1;
}

void portLost(Engine& engine) {
  SerialState& serial = engine.serial;
  if (!serial.port) return;
  const std::string device = serial.port->deviceName();
  releasePort(engine);
  if (serial.leaving) return;
  engine.log(kRed, "The TNC port " + device + " has gone away.");
  if (engine.core.sessionOpen) scheduleReopen(engine);
}

void onReopenTimer(Engine& engine) {
  SerialState& serial = engine.serial;
  engine.timers.kill(timer_id::kReopenPort);
  if (!engine.core.sessionOpen || serial.leaving || serial.port) {
    serial.retryDelayMs = 0;
    return;
  }
  if (!openAndConfigure(engine)) {
    scheduleReopen(engine);
    return;
  }
  engine.log(kBlack, "The TNC port " + serial.port->deviceName() + " is back.");
  serial.retryDelayMs = 0;
  serial.reopened = true;
  startTnc(engine);
}

bool setupTnc(Engine& engine) {
  const int type = engine.settings.comms.tncType;
  engine.serial.smackMode = false;
  engine.log(kBlack, format("Initialising your %s TNC.", std::string(tncName(type)).c_str()));
  const bool sentFile = sendTncFile(engine);
  const std::string_view entry = tncKissEntry(type);
  writePort(engine, entry);
  if (type == kTncFirmware && !engine.timers.start(timer_id::kFirmwareKiss, 150))
    writePort(engine, kFirmwareKissCommand);
  engine.requests.resetLink(engine);
  // Nothing was said to the TNC: there is nothing to wait for.
  if (!sentFile && entry.empty() && type != kTncFirmware) return true;
  if (!engine.timers.start(timer_id::kTncReady, 5000)) {
    engine.log(kRed, "Error setting timer. This may cause a problem with TNC setup.");
    fullDuplexAndSmackProbe(engine, false);
  }
  return false;
}

void onTncReady(Engine& engine) {
  engine.timers.kill(timer_id::kTncReady);
  fullDuplexAndSmackProbe(engine, true);
}

void leaveKiss(Engine& engine) {
  SerialState& serial = engine.serial;
  if (serial.leaving) return;
  stopReopening(engine);
  serial.leaving = true;
  serial.receiveNotifications = false;
  writePort(engine, kFullDuplexOff);
  switch (engine.settings.comms.tncType) {
    case kTncPk232:
    case kTncPk900:
      startOrLog(engine, timer_id::kLeaveBreak, 1000);
      break;
    case kTncKpc9612:
      writePort(engine, kLeaveKissFrame);
      startOrLog(engine, timer_id::kLeaveKpc, 350);
      break;
    case kTncKissOnly:
      // Nothing to tell the TNC; the port still has to close and the close
      // to finish, as after every other type.
      startOrLog(engine, timer_id::kLeaveClose, 175);
      break;
    default:
      writePort(engine, kLeaveKissFrame);
      startOrLog(engine, timer_id::kLeaveMonOff, 350);
      break;
  }
}

void closePort(Engine& engine) {
  SerialState& serial = engine.serial;
  if (serial.port) {
    // A bounded hand-over of what is still queued; the device takes the rest
    // from its own buffer.
    for (int i = 0; i < 100 && serial.port->outputQueued() > 0; ++i)
      if (!serial.port->pump()) break;
    engine.host.portClosing(*serial.port);
  }
  serial.port.reset();
  serial.receiveNotifications = false;
  serial.leaving = false;
}

bool onSerialTimer(Engine& engine, int id) {
  switch (id) {
    case timer_id::kTncReady:
      onTncReady(engine);
      return true;
    case timer_id::kLeaveBreak: {
      engine.timers.kill(id);
      writePort(engine, "\x03");
      ++engine.serial.breakBytesSent;
      if (engine.serial.breakBytesSent < 3)
        startOrLog(engine, timer_id::kLeaveBreak, 250);
      else
        startOrLog(engine, timer_id::kLeaveMonOff, 1500);
      return true;
    }
    case timer_id::kLeaveKpc:
      engine.timers.kill(id);
      writePort(engine, kKpcLeaveCommands);
      startOrLog(engine, timer_id::kLeaveMonOff, 200);
      return true;
    case timer_id::kLeaveMonOff:
      engine.timers.kill(id);
      writePort(engine, kMonOff);
      startOrLog(engine, timer_id::kLeaveFullDup, 175);
      return true;
    case timer_id::kLeaveFullDup:
      engine.timers.kill(id);
      writePort(engine, kFullDupOff);
      startOrLog(engine, timer_id::kLeaveClose, 175);
      return true;
    case timer_id::kLeaveClose:
      engine.timers.kill(id);
      closePort(engine);
      if (engine.core.exitAfterPortClose) {
        engine.host.destroyWindow();
      } else {
        engine.core.exitAfterPortClose = true;
        EnterSatellite(engine);
      }
      engine.core.exitAfterPortClose = true;
      return true;
    case timer_id::kFirmwareKiss:
      engine.timers.kill(id);
      writePort(engine, kFirmwareKissCommand);
      return true;
    case timer_id::kReopenPort:
      onReopenTimer(engine);
      return true;
    default:
      return false;
  }
}

}  // namespace corvan::engine
