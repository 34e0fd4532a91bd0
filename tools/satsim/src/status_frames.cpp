// SPDX-License-Identifier: GPL-3.0-or-later
// The frames between the broadcast: PBFULL, PBLIST or PBSHUT, BBSTAT and
// STATUS, TLM with the clock, KEPSET.
#include <corvan/satsim/simulator.h>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"

namespace corvan::satsim {

// Picks at most one status frame per call, in the fixed order of the tests, and returns false when
// none is due so that transmitOne() can turn to the broadcast. Each branch clears its flag or
// moves its timer on before returning; otherwise the same frame would go out for ever. A new kind
// of frame needs its flag or timer in statusDue() too, or an idle transmitter would not wake for
// it.
bool Simulator::nextStatusFrame(std::vector<std::uint8_t>& frame) {
  using namespace shared::fixed_address;
  if (m_fullNotice) {
    m_fullNotice = false;
    const std::string text = m_config.modern ? modern::nulEnded("PB Full.") : "PB Full.";
    frame = buildUiFrame(pbfull(), m_broadcast, kPidNoLayer3, textBytes(text));
    return true;
  }
  if (m_queueChanged || m_nextPblist <= m_now) {
    m_queueChanged = false;
    // The period runs from this sending, not from the planned time, so late frames are not made up
    // for. A queue change restarts it as well.
    m_nextPblist = m_now + m_config.pblistMs;
    if (m_config.broadcastOpen) frame = buildUiFrame(pblist(), m_broadcast, kPidNoLayer3, textBytes(queueText()));
    else if (m_config.modern)
      frame = buildUiFrame(pbshut(), m_broadcast, kPidNoLayer3, textBytes(modern::nulEnded(modern::kClosedText)));
    else frame = buildUiFrame(pbshut(), m_broadcast, kPidNoLayer3, textBytes("PB Shut."));
    return true;
  }
  if (m_nextBbstat <= m_now) {
    m_nextBbstat = m_now + m_config.bbstatMs;
    // STATUS has no timer of its own: it follows each BBSTAT as a separate frame.
    m_statusPending = true;
    std::string text = m_config.bbsOpen ? "Open ABCD:" : "Shut: ABCD";
    for (const auto& call : m_link->connected()) text += " " + call;
    // Replaces the text built above, and reports the BBS as shut while the clock is wrong,
    // matching the refusal in handleFrame().
    if (m_config.modern) text = modern::bbstatText(m_config.bbsOpen && !m_config.clockWrong, m_link->connected());
    frame = buildUiFrame(bbstat(), m_bbs, kPidNoLayer3, textBytes(text));
    return true;
  }
  if (m_statusPending) {
    m_statusPending = false;
    const std::string text = "B:" + std::to_string(m_stats.broadcastBytes) + " Q:" + std::to_string(m_queue.size()) +
                             " F:" + std::to_string(m_store.size());
    frame = buildUiFrame(shared::fixed_address::status(), m_bbs, kPidNoLayer3,
                         textBytes(m_config.modern ? modern::nulEnded(text) : text));
    return true;
  }
  if (m_nextTlm <= m_now) {
    m_nextTlm = m_now + m_config.tlmMs;
    std::vector<std::uint8_t> info;
    putLe32(info, unixTime());
    // A few plausible channels: battery mV, bus mA, two temperatures, frames sent.
    putLe16(info, static_cast<std::uint16_t>(13800 - (m_now / 1000) % 200));
    // Rises with load: three queued requests give 465.
    putLe16(info, static_cast<std::uint16_t>(420 + m_queue.size() * 15));
    // Steps through 21 to 25, one step per simulated minute.
    info.push_back(static_cast<std::uint8_t>(21 + (m_now / 60000) % 5));
    info.push_back(static_cast<std::uint8_t>(17));
    putLe32(info, m_stats.framesSent);
    frame = buildUiFrame(tlm(), m_bbs, kPidNoLayer3, info);
    return true;
  }
  if (m_nextKeps <= m_now) {
    m_nextKeps = m_now + m_config.kepsMs;
    frame = buildUiFrame(kepset(), m_bbs, kPidNoLayer3, textBytes(formatTle(m_config.elements)));
    return true;
  }
  return false;
}

}  // namespace corvan::satsim
