// SPDX-License-Identifier: GPL-3.0-or-later
// The station's end of a connection to the simulated BBS, kept just well
// enough to drive the BBS in tests: it numbers its I frames, acknowledges
// the BBS's, and collects the FTL0 packets they carry.
#pragma once

#include <cstdint>
#include <vector>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/ftl0.h>

#include "sim_fixture.h"

namespace satsim_test {

struct Ftl0Packet {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> data;
};

class StationLink {
 public:
  explicit StationLink(Ground& g) : m_g(g) {}

  std::vector<std::uint8_t> frame(std::uint8_t control, corvan::shared::CommandResponse marking,
                                  std::vector<std::uint8_t> info = {}, bool withPid = false) {
    corvan::satsim::Ax25Frame f;
    f.destination = addr("PACSIM-12");
    f.source = m_g.station;
    f.marking = marking;
    f.control = control;
    if (withPid) f.pid = 0xF0;
    f.info = std::move(info);
    return corvan::satsim::buildAx25Frame(f);
  }

  void command(std::uint8_t control) { m_g.send(frame(control, corvan::shared::CommandResponse::Command)); }

  void connect() {
    fresh();  // frames of an earlier connection are not this one's
    command(0x3F);
    vs = vr = 0;
    m_g.run(3000);
    collect();
  }

  // One FTL0 packet in one I frame.
  void sendPacket(std::uint8_t type, const std::vector<std::uint8_t>& data = {}) {
    const auto packet = corvan::satsim::ftl0::packet(type, data);
    m_g.send(frame(static_cast<std::uint8_t>((vr << 5) | (vs << 1)), corvan::shared::CommandResponse::Command,
                   packet, true));
    vs = (vs + 1) & 7;
  }

  // Frames from the BBS to the station heard since the last call.
  std::vector<const Heard*> fresh() {
    std::vector<const Heard*> out;
    auto all = m_g.frames("PACSIM-12", "N0CALL");
    for (std::size_t i = m_seen; i < all.size(); ++i) out.push_back(all[i]);
    m_seen = all.size();
    return out;
  }

  // Takes the BBS's in-sequence I frames into `packets` and acknowledges them.
  void collect() {
    bool any = false;
    for (const Heard* h : fresh()) {
      const std::uint8_t c = h->control;
      if ((c & 0x01) != 0) continue;  // not an I frame
      if (((c >> 1) & 7) != vr || h->afterControl.empty() || h->afterControl[0] != 0xF0) continue;
      vr = (vr + 1) & 7;
      any = true;
      std::span<const std::uint8_t> s(h->afterControl);
      s = s.subspan(1);
      while (s.size() >= 2) {
        const std::size_t len = s[0] | (static_cast<std::size_t>(s[1] >> 5) << 8);
        packets.push_back({static_cast<std::uint8_t>(s[1] & 0x1F),
                           std::vector<std::uint8_t>(s.begin() + 2, s.begin() + 2 + std::min(len, s.size() - 2))});
        s = s.subspan(std::min(s.size(), 2 + len));
      }
    }
    if (any) m_g.send(frame(static_cast<std::uint8_t>(0x01 | (vr << 5)), corvan::shared::CommandResponse::Response));
  }

  // Sends data in FTL0 DATA packets of `chunk` bytes, a window of 3 frames at a time.
  void sendData(std::span<const std::uint8_t> bytes, std::size_t chunk = 200) {
    std::size_t pos = 0, inWindow = 0;
    while (pos < bytes.size()) {
      const std::size_t n = std::min(chunk, bytes.size() - pos);
      sendPacket(corvan::satsim::ftl0::kData, std::vector<std::uint8_t>(bytes.begin() + pos, bytes.begin() + pos + n));
      pos += n;
      if (++inWindow == 3) {
        m_g.run(2000);
        collect();
        inWindow = 0;
      }
    }
  }

  std::uint8_t vs = 0, vr = 0;
  std::vector<Ftl0Packet> packets;

 private:
  Ground& m_g;
  std::size_t m_seen = 0;
};

}  // namespace satsim_test
