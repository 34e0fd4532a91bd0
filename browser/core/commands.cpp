// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands.h"

#include <corvan/shared/request_table.h>

namespace corvan::browser::cmd {

namespace rs = shared::request_status;

// Translates between keys, status commands and status codes with plain switches that hold no
// state. A key gives a command, a command gives the code to write, and a code maps back to the
// button to light. Commands outside the seven give nullopt.
std::optional<std::uint8_t> statusOfCommand(int id) {
  switch (id) {
    case kAuto1: return rs::kAuto1;
    case kAuto2: return rs::kAuto2;
    case kAuto3: return rs::kAuto3;
    case kAuto: return rs::kAuto;
    case kPriority: return rs::kPriority;
    case kNever: return rs::kNever;
    case kGrab: return rs::kGrab;
    default: return std::nullopt;
  }
}

std::optional<int> statusCommandOfKey(char key) {
  switch (key) {
    case '1': return kAuto1;
    case '2': return kAuto2;
    case '3': return kAuto3;
    case 'A': case 'a': return kAuto;
    case 'G': case 'g': return kGrab;
    case 'N': case 'n': return kNever;
    case 'P': case 'p': return kPriority;
    default: return std::nullopt;
  }
}

// Not an exact inverse of statusOfCommand: MINE has no command of its own, yet lights the PRIORITY
// button.
int litStatusButton(std::uint8_t code) {
  switch (code) {
    case rs::kPriority:
    case rs::kMine: return kPriority;
    case rs::kAuto: return kAuto;
    case rs::kAuto1: return kAuto1;
    case rs::kAuto2: return kAuto2;
    case rs::kAuto3: return kAuto3;
    case rs::kGrab: return kGrab;
    case rs::kNever: return kNever;
    default: return 0;
  }
}

}  // namespace corvan::browser::cmd
