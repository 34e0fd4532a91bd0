// SPDX-License-Identifier: GPL-3.0-or-later
// What a mosquitto says of its own traffic: its $SYS counters, read by a
// client of our own once the broker has published them (every sys_interval
// seconds; the bench's broker runs with sys_interval 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvan::airtime {

struct BrokerCounters {
  std::uint64_t publishReceived = 0;  // PUBLISH packets the broker took
  std::uint64_t publishSent = 0;      // PUBLISH packets it delivered
  std::uint64_t bytesReceived = 0;    // every byte it read, all packets
  std::uint64_t bytesSent = 0;        // every byte it wrote
};

// The counters as the broker at 127.0.0.1:port last published them; nullopt
// when they do not come within two seconds.
std::optional<BrokerCounters> readBrokerCounters(int port);

// Bytes of one MQTT 5 PUBLISH at QoS 0 without properties: fixed header,
// remaining length, topic, property length and the payload.
std::size_t mqttPublishBytes(std::size_t topicLength, std::size_t payloadLength);

}  // namespace corvan::airtime
