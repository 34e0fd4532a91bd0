// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing of the simulator's side of the serial line: it plays the TNC
// and the satellite at once, so it frames what it "hears from the air" for
// the ground station and unframes what the station sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvan::satsim {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Appends one plain KISS data frame for port 0 to out: C0 00, the frame with
// C0 as DB DC and DB as DB DD, then C0.
void appendKissFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& out);

// The same as a SMACK frame: type 0x80, the frame, CRC-16/ARC over type and
// frame (low byte first), all escaped.
void appendSmackFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& out);

// Splits a byte stream from the station into frames. Data frames (type 0x00)
// are delivered without their type byte; SMACK frames (type 0x80) only when
// their CRC-16/ARC checks, and without type byte and CRC. Command frames
// (TXDELAY, full duplex, leave KISS ...) and whatever arrives before the first
// FEND (the TNC set-up text) are dropped. A frame longer than the limit is
// thrown away up to the next FEND.
class KissDecoder {
 public:
  using FrameHandler = std::function<void(std::span<const std::uint8_t> frame)>;
  static constexpr std::size_t kMaxFrame = 2048;

  explicit KissDecoder(FrameHandler handler) : m_handler(std::move(handler)) {}
  void feed(std::span<const std::uint8_t> bytes);

  std::uint32_t commandFrames() const { return m_commandFrames; }
  std::uint32_t badFrames() const { return m_badFrames; }
  // A good SMACK frame has arrived: a SMACK TNC answers in SMACK from then on.
  bool smackSeen() const { return m_smackSeen; }

 private:
  void endOfFrame();

  FrameHandler m_handler;
  std::vector<std::uint8_t> m_frame;
  bool m_inFrame = false;
  bool m_escape = false;
  bool m_overflow = false;
  bool m_smackSeen = false;
  std::uint32_t m_commandFrames = 0;
  std::uint32_t m_badFrames = 0;
};

}  // namespace corvan::satsim
