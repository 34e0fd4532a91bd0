// SPDX-License-Identifier: GPL-3.0-or-later
// The BBS side of AX.25 connected mode: stations connect to the BBS callsign
// (SABM/UA), exchange I frames in a window of up to 7 with RR, RNR and REJ,
// and leave with DISC. Unacknowledged I frames are polled for with T1 and
// the link is dropped after N2 tries. Each connection carries one FTL0
// server. Time comes in from the simulator; nothing here sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/ftl0.h>

namespace corvan::satsim {

struct LinkConfig {
  std::uint32_t t1Ms = 6000;       // poll when our I frames stay unacknowledged
  std::uint32_t t2Ms = 300;        // delayed acknowledgement of received I frames
  std::uint32_t idleMs = 120000;   // a connection without frames this long is released
  std::uint32_t n2 = 10;           // tries before giving up
  std::uint32_t window = 4;        // outstanding I frames
  std::size_t maxConnections = 4;
};

class LinkServer {
 public:
  // Hands a frame to the transmitter.
  using Transmit = std::function<void(std::vector<std::uint8_t> frame)>;

  LinkServer(LinkConfig config, shared::Ax25Address bbs, Ftl0Context& ftl0, Transmit transmit,
             std::function<void(std::string_view)> log);
  ~LinkServer();

  // A frame whose destination is the BBS callsign.
  void receive(const Ax25Frame& frame, std::uint64_t nowMs);
  // Runs the expiries due at nowMs.
  void advance(std::uint64_t nowMs);
  // The earliest expiry, or UINT64_MAX.
  std::uint64_t nextDueMs() const;

  // Callsigns of the stations connected now.
  std::vector<std::string> connected() const;
  std::uint32_t uploadsAccepted() const { return m_accepted; }

 private:
  struct Connection;
  Connection* find(const shared::Ax25Address& station);
  void send(Connection& c, std::uint8_t control, shared::CommandResponse marking);
  void sendDm(const shared::Ax25Address& station, bool final);
  void sendPending(Connection& c, std::uint64_t nowMs);
  bool acknowledge(Connection& c, std::uint8_t nr, std::uint64_t nowMs);
  void rewind(Connection& c);
  void drop(const shared::Ax25Address& station, const char* why);
  void handleConnected(Connection& c, const Ax25Frame& frame, std::uint64_t nowMs);

  LinkConfig m_config;
  shared::Ax25Address m_bbs;
  Ftl0Context& m_ftl0;
  Transmit m_transmit;
  std::function<void(std::string_view)> m_log;
  std::map<std::array<std::uint8_t, 7>, std::unique_ptr<Connection>> m_connections;
  std::uint32_t m_accepted = 0;
};

}  // namespace corvan::satsim
