#include "core/session.h"

#include <cstdio>

namespace corvan::display {

namespace {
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
  return "QUILL.EXE D~" + a.source + "\nS~" + a.satellite + "\nT~" + a.title + "\nF~" + a.path;
}

std::string printJobName(const StartArgs& a) {
  return "Lectern [" + a.satellite + ":" + std::to_string(a.fileNumber) + "]";
}

std::string pdfFileName(const StartArgs& a) { return "LECTERN-" + hex(a.fileNumber) + ".PDF"; }

}  // namespace corvan::display
