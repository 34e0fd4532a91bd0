// SPDX-License-Identifier: GPL-3.0-or-later
// The start checks of [Network] and the one place the broker password is
// read from.
#pragma once

#include <optional>
#include <string>

#include "core/start_checks.h"

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

// With [Network] Broker empty nothing is checked. Else: the URL, the topic
// root, a Password File that is a readable regular file nobody but its owner
// may read or write (mode 0600 or stricter) and that goes with a Username,
// readable CA, certificate and key files, a certificate and a key given
// together. The line names the setting; it never holds the password.
std::optional<StartProblem> checkNetworkSettings(const platform::Profile& ini);

// The password: the file's first line without its line end; nullopt when the
// file cannot be read or is open to group or others.
std::optional<std::string> readPasswordFile(const std::string& path);

}  // namespace corvan::engine
