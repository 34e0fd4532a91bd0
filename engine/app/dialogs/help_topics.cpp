// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/help_topics.h"

#include <array>

namespace corvan::engine::dialogs {

namespace {
// Maps a help context to its page, with one table behind both the list and the lookup. The array
// size must match the rows: a spare entry would have context 0 and an empty page, and helpPage(0)
// would return that instead of the index.
constexpr std::array<HelpTopic, 10> kTopics{{
    {200, "tavo-procedures.html", "Working a pass with TAVO"},
    {202, "tavo-general-setup.html", "General Setup Options"},
    {204, "tavo-tnc-settings.html", "TNC Settings"},
    {206, "tavo-select-satellite.html", "Selecting a satellite"},
    {207, "tavo-fill-file.html", "Fill File"},
    {208, "tavo-file-information.html", "File Information"},
    {209, "tavo-upload-status.html", "Upload Status"},
    {210, "tavo-temporary-settings.html", "Temporary Settings"},
    {211, "tavo-broadcast-options.html", "Broadcast Options"},
    {224, "tavo-set-state.html", "Setting a file's state"},
}};
}  // namespace

std::span<const HelpTopic> engineHelpTopics() { return kTopics; }

std::string_view helpPage(int context) {
  // Context 207 gives "tavo-fill-file.html"; 203 has no row and gives the index page.
  for (const HelpTopic& t : kTopics)
    if (t.context == context) return t.page;
  return kHelpIndexPage;
}

}  // namespace corvan::engine::dialogs
