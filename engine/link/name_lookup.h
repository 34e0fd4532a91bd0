// SPDX-License-Identifier: GPL-3.0-or-later
// A host name looked up without holding the event loop (glibc's
// getaddrinfo_a, which runs the lookup on a thread of its own): the broker
// client connects only once the resolver has answered, so its own lookup
// right after is quick, and a resolver that does not answer never stalls the
// station's frames.
#pragma once

#include <netdb.h>

#include <string>

namespace corvan::engine {

class NameLookup {
 public:
  enum class State { Idle, Pending, Found, Failed };

  NameLookup() = default;
  ~NameLookup();
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // True for a numeric IPv4 or IPv6 address: nothing to look up.
  static bool isAddress(const std::string& host);

  // Starts looking `host` up; a lookup under way is let go first.
  void start(const std::string& host);
  // Where it stands; after Found or Failed the next start() may come.
  State poll();
  // Back to Idle, a lookup under way let go.
  void reset();
  // Why it failed, in the resolver's words.
  const std::string& error() const { return m_error; }

 private:
  void release();

  std::string m_host;
  addrinfo m_hints{};
  gaicb m_request{};
  bool m_running = false;
  State m_state = State::Idle;
  std::string m_error;
};

}  // namespace corvan::engine
