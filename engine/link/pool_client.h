// SPDX-License-Identifier: GPL-3.0-or-later
// The broker client of the pool over libmosquitto, on the engine's own event
// loop: whoever runs the loop watches socket() (for writing too while
// wantsWrite()), calls onReadable/onWritable when it is ready and tick()
// every kPoolTickMs. Every callback, and so every pooled frame, runs inside
// one of those calls, between two frames of the TNC, and the engine is never
// entered from anywhere else. The one other thread is the resolver's, for the
// broker's name (see name_lookup.h); it never touches the engine.
//
// The broker is a help, never a need: down at start or lost mid-pass, the
// station says so once, works alone and tries again 1 s, 2 s, ... 60 s apart
// as for the TNC port, saying when it is back. Nothing is kept for a broker
// that is away. MQTT 5, clean sessions; the subscription asks the broker not
// to send a station its own frames back. Frames go at QoS 0, but for the first
// of each connection: QoS 1, whose answer says whether the broker's ACL lets
// this station publish (a refused subscription is not answered as such by
// every broker, a refused QoS 0 publish by none).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/network_settings.h"
#include "link/name_lookup.h"
#include "link/pool.h"

struct mosquitto;
struct mosquitto_message;

namespace corvan::engine {

inline constexpr int kPoolTickMs = 100;
inline constexpr int kPoolKeepAliveSeconds = 20;

class PoolClient final : public PoolOutlet {
 public:
  explicit PoolClient(Engine& engine);
  ~PoolClient() override;
  PoolClient(const PoolClient&) = delete;
  PoolClient& operator=(const PoolClient&) = delete;

  // Reads [Network] (checked at start) and starts the first connection;
  // sets engine.pool.outlet. false with a red line when no broker is set up.
  bool start();
  // Disconnects and takes the outlet back; the summary goes to the log.
  void stop();

  int socket() const;  // -1 while there is no connection
  bool wantsWrite() const;
  void onReadable();
  void onWritable();
  void tick();

  void publish(std::span<const std::uint8_t> ax25Frame, std::uint32_t heardUtc) override;

 private:
  friend struct PoolClientCallbacks;  // libmosquitto's C callbacks

  void connectNow();
  void connectToBroker();
  void afterLoop(int rc);
  void onConnected(int reason);
  void onDisconnected(int rc);
  void onMessage(const mosquitto_message& message);
  void onSubscribed(int count, const int* granted);
  void onPublished(int mid, int reason);
  void cannotReach(const std::string& why);
  void scheduleRetry();
  void followSatellite();
  std::string brokerText() const;

  Engine& m_engine;
  mosquitto* m_mosq = nullptr;
  NetworkSettings m_settings;
  BrokerAddress m_address;
  std::string m_topic;             // subscribed (or asked for), empty = none
  bool m_started = false;          // the first connect was made
  bool m_connected = false;        // CONNACK with success, not lost since
  bool m_stopping = false;
  bool m_saidAway = false;         // "working alone" was said and not yet "back"
  int m_lastRefusal = 0;           // the broker's last refusal, said once
  int m_probeMid = -1;             // the first frame of a connection, sent QoS 1 for its answer
  bool m_probeSent = false;
  bool m_publishRefused = false;   // the broker's ACL refuses this station's frames
  std::uint32_t m_retryDelayMs = 0;
  std::uint64_t m_retryAtMs = 0;   // 0 = no retry waiting
  NameLookup m_lookup;             // the broker's name, before each connection
};

}  // namespace corvan::engine
