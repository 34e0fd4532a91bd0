// SPDX-License-Identifier: GPL-3.0-or-later
// What sits at the other end of a comm port, as far as the TNC set-up goes: a
// serial line to a hardware TNC that must be talked into KISS, or a software
// TNC's KISS port (TCP or a pty) that speaks KISS from the start.
#pragma once

#include <string>
#include <string_view>

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

struct CommsSettings;

enum class PortKind { Serial, Tcp, Pty };

// The device "COM<port>" maps to: [Ports] "COM<n>" of CORVAN.INI, else
// /dev/ttyS<n-1>.
std::string portDevice(const platform::Profile& ini, int port);

// "tcp:..." is a TCP port; a path that resolves to a pseudo-terminal slave
// (also through a symlink, as software TNCs make them) is a pty; anything
// else, also a device that does not exist yet, is a serial line.
PortKind portKind(std::string_view device);

// A software TNC is in KISS already: no text commands, no SMACK probe.
inline bool plainKiss(PortKind kind) { return kind != PortKind::Serial; }

// The defaults of a plain KISS port: "TNC Type" 8 and "Test SMACK" 0 unless
// the [Comms m] section `section` sets them itself.
void applyPortDefaults(const platform::Profile& ini, std::string_view section, CommsSettings& comms);

}  // namespace corvan::engine
