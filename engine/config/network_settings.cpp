// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/network_settings.h"

#include <charconv>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

namespace corvan::engine {

namespace {

// Turns the [Network] section into a NetworkSettings and supplies the rules for its broker URL and
// topic root. loadNetworkSettings only fetches values and defaults; it judges neither the URL nor
// the root, so a caller has to pass them to parseBrokerUrl and isValidTopicRoot before using them.
// poolTopic then builds the topic name from a root that has passed.
constexpr std::string_view kNetwork = "Network";

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::optional<BrokerAddress> parseBrokerUrl(std::string_view url) {
  BrokerAddress out;
  if (url.starts_with("mqtt://")) {
    url.remove_prefix(7);
  } else if (url.starts_with("mqtts://")) {
    url.remove_prefix(8);
    out.tls = true;
    // Replaces the default of 1883; a port written in the URL overrides either one below.
    out.port = 8883;
  } else {
    return std::nullopt;
  }
  // Only one slash is dropped. Any further one stays in the host or port and is refused there, as
  // is a path.
  if (url.ends_with('/')) url.remove_suffix(1);

  std::string_view host;
  std::string_view port;
  // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:1884"
  // gives host "::1" and port 1884.
  if (url.starts_with('[')) {
    const auto close = url.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = url.substr(1, close - 1);
    for (char c : host)
      if (!(isHostChar(c) || c == ':')) return std::nullopt;
    const std::string_view rest = url.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1" would
    // leave ":1" as the port.
    const auto colon = url.find(':');
    host = url.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = url.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    for (char c : host)
      if (!isHostChar(c)) return std::nullopt;
  }
  if (host.empty() || host.size() > 253) return std::nullopt;
  if (!port.empty()) {
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end test refuses trailing characters such as "1883x", and ec reports a number too large
    // for an int.
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) return std::nullopt;
    out.port = value;
  }
  out.host.assign(host);
  return out;
}

bool isValidTopicRoot(std::string_view root) {
  if (root.empty() || root.size() > 64 || root.front() == '/' || root.back() == '/') return false;
  for (char c : root)
    if (c == '+' || c == '#' || c == '\0' || c == ' ' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

void loadNetworkSettings(const platform::Profile& ini, NetworkSettings& s) {
  const std::size_t path = platform::kMaxPathChars;
  s.broker = ini.getString(kNetwork, "Broker", "", 300);
  s.username = ini.getString(kNetwork, "Username", "", 64);
  s.passwordFile = ini.getString(kNetwork, "Password File", "", path);
  s.caFile = ini.getString(kNetwork, "CA File", "", path);
  s.certificateFile = ini.getString(kNetwork, "Certificate File", "", path);
  s.keyFile = ini.getString(kNetwork, "Key File", "", path);
  s.topicRoot = ini.getString(kNetwork, "Topic Root", "corvan", 64);
  s.share = ini.getInt(kNetwork, "Share", 1) != 0;
  s.listen = ini.getInt(kNetwork, "Listen", 1) != 0;
  s.listenRate = ini.getInt(kNetwork, "Listen Rate", kDefaultListenRate);
  // Zero or a negative rate does not switch listening off; it gives the default of 40. Listen=0 is
  // the switch.
  if (s.listenRate < 1) s.listenRate = kDefaultListenRate;
}

// Root "corvan" and callsign "PACSIM-11" give "corvan/PACSIM-11/frames". A valid root has no slash
// at its end, so no empty level arises.
std::string poolTopic(std::string_view root, std::string_view broadcastCallsign) {
  std::string topic(root);
  topic += '/';
  topic += broadcastCallsign;
  topic += "/frames";
  return topic;
}

}  // namespace corvan::engine
