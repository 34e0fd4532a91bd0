// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/kiss.h"

#include <algorithm>
#include <cstring>

#include <corvan/shared/crc16.h>

#include "core/engine.h"
#include "core/time_text.h"
#include "link/ax25_dispatch.h"
#include "link/serial.h"

namespace corvan::engine {

namespace {

// Turns the byte stream of the TNC into frames for the decoder, and frames built by the engine
// into bytes for the port. Inward, receiveLoop stages a read in k.input, frameBytes undoes the
// escapes into k.rx, and a closing FEND lets handleFrame pass the frame on by its type byte.
// Outward, a frame grows in k.tx through txAppend and txPrepend until sendFrame escapes and writes
// it. The state lives in engine.kiss, so a frame may span several reads. Frames that arrive with
// type 0x80 also switch sending to SMACK.
constexpr std::uint8_t kFend = 0xC0;
constexpr std::uint8_t kFesc = 0xDB;
constexpr std::uint8_t kTfend = 0xDC;
constexpr std::uint8_t kTfesc = 0xDD;

// Stops at 0 instead of wrapping: with 2 received, taking off 3 leaves 0.
void subtractReceived(KissState& k, std::uint32_t n) { k.received = k.received >= n ? k.received - n : 0; }

// A FEND closed a frame of at least two bytes: route it by its type byte.
void handleFrame(Engine& engine) {
  KissState& k = engine.kiss;
  const std::uint8_t type = k.rx[k.rxRead];
  if (type == 0x00) {
    ++k.rxRead;
    // The counter shown to the operator leaves out the type byte; frameBytes counted it on
    // arrival.
    subtractReceived(k, 1);
    decodeFrame(engine);
  } else if (type == 0x80) {
    // The TNC shows that it speaks SMACK by sending such a frame, so sendFrame adds checksums from
    // now on, even if this frame's own CRC proves bad.
    if (!engine.serial.smackMode) {
      engine.serial.smackMode = true;
      engine.log(kBlack, "TNC set for SMACK mode");
    }
    std::span<const std::uint8_t> whole(k.rx.data() + k.rxRead, k.rxWrite - k.rxRead);
    // A CRC run over data followed by its own CRC, low byte first, ends at 0, so nothing has to be
    // split off before the check.
    if (shared::crc16Arc(whole) == 0) {
      ++k.rxRead;
      // Cuts the CRC off the end. A frame of 23 bytes goes from [0, 23) to [1, 21), which leaves
      // 20 for the decoder; one of 3 bytes ends at [1, 1) and is not decoded.
      k.rxWrite = static_cast<std::uint16_t>(k.rxWrite >= 2 ? k.rxWrite - 2 : 0);
      if (k.rxWrite > k.rxRead) decodeFrame(engine);
    } else {
      ++k.badSmackFrames;
    }
    subtractReceived(k, 3);
  } else if ((type & 0x0F) == 0) {
    engine.log(kRed, format("Error - Unknown KISS data type %02X", type));
  }
  engine.sink.status(StatusPane::TncBytes, format("T:%lu", static_cast<unsigned long>(k.received)));
}

}  // namespace

void resetReceiver(Engine& engine) {
  KissState& k = engine.kiss;
  k.rxWrite = k.rxRead = 0;
  k.escape = false;
  // Equal positions make receiveLoop read the port afresh; bytes staged but not yet framed are
  // given up.
  k.inputPos = k.inputLen = 0;
}

bool frameBytes(Engine& engine, std::span<const std::uint8_t> bytes, std::size_t& used) {
  KissState& k = engine.kiss;
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (!k.escape) {
      // A run of plain bytes goes into the buffer in one copy, up to the
      // next FEND or FESC or to where the buffer is full.
      const std::size_t limit = std::min(size, i + (KissState::kRxSize - k.rxWrite));
      std::size_t j = i;
      while (j < limit && bytes[j] != kFend && bytes[j] != kFesc) ++j;
      if (j > i) {
        std::memcpy(k.rx.data() + k.rxWrite, bytes.data() + i, j - i);
        k.rxWrite = static_cast<std::uint16_t>(k.rxWrite + (j - i));
        k.received += static_cast<std::uint32_t>(j - i);
        i = j;
        // The buffer is full without a FEND. Emptying it here keeps rxWrite below kRxSize at the
        // top of the loop, which the room calculation and the single-byte store rely on.
        if (k.rxWrite == KissState::kRxSize) {
          k.rxWrite = k.rxRead = 0;
          used = i;
          return false;
        }
        continue;
      }
    }
    // Reached for a FEND, a FESC or the byte after a FESC. The pending escape is kept in k, so DB
    // at the end of one read and DC at the start of the next still give C0.
    std::uint8_t b = bytes[i++];
    if (k.escape) {
      if (b == kTfend)
        b = kFend;
      else if (b == kTfesc)
        b = kFesc;
      k.escape = false;
    } else if (b == kFesc) {
      k.escape = true;
      continue;
    } else if (b == kFend) {
      // Two bytes are the least handleFrame gets: a type and something after it. Back-to-back
      // FENDs, as between two frames, find 0 bytes and are skipped.
      if (k.rxWrite - k.rxRead >= 2) handleFrame(engine);
      // Whatever the decoder left unread goes here, so the next frame starts at index 0.
      k.rxWrite = k.rxRead = 0;
      continue;
    }
    k.rx[k.rxWrite++] = b;
    ++k.received;
    if (k.rxWrite == KissState::kRxSize) {
      k.rxWrite = k.rxRead = 0;
      used = i;
      return false;
    }
  }
  used = i;
  return true;
}

