// SPDX-License-Identifier: GPL-3.0-or-later
// One-line descriptions of PACSAT files and of directory stores (headers one
// after another), for the demo's summary of what a station received.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvan::satsim {

// "     104  HELLO.TXT      312 bytes  PACSIM -> N0DEMO  Hello N0DEMO" for
// each header found in data, one after another; a file whose first header is
// followed by a body gives one line. Checksums are reported when wrong.
// An empty result: not a PACSAT file.
std::vector<std::string> describePfhData(std::span<const std::uint8_t> data);

}  // namespace corvan::satsim
