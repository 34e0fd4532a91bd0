// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/kiss.h>

#include <corvan/shared/crc16.h>

namespace corvan::satsim {

namespace {
// Wraps outgoing frames for a KISS line, plain or with a SMACK checksum, and cuts the incoming
// byte stream back into frames. Both encoders escape the content, so a raw FEND appears only as a
// delimiter. The decoder keeps its state between feed() calls, so a frame may arrive in pieces.
void appendEscaped(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& out) {
  for (std::uint8_t b : frame) {
    if (b == kFend) {
      out.push_back(kFesc);
      out.push_back(kTfend);
    } else if (b == kFesc) {
      out.push_back(kFesc);
      out.push_back(kTfesc);
    } else {
      out.push_back(b);
    }
  }
}
}  // namespace

void appendKissFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& out) {
  out.push_back(kFend);
  out.push_back(0x00);
  appendEscaped(frame, out);
  out.push_back(kFend);
}

void appendSmackFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> body;
  body.reserve(frame.size() + 3);
  body.push_back(0x80);
  body.insert(body.end(), frame.begin(), frame.end());
  // The CRC covers the type byte and goes out low byte first, before escaping; the zero check in
  // endOfFrame() depends on this.
  const std::uint16_t crc = shared::crc16Arc(body);
  body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  out.push_back(kFend);
  appendEscaped(body, out);
  out.push_back(kFend);
}

void KissDecoder::feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    if (b == kFend) {
      // One FEND both ends a frame and starts the next; repeated FENDs give empty frames, which
      // endOfFrame() skips.
      if (m_inFrame) endOfFrame();
      m_inFrame = true;
      m_escape = false;
      m_overflow = false;
      m_frame.clear();
      continue;
    }
    if (!m_inFrame || m_overflow) continue;
    if (m_escape) {
      m_escape = false;
      // Any other byte after FESC is kept unchanged.
      if (b == kTfend) b = kFend;
      else if (b == kTfesc) b = kFesc;
    } else if (b == kFesc) {
      m_escape = true;
      continue;
    }
    if (m_frame.size() >= kMaxFrame) {
      // An oversized frame counts as bad once, then its remaining bytes are skipped up to the next
      // FEND.
      m_overflow = true;
      m_frame.clear();
      ++m_badFrames;
      continue;
    }
    m_frame.push_back(b);
  }
}

void KissDecoder::endOfFrame() {
  if (m_overflow || m_frame.empty()) return;
  const std::uint8_t type = m_frame[0];
  std::span<const std::uint8_t> body(m_frame);
  if (type == 0x00) {
    if (body.size() > 1) m_handler(body.subspan(1));
  } else if (type == 0x80) {
    // SMACK: CRC-16/ARC over type, data and CRC gives 0 on a good frame.
    if (body.size() >= 4 && shared::crc16Arc(body) == 0) {
      m_smackSeen = true;
      // Drops the type byte in front and the two CRC bytes behind.
      m_handler(body.subspan(1, body.size() - 3));
    } else {
      ++m_badFrames;
    }
  } else {
    ++m_commandFrames;
  }
}

}  // namespace corvan::satsim
