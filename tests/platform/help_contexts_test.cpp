// SPDX-License-Identifier: GPL-3.0-or-later
// Every help context a program of the suite can ask for has its page: the
// contexts are read from the programs' sources (showHelp(n), connectHelp(...,
// n) and the constants named k...HelpContext), and each must be an anchor
// "ctx<n>" on the index page and on a page of its own.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Context number -> where it was found.
std::map<int, std::string> contextsInTheSources(const fs::path& top) {
  static const std::regex patterns[] = {
      std::regex(R"(showHelp\(\s*(\d+))"),
      std::regex(R"(connectHelp\([^,()]+,[^,()]+,\s*(\d+)\s*\))"),
      std::regex(R"(k\w+HelpContext\s*=\s*(\d+))"),
  };
  std::map<int, std::string> found;
  for (const char* folder : {"browser", "composer", "display", "engine", "updater", "driver", "testprogs",
                             "helmsman", "postie", "skybus", "hamlib"}) {
    std::error_code ec;
    if (!fs::is_directory(top / folder, ec)) continue;
    for (const auto& f : fs::recursive_directory_iterator(top / folder, ec)) {
      const auto ext = f.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = readAll(f.path());
      for (const auto& re : patterns)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
          found.emplace(std::stoi((*it)[1].str()), fs::relative(f.path(), top).string());
    }
  }
  return found;
}

TEST(HelpContexts, EveryContextAProgramAsksForHasItsPage) {
  const fs::path top = CORVAN_SOURCE_DIR;
  const fs::path help = top / "resources" / "help";
  const auto contexts = contextsInTheSources(top);
  // The scan sees the browser's, the composer's and the engine's contexts.
  for (int known : {504, 306, 501, 502, 101, 202, 209})
    EXPECT_TRUE(contexts.count(known)) << "context " << known << " not found in the sources";

  std::map<std::string, std::string> pages;
  for (const auto& f : fs::directory_iterator(help))
    if (f.path().extension() == ".html") pages[f.path().filename().string()] = readAll(f.path());
  ASSERT_TRUE(pages.count("corvan.html"));
  for (const auto& [context, where] : contexts) {
    if (context == 0) continue;  // the index itself
    const std::string anchor = "id=\"ctx" + std::to_string(context) + "\"";
    EXPECT_NE(pages["corvan.html"].find(anchor), std::string::npos)
        << "the index has no entry for context " << context << " (" << where << ")";
    int own = 0;
    for (const auto& [name, text] : pages)
      if (name != "corvan.html" && text.find(anchor) != std::string::npos) ++own;
    EXPECT_GE(own, 1) << "no page explains context " << context << " (" << where << ")";
  }
}

}  // namespace
