// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"

#include <cstdarg>

namespace corvan::engine {

// Binds the wiring to the record, closes logs still open at the end, and formats message texts. A
// null hook pointer selects the engine's own default object, which is constructed after the
// reference to it, so no hook may be called from the initialisers.
Engine::Engine(EngineWiring w)
    : sink(w.sink),
      host(w.host),
      timers(w.timers),
      clock(w.clock),
      ini(std::move(w.ini)),
      openPort(std::move(w.openPort)),
      reception(w.reception ? *w.reception : m_defaultReception),
      requests(w.requests ? *w.requests : m_defaultRequests),
      services(w.services ? *w.services : m_defaultServices) {
}

Engine::~Engine() {
  if (kiss.log) std::fclose(kiss.log);
  if (ax25.telemetryLog) std::fclose(ax25.telemetryLog);
}

std::string format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  // vsnprintf returns the untruncated length: a 600-character result is cut to 511.
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace corvan::engine
