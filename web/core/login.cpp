// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/login.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace corvan::web {

namespace {

// Keeps passwords as derived hashes, slows repeated guessing and tracks who is logged in.
// hashPassword() writes scheme, iterations, salt and hash as one text; verifyPassword() splits
// that text, derives again with the stored salt and count, and compares through sameText().
// LoginThrottle and Sessions hold their state in memory and read no clock: the caller passes now
// in seconds, and has to ask allowed() before a login and report its outcome with failed() or
// succeeded().
constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16, kHashBytes = 32;

std::string hex(const std::vector<unsigned char>& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<std::vector<unsigned char>> unhex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
    // from_chars stops at the first character that is no hex digit, so "1g" reads one digit
    // without an error; only the end check refuses it.
    if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    out[i] = static_cast<unsigned char>(v);
  }
  return out;
}

std::optional<std::vector<unsigned char>> derive(std::string_view password, const std::vector<unsigned char>& salt,
                                                 int iterations, std::size_t length) {
  std::vector<unsigned char> key(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                        key.data()) != 1)
    return std::nullopt;
  return key;
}

}  // namespace

bool sameText(std::string_view a, std::string_view b) {
  // Differences are gathered with OR, so a later equal byte cannot clear an earlier mismatch.
  // Unequal lengths count from the start, yet the loop still runs over the longer text instead of
  // leaving early.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

std::string randomToken(std::size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) return {};
  return hex(b);
}

std::optional<std::string> hashPassword(std::string_view password, int iterations) {
  std::vector<unsigned char> salt(kSaltBytes);
  if (iterations < 1 || RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
  const auto key = derive(password, salt, iterations, kHashBytes);
  if (!key) return std::nullopt;
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + hex(salt) + "$" + hex(*key);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  // A line end after the hash would otherwise become part of the last field and make unhex()
  // refuse it.
  while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r' || stored.back() == ' '))
    stored.remove_suffix(1);
  std::string_view parts[4];
  for (int i = 0; i < 3; ++i) {
    const auto d = stored.find('$');
    if (d == std::string_view::npos) return false;
    parts[i] = stored.substr(0, d);
    stored.remove_prefix(d + 1);
  }
  // Whatever follows the third '$' is the hash; a further '$' in it fails in unhex().
  parts[3] = stored;
  if (parts[0] != kScheme) return false;
  int iterations = 0;
  const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // The number must fill its whole field, and the upper bound limits how much work a stored text
  // can demand of one login.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > 50000000)
    return false;
  const auto salt = unhex(parts[2]);
  const auto want = unhex(parts[3]);
  // An empty hash has to be refused, since it would leave nothing for the password to differ from.
  if (!salt || !want || want->empty() || want->size() > 64) return false;
  // The stored hash's own length sets how many bytes are derived, so the two sides compare at
  // equal size.
  const auto got = derive(password, *salt, iterations, want->size());
  if (!got) return false;
  return sameText(std::string_view(reinterpret_cast<const char*>(got->data()), got->size()),
                  std::string_view(reinterpret_cast<const char*>(want->data()), want->size()));
}

void LoginThrottle::failed(std::int64_t now) {
  ++m_failures;
  // The first four failures are only counted; the fifth is the first to lock.
  if (m_failures < kFreeFailures) return;
  // The fifth failure locks for 60 seconds, the sixth for 120, the tenth for 1920; the eleventh
  // would give 3840 and is cut to 3600. Holding the shift at 6 keeps it from overflowing as
  // failures mount. The count outlives the lock and is cleared only by succeeded().
  const int doublings = std::min(m_failures - kFreeFailures, 6);
  m_lockedUntil = now + std::min<std::int64_t>(60LL << doublings, 3600);
}

std::string Sessions::open(std::int64_t now) {
  std::string token = randomToken();
  std::string csrf = randomToken();
  if (token.empty() || csrf.empty()) return {};
  // Expired sessions go first; beyond the limit the oldest goes.
  std::erase_if(m_sessions, [now](const auto& s) { return s.second.expires <= now; });
  // Uses >= because one more session is added below, which keeps the total at kMostOpen or less.
  while (m_sessions.size() >= kMostOpen) {
    // Every session gets the same lifetime, so the one that expires soonest is the one opened
    // first.
    auto oldest = std::min_element(m_sessions.begin(), m_sessions.end(),
                                   [](const auto& a, const auto& b) { return a.second.expires < b.second.expires; });
    m_sessions.erase(oldest);
  }
  m_sessions.emplace(token, Session{std::move(csrf), now + kLifetime});
  return token;
}

const Session* Sessions::find(std::string_view token, std::int64_t now) {
  const auto it = m_sessions.find(token);
  if (it == m_sessions.end()) return nullptr;
  if (it->second.expires <= now) {
    m_sessions.erase(it);
    return nullptr;
  }
  // Points into the map, so it holds only until open(), close() or a later find() erases that
  // session. Looking a session up does not extend it.
  return &it->second;
}

void Sessions::close(std::string_view token) {
  if (const auto it = m_sessions.find(token); it != m_sessions.end()) m_sessions.erase(it);
}

}  // namespace corvan::web
