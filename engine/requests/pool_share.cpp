// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/pool_share.h"

namespace corvan::engine {

std::uint64_t shareScore(std::string_view callsign, std::uint32_t fileNumber) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&](std::uint8_t b) {
    h ^= b;
    h *= 0x100000001B3ull;
  };
  for (char c : callsign) mix(static_cast<std::uint8_t>(c));
  mix(0);  // "AB" + 1 and "A" + ... never meet
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(fileNumber >> (8 * i)));
  // FNV's last bytes move the high bits little: a final mix spreads them.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::string_view shareOwner(std::string_view self, const std::vector<std::string>& peers, std::uint32_t fileNumber) {
  std::string_view owner = self;
  std::uint64_t best = shareScore(self, fileNumber);
  for (const std::string& peer : peers) {
    const std::uint64_t s = shareScore(peer, fileNumber);
    // Ties (next to impossible) go to the smaller callsign, the same everywhere.
    if (s > best || (s == best && std::string_view(peer) < owner)) {
      best = s;
      owner = peer;
    }
  }
  return owner;
}

ShareKey shareKey(std::string_view self, const std::vector<std::string>& peers, std::uint32_t fileNumber) {
  const std::string_view owner = shareOwner(self, peers, fileNumber);
  if (owner == self) return {false, shareScore(self, fileNumber)};
  // The owner asks for its files lowest score first: its last is the highest.
  return {true, ~shareScore(owner, fileNumber)};
}

}  // namespace corvan::engine
