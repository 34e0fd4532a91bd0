// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/name_lookup.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace corvan::engine {

// Runs one name lookup at a time on the resolver's thread and reports only how it ended; the
// addresses found are freed, not handed out. start() hands m_request to the resolver, poll() asks
// after it, and release() gets it back. While m_running is set the resolver may use that memory,
// so it must not be changed or destroyed before release() has waited.
NameLookup::~NameLookup() { release(); }

bool NameLookup::isAddress(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

void NameLookup::release() {
  if (m_running) {
    // The request's memory is the resolver thread's until it lets go.
    if (gai_cancel(&m_request) != EAI_CANCELED) {
      const gaicb* list[] = {&m_request};
      while (gai_error(&m_request) == EAI_INPROGRESS) gai_suspend(list, 1, nullptr);
    }
    m_running = false;
  }
  if (m_request.ar_result) freeaddrinfo(m_request.ar_result);
  m_request = gaicb{};
}

void NameLookup::reset() {
  release();
  m_state = State::Idle;
}

void NameLookup::start(const std::string& host) {
  release();
  // The request keeps only a pointer to the name, so it needs a copy that outlives the caller's
  // string.
  m_host = host;
  m_hints = addrinfo{};
  m_hints.ai_family = AF_UNSPEC;
  m_hints.ai_socktype = SOCK_STREAM;
  m_request.ar_name = m_host.c_str();
  m_request.ar_request = &m_hints;
  gaicb* list[] = {&m_request};
  const int rc = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (rc != 0) {
    m_state = State::Failed;
    m_error = gai_strerror(rc);
    return;
  }
  m_running = true;
  m_state = State::Pending;
}

NameLookup::State NameLookup::poll() {
  if (m_state != State::Pending) return m_state;
  const int rc = gai_error(&m_request);
  if (rc == EAI_INPROGRESS) return m_state;
  // The resolver is done, so release() below frees the result without cancelling or waiting.
  m_running = false;
  if (rc == 0) {
    m_state = State::Found;
  } else {
    m_state = State::Failed;
    m_error = gai_strerror(rc);
  }
  release();
  return m_state;
}

}  // namespace corvan::engine