void receiveLoop(Engine& engine) {
  KissState& k = engine.kiss;
  for (;;) {
    // The port is read only when the staged bytes are used up; after an oversized frame the rest
    // of them is still waiting here for the next call.
    if (k.inputPos == k.inputLen) {
      k.inputPos = k.inputLen = 0;
      platform::CommPort* port = engine.serial.port.get();
      if (!port) return;
      int n = port->read(k.input.data(), k.input.size());
      if (n < 0) portLost(engine);
      if (n <= 0) return;
      k.inputLen = static_cast<std::size_t>(n);
      // Each read goes to the disk at once: the log is what `--replay`
      // works from after a crash.
      if (k.log) {
        std::fwrite(k.input.data(), 1, k.inputLen, k.log);
        std::fflush(k.log);
      }
    }
    std::size_t used = 0;
    const bool whole = frameBytes(engine, std::span(k.input.data() + k.inputPos, k.inputLen - k.inputPos), used);
    k.inputPos += used;
    if (!whole) return;
  }
}

std::size_t readReceived(Engine& engine, std::uint8_t* destination, std::size_t count) {
  KissState& k = engine.kiss;
  if (!destination || count == 0) return 0;
  // Bounded by the write index, so a reader asking for too much gets a short count and never bytes
  // of an earlier frame.
  const std::size_t n = std::min<std::size_t>(count, k.rxWrite - k.rxRead);
  std::memcpy(destination, k.rx.data() + k.rxRead, n);
  k.rxRead = static_cast<std::uint16_t>(k.rxRead + n);
  if (k.rxRead >= k.rxWrite) k.rxRead = k.rxWrite = 0;
  return n;
}

void resetTransmitBuffer(Engine& engine) { engine.kiss.txStart = engine.kiss.txEnd = KissState::kTxEmpty; }

int txPrepend(Engine& engine, std::span<const std::uint8_t> bytes) {
  KissState& k = engine.kiss;
  // Checked before anything moves: on -1 the frame is unchanged. From an empty buffer (start 512),
  // headers of up to 512 bytes in all fit in front.
  if (k.txStart < bytes.size()) return -1;
  k.txStart -= bytes.size();
  std::copy(bytes.begin(), bytes.end(), k.tx.begin() + static_cast<std::ptrdiff_t>(k.txStart));
  return static_cast<int>(bytes.size());
}

