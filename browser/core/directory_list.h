// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's in-memory directory and its load counters (shared with the
// web view).
#pragma once

#include <corvan/shared/directory_list.h>

namespace corvan::browser {

using shared::containsText;
using shared::DirectoryEntry;
using shared::DirectoryList;
using shared::DirectoryStatistics;
using shared::kFileNameChars;
using shared::kUploaderChars;
using shared::upperCase;

}  // namespace corvan::browser
