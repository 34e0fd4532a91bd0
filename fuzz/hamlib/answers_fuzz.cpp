// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the hamlib driver with hostile daemons: the input is everything
// the rotor daemon and the radio daemon send (split at the first NUL byte),
// read through socket pairs while the driver runs every rotor and radio
// call in turn until both daemons have said all they had. Every result
// must be one the driver documents, and every call must end.
#include <corvan/hamlib/driver.h>
#include <corvan/hamlib/results.h>
#include <corvan/kestrel/kestrel.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace corvan::hamlib;

namespace {

// A socket whose far end has sent these bytes and then hung up; -1 when
// the input does not fit a socket buffer (skipped).
int daemonSaying(std::string_view bytes) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const bool sent = bytes.empty() || ::send(pair[1], bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
                                         static_cast<ssize_t>(bytes.size());
  ::shutdown(pair[1], SHUT_WR);
  ::close(pair[1]);
  if (!sent) {
    ::close(pair[0]);
    return -1;
  }
  return pair[0];
}

bool documented(std::uint16_t r, bool rotor) {
  if (r == KESTREL_OK || r == HAMLIB_DOWN || r == HAMLIB_GARBLED) return true;
  if ((r & 0xFF00) == HAMLIB_REFUSED && (r & 0xFF) >= 1 && (r & 0xFF) <= 253) return true;
  return rotor && (r & ~(KESTREL_AZIM_STALLED | KESTREL_ELEV_STALLED)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  const std::string_view rotorSays = all.substr(0, nul);
  const std::string_view radioSays = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

  Settings s;
  s.rotor.port = s.radio.port = 0;  // nothing to reconnect to once the pair is spent
  s.rotor.replyTimeoutMs = s.radio.replyTimeoutMs = 50;
  Driver d([s] { return s; });
  d.driverProc(DRV_ENABLE);
  const int rotorFd = daemonSaying(rotorSays), radioFd = daemonSaying(radioSays);
  if (rotorFd < 0 || radioFd < 0) {
    if (rotorFd >= 0) ::close(rotorFd);
    if (radioFd >= 0) ::close(radioFd);
    return 0;
  }
  d.rotorLink()->adopt(rotorFd);
  d.radioLink()->adopt(radioFd);

  std::uint16_t az = 0, el = 0;
  std::uint32_t rx = 0, tx = 0;
  const auto p = [](auto* v) { return reinterpret_cast<std::uintptr_t>(v); };
  // Each answer is at least one line: the calls below end once the bytes do.
  for (std::size_t round = 0; round <= size; ++round) {
    const std::uint16_t rotor[] = {
        d.rotorMessage(0, ROTOR_GETPOS, p(&az), p(&el)), d.rotorMessage(0, ROTOR_SETPOS, 10, 20),
        d.rotorMessage(0, ROTOR_CLOSE, 0, 0)};
    const std::uint16_t radio[] = {
        d.radioMessage(0, RADIO_GETFREQ, p(&rx), p(&tx), 0), d.radioMessage(0, RADIO_GETMODE, p(&rx), p(&tx), 0),
        d.radioMessage(0, RADIO_SETFREQ, 145800000, 435100000, 0), d.radioMessage(0, RADIO_SETMODE, 1, 2, 0)};
    for (std::uint16_t r : rotor)
      if (!documented(r, true)) std::abort();
    for (std::uint16_t r : radio)
      if (!documented(r, false)) std::abort();
    if (az > 359) std::abort();
    if (!d.rotorLink()->connected() && !d.radioLink()->connected()) break;
  }
  return 0;
}
