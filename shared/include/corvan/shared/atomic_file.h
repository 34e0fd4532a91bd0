// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file in one step: the data goes to a temporary file beside it,
// is flushed to disk and renamed over the old name, so a reader (or a crash)
// sees either the old file or the new one, never a half-written one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace corvan::shared {

// False when any step fails; the temporary file is then removed and the old
// file left as it was.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// Whether the suite's state writes wait for the disk (fsync) before what
// claims them is written: on unless turned off. A replay, which can simply be
// run again, may turn it off and sync the file systems once at its end.
void setWaitForDisk(bool on);
// fsync(fd) while waiting for the disk is on (true on success); true at once
// when it is off.
bool syncToDisk(int fd);

// The whole file, or an empty optional when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

}  // namespace corvan::shared
