// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

#include <cstdio>
#include <filesystem>

#include "core/message_file.h"

namespace corvan::display {

namespace fs = std::filesystem;

namespace {
// Turns the start arguments into the strings shown in titles, handed to the composer or used as
// names. Each function depends on its arguments alone, except the reply line, whose path is made
// absolute against the current folder. The file number appears in two notations: 255 is FF in the
// window title and PDF name, but 255 in the print job name.
std::string hex(std::uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%lX", static_cast<unsigned long>(n));
  return b;
}
}  // namespace

std::string windowTitle(const StartArgs& a) { return "Lectern [" + a.satellite + ":" + hex(a.fileNumber) + "]"; }

std::string browserTitle(const std::string& satellite) { return "Cabinet [" + satellite + "]"; }

std::array<std::pair<std::string, std::string>, 5> headerLines(const StartArgs& a) {
  return {{{"To:", a.destination},
           {"From:", a.source},
           {"Title:", a.title},
           {"Keywords:", a.keywords},
           {"Satellite:", a.satellite}}};
}

std::string replyCommandLine(const StartArgs& a) {
  // The composer works in the suite folder: a path from this program's
  // folder would name nothing there.
  std::string path = a.path;
  if (!path.empty()) {
    std::error_code ec;
    // With ec, a failure is reported without throwing, and path keeps the text it came with.
    const fs::path full = fs::absolute(messageFilePath(a.path), ec);
    if (!ec) path = full.lexically_normal().string();
  }
  return "QUILL.EXE D~" + a.source + "\nS~" + a.satellite + "\nT~" + a.title + "\nF~" + path;
}

std::string printJobName(const StartArgs& a) {
  return "Lectern [" + a.satellite + ":" + std::to_string(a.fileNumber) + "]";
}

std::string pdfFileName(const StartArgs& a) { return "LECTERN-" + hex(a.fileNumber) + ".PDF"; }

}  // namespace corvan::display
