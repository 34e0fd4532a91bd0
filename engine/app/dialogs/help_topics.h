// SPDX-License-Identifier: GPL-3.0-or-later
// The help contexts the engine opens and the page that explains each. Every
// page carries the anchor "ctx<n>" of its context; the index page
// (corvan.html) carries all of them too, so a context opened on it lands on
// the entry that leads to the page.
#pragma once

#include <span>
#include <string_view>

namespace corvan::engine::dialogs {

struct HelpTopic {
  int context;
  std::string_view page;   // file name in the help folder
  std::string_view title;  // the page's heading
};

inline constexpr std::string_view kHelpIndexPage = "corvan.html";

// Every context of the engine: the menu's Procedures (200), the Help buttons
// of its dialogs and of the Upload Status window.
std::span<const HelpTopic> engineHelpTopics();

// The page of a context; the index page for 0 and for a context without one.
std::string_view helpPage(int context);

}  // namespace corvan::engine::dialogs
