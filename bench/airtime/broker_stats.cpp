// SPDX-License-Identifier: GPL-3.0-or-later
#include "broker_stats.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace corvan::airtime {

// With a 30-byte topic and 200-byte payload, remaining is 2 + 30 + 1 + 200 = 233, which needs two
// length bytes, so the packet is 1 + 2 + 233 = 236 bytes.
std::size_t mqttPublishBytes(std::size_t topicLength, std::size_t payloadLength) {
  const std::size_t remaining = 2 + topicLength + 1 + payloadLength;
  std::size_t lengthBytes = 1;
  // The length field carries seven bits per byte, so 127 fits in one byte and 128 takes two.
  for (std::size_t r = remaining; r >= 128; r /= 128) ++lengthBytes;
  return 1 + lengthBytes + remaining;
}

namespace {

// The order must match the fields of BrokerCounters, which are filled by position.
constexpr const char* kTopics[] = {"$SYS/broker/publish/messages/received", "$SYS/broker/publish/messages/sent",
                                   "$SYS/broker/bytes/received", "$SYS/broker/bytes/sent"};

// Runs inside mosquitto_loop on the caller's thread, so the map needs no lock; a repeated topic
// overwrites its earlier value.
void onMessage(mosquitto*, void* self, const mosquitto_message* m) {
  if (m == nullptr || m->topic == nullptr || m->payload == nullptr) return;
  auto& values = *static_cast<std::map<std::string, std::uint64_t>*>(self);
  const std::string text(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen));
  values[m->topic] = std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

std::optional<BrokerCounters> readBrokerCounters(int port) {
  mosquitto_lib_init();
  std::map<std::string, std::uint64_t> values;
  mosquitto* m = mosquitto_new(nullptr, true, &values);
  if (m == nullptr) return std::nullopt;
  mosquitto_message_callback_set(m, onMessage);
  std::optional<BrokerCounters> out;
  if (mosquitto_connect(m, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS) {
    // $SYS values are retained: the last published arrive at once.
    for (const char* t : kTopics) mosquitto_subscribe(m, nullptr, t, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The map's size counts distinct topics, so repeated updates of one cannot end the wait early.
    while (values.size() < std::size(kTopics) && std::chrono::steady_clock::now() < until)
      if (mosquitto_loop(m, 50, 1) != MOSQ_ERR_SUCCESS) break;
    // A partial set yields nullopt, since indexing a missing topic would pass off zero as a count.
    if (values.size() == std::size(kTopics))
      out = BrokerCounters{values[kTopics[0]], values[kTopics[1]], values[kTopics[2]], values[kTopics[3]]};
    mosquitto_disconnect(m);
  }
  mosquitto_destroy(m);
  return out;
}

}  // namespace corvan::airtime
