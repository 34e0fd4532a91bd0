// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a PDF, page by page and line by line, as poppler's pdftotext
// reads it (-layout), for tests that check every printed line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace corvan::testing {

// Runs of blanks become one blank; no blank at either end.
inline std::string squeezeBlanks(const std::string& s) {
  std::istringstream in(s);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The pages of the PDF, each its non-empty lines with blanks squeezed;
// nullopt when pdftotext could not read it.
inline std::optional<std::vector<std::vector<std::string>>> pdfTextPages(const std::filesystem::path& pdf) {
  const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string all;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
  if (::pclose(p) != 0) return std::nullopt;
  std::vector<std::vector<std::string>> pages;
  std::istringstream in(all);
  std::string page;
  while (std::getline(in, page, '\f')) {
    std::vector<std::string> lines;
    std::istringstream pl(page);
    for (std::string line; std::getline(pl, line);)
      if (auto s = squeezeBlanks(line); !s.empty()) lines.push_back(s);
    if (!lines.empty()) pages.push_back(std::move(lines));
  }
  return pages;
}

}  // namespace corvan::testing
