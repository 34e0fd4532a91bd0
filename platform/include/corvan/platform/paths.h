// SPDX-License-Identifier: GPL-3.0-or-later
// Where the suite keeps its files on Linux, and how the Windows-style paths
// stored in CORVAN.INI are read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::platform {

// The most characters of a folder path kept from CORVAN.INI: a whole Linux
// path (PATH_MAX less its terminator), so a folder setting is never cut to
// the name of some other folder.
inline constexpr std::size_t kMaxPathChars = 4095;

// The folder that stands for the Windows directory: CORVAN.INI, WIN.INI and
// kestrel.ini live here. $CORVAN_HOME, else $XDG_CONFIG_HOME/corvan, else
// ~/.config/corvan. Not created by this call.
std::filesystem::path configDir();

// configDir()/name, where an existing file whose name matches without regard
// to case is preferred (so "corvan.ini" is found for "CORVAN.INI").
std::filesystem::path configFile(std::string_view name);

// The runtime folder of the program bus and the shared blocks:
// $CORVAN_RUNTIME, else $XDG_RUNTIME_DIR/corvan, else /tmp/corvan-<uid>.
// A configuration other than the default one ($CORVAN_HOME elsewhere) gets
// its own folder, "corvan-<configKey()>", so that the programs of two
// stations of one user never meet on one bus. Created with mode 0700 on
// first use; empty path when it cannot be made or is owned by another user.
std::filesystem::path runtimeDir();

// 16 hexadecimal digits that name the configuration folder (its canonical
// path hashed): the same folder, however it is spelt, gives the same key.
std::string configKey();

// The file in dir whose name equals name without regard to case (DOS rules:
// "TAVO0000.pfh" finds "TAVO0000.PFH"). An exact match wins. nullopt when none.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& dir,
                                                std::string_view name);

// dir/name if a file of that name exists there without regard to case, else
// dir/name spelt exactly as given (the name to create).
std::filesystem::path resolveNoCase(const std::filesystem::path& dir, std::string_view name);

// A path as stored in CORVAN.INI ("C:\\CORVAN\\AO16", "..\\sat", "/home/x/sat"):
// backslashes read as slashes; a "X:" prefix is looked up in [Drives] of
// CORVAN.INI (key "X", value a folder); without an entry the prefix is dropped.
std::filesystem::path fromStoredPath(std::string_view stored);

}  // namespace corvan::platform
