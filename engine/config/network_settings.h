// SPDX-License-Identifier: GPL-3.0-or-later
// [Network]: the broker through which stations pool the frames they hear.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

inline constexpr int kDefaultListenRate = 40;

struct NetworkSettings {
  std::string broker;            // "Broker": mqtt://host:port or mqtts://host:port, empty = off
  std::string username;          // "Username"
  std::string passwordFile;      // "Password File": the password's only home, mode 0600
  std::string caFile;            // "CA File": certificates a broker's is checked against (mqtts)
  std::string certificateFile;   // "Certificate File": this station's client certificate
  std::string keyFile;           // "Key File": its private key
  std::string topicRoot = "corvan";  // "Topic Root"
  bool share = true;             // "Share": publish what this station hears
  bool listen = true;            // "Listen": take what the others heard
  int listenRate = kDefaultListenRate;  // "Listen Rate": pooled frames taken a second at most
};

struct BrokerAddress {
  bool tls = false;              // mqtts://
  std::string host;              // a name, an IPv4 address or a bracketed IPv6 address's inside
  int port = 1883;               // 1883 for mqtt://, 8883 for mqtts:// when not given
};

// "mqtt://host[:port]" or "mqtts://host[:port]" (an optional trailing "/");
// nullopt for any other scheme, an empty or malformed host, a port outside
// 1..65535, or a path, user or query part.
std::optional<BrokerAddress> parseBrokerUrl(std::string_view url);

void loadNetworkSettings(const platform::Profile& ini, NetworkSettings& settings);

// "<root>/<broadcast callsign>/frames": the topic of one satellite's frames.
std::string poolTopic(std::string_view root, std::string_view broadcastCallsign);

// A topic root: 1 to 64 characters, none of them a wildcard (+ #), NUL or a
// blank, not starting or ending with '/'.
bool isValidTopicRoot(std::string_view root);

}  // namespace corvan::engine