int txAppend(Engine& engine, std::span<const std::uint8_t> bytes) {
  KissState& k = engine.kiss;
  if (KissState::kTxSize - k.txEnd < bytes.size()) return -1;
  std::copy(bytes.begin(), bytes.end(), k.tx.begin() + static_cast<std::ptrdiff_t>(k.txEnd));
  k.txEnd += bytes.size();
  return static_cast<int>(bytes.size());
}

int sendFrame(Engine& engine) {
  KissState& k = engine.kiss;
  engine.core.lastActivity = static_cast<std::int32_t>(engine.now());
  platform::CommPort* port = engine.serial.port.get();
  if (!port) return 0;
  // With a TX buffer of 4096 the limit is 3811 queued bytes. A setting below 285 gives 0, so then
  // a single queued byte is enough to refuse the frame.
  const std::size_t limit = static_cast<std::size_t>(std::max(0, engine.settings.comms.txBuffer - 285));
  if (port->outputQueued() > limit) {
    engine.log(kRed, "TX Buffer error. Increase the TX buffer size.");
    return 0;
  }
  // Room for the worst case, where each byte of a full buffer is escaped into two, plus the FENDs
  // and the type byte.
  std::array<std::uint8_t, 2 * KissState::kTxSize + 4> out;
  std::size_t n = 0;
  out[n++] = kFend;
  if (engine.serial.smackMode) {
    static constexpr std::uint8_t kSmackType[] = {0x80};
    // The type goes into the buffer, not straight to out, because the CRC covers it. The CRC is
    // taken before escaping, and its own bytes are then escaped like the data.
    if (txPrepend(engine, kSmackType) < 0) return 0;
    const std::uint16_t crc =
        shared::crc16Arc(std::span(k.tx.data() + k.txStart, k.txEnd - k.txStart));
    const std::uint8_t crcBytes[] = {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
    if (txAppend(engine, crcBytes) < 0) {
      ++k.txStart;  // take the type byte back out
      return 0;
    }
  } else {
    out[n++] = 0x00;
  }
  for (std::size_t i = k.txStart; i < k.txEnd; ++i) n += escapeKissByte(k.tx[i], &out[n]);
  out[n++] = kFend;
  // Empties the buffer before the write, so a frame the port does not take is not kept, whereas
  // the refusals above leave it in place. Start stays where the frame ended; resetTransmitBuffer
  // brings back the room in front.
  k.txStart = k.txEnd;
  const int written = port->write(out.data(), n);
  if (written < 0) {
    portLost(engine);
    return 0;
  }
  port->pump();
  if (written != static_cast<int>(n)) {
    // The port takes a frame whole or not at all: this one did not fit.
    // Its sender's own retry sends it again.
    engine.log(kRed, "TX Buffer error. Increase the TX buffer size.");
    return 0;
  }
  // Counts bytes on the wire, with FENDs and escapes.
  engine.serial.bytesWritten += static_cast<std::uint32_t>(written);
  return 1;
}

bool openKissLog(Engine& engine, const char* mode, bool utc) {
  // A log still open is closed first, or its handle would be lost when the new one is stored.
  closeKissLog(engine);
  engine.kiss.logName = logFileName(engine.now(), "KSS", utc);
  engine.kiss.logUtc = utc;
  engine.kiss.log = std::fopen(engine.kiss.logName.c_str(), mode);
  return engine.kiss.log != nullptr;
}

void closeKissLog(Engine& engine) {
  if (engine.kiss.log) std::fclose(engine.kiss.log);
  // Cleared so that receiveLoop stops writing and a second close does nothing.
  engine.kiss.log = nullptr;
}

}  // namespace corvan::engine
