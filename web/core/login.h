// SPDX-License-Identifier: GPL-3.0-or-later
// The login away from loopback: a password kept as a salted slow hash
// (PBKDF2-HMAC-SHA256), sessions named by random tokens each with its own
// CSRF token, and a limit on failed logins.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::web {

inline constexpr int kPasswordIterations = 600000;

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" for the password with a
// new 16-byte salt; nullopt when no random bytes or no hash could be had.
std::optional<std::string> hashPassword(std::string_view password, int iterations = kPasswordIterations);

// Whether the password gives the stored hash (compared in constant time);
// false for a stored text that does not read as one.
bool verifyPassword(std::string_view password, std::string_view stored);

// bytes random bytes from the system's generator as hexadecimal; empty when
// it cannot give them.
std::string randomToken(std::size_t bytes = 32);

// Whether two texts are equal, taking the same time wherever they differ.
bool sameText(std::string_view a, std::string_view b);

// After kFreeFailures failed logins in a row every login is refused for a
// while that doubles with each further failure (1 minute up to an hour),
// whoever tries: a guesser gains nothing by changing address.
class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  bool allowed(std::int64_t now) const { return now >= m_lockedUntil; }
  void failed(std::int64_t now);
  void succeeded() { m_failures = 0; m_lockedUntil = 0; }
  std::int64_t lockedUntil() const { return m_lockedUntil; }

 private:
  int m_failures = 0;
  std::int64_t m_lockedUntil = 0;
};

struct Session {
  std::string csrf;
  std::int64_t expires = 0;
};

class Sessions {
 public:
  static constexpr std::int64_t kLifetime = 12 * 3600;
  static constexpr std::size_t kMostOpen = 64;
  // A new session; its token, empty when no random bytes could be had.
  std::string open(std::int64_t now);
  // The live session of that token, nullptr when none (expired ones go).
  const Session* find(std::string_view token, std::int64_t now);
  void close(std::string_view token);

 private:
  std::map<std::string, Session, std::less<>> m_sessions;
};

}  // namespace corvan::web
