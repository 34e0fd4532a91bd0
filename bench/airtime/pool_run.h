// SPDX-License-Identifier: GPL-3.0-or-later
// Several stations work the scenario under one footprint, each with its own
// losses; with the pool they share what they hear through a real broker and
// the engine's own broker client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvan::airtime {

struct StationFigures {
  std::string callsign;
  bool complete = false;
  double ratio = 0;              // time to complete / least possible
  int requestsSent = 0;          // file and directory requests the station transmitted
  int requestsHeard = 0;         // of those, heard by the satellite
  std::uint32_t published = 0;   // frames it gave the pool
  std::uint32_t taken = 0;       // frames it took from the pool
  std::uint32_t duplicates = 0;  // pooled frames it held already
  std::uint32_t overRate = 0;    // pooled frames over its rate cap
  std::uint64_t fromAir = 0;     // frames it heard from the satellite
  std::uint64_t payloadBytes = 0;  // payload bytes it published
  std::uint64_t wireBytes = 0;     // the same as MQTT PUBLISH packets
  std::uint64_t received = 0;      // messages its broker client took from the broker
};

struct RunFigures {
  std::vector<StationFigures> stations;
  double leastSeconds = 0;
  std::uint32_t broadcastFrames = 0;  // directory and file frames the satellite sent
  double lastSeconds = 0;        // when the last station completed
  // The pool's traffic as the stations made it: messages published (in to
  // the broker) and owed to the others (out), payload and PUBLISH bytes.
  std::uint64_t messagesIn = 0, payloadBytesIn = 0, wireBytesIn = 0;
  std::uint64_t messagesOut = 0, wireBytesOut = 0;
  int syncWaitsOverBound = 0;    // steps where the broker did not deliver in time
  std::string failure;           // empty, or why the run could not be made
};

// `stations` engines at `loss` each (independent seeds); with brokerUrl set
// (mqtt://127.0.0.1:PORT) each one shares and listens through it.
RunFigures runStations(double loss, std::size_t stations, const std::string& brokerUrl, std::uint32_t seed);

}  // namespace corvan::airtime
