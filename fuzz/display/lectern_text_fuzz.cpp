// SPDX-License-Identifier: GPL-3.0-or-later
// The message display program's outside input: its command line (written by
// the browser from a satellite's header) and the message bytes it shows and
// prints. Input: one settings byte, the command line, a zero byte, the message.
//
// Beyond not crashing, the print layout must account for every character:
// the body lines, joined, are the text without its line breaks, and every
// page holds at least one body line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_file.h"
#include "core/print_layout.h"
#include "core/session.h"
#include "core/start_args.h"

using namespace corvan::display;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view line = rest.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

  const StartArgs a = parseStartArgs(line);
  if (a.path.size() > kMaxPath || a.satellite.size() > kMaxSatellite || a.source.size() > kMaxText) std::abort();
  (void)windowTitle(a);
  (void)replyCommandLine(a);

  const std::u32string text = decodeMessageText({body.begin(), body.end()});
  PageMetrics m;
  m.width = 40 + (choice & 0x0F) * 20;
  m.height = 60 + (choice >> 4) * 30;
  m.dpiX = m.dpiY = 25;
  m.lineHeight = 10;
  m.charWidth = 5;
  PrintSettings s;
  s.headers = 111 + (choice % 3);
  s.pageNumbers = 107 + ((choice / 3) % 3);
  s.left = (choice & 1) ? "1.0" : "0.0";
  s.top = (choice & 2) ? "9.9" : "0.0";
  const auto pages = layoutPages(text, m, s, {a.satellite, a.destination, a.source, a.title, a.fileNumber});

  std::u32string printed, expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') continue;
    expected.push_back(text[i]);
  }
  for (const auto& p : pages) {
    if (p.bodyLines < 1) std::abort();
    int lines = 0;
    for (const auto& item : p.items) {
      if (!item.body) continue;
      printed += item.text;
      ++lines;
    }
    if (lines != p.bodyLines) std::abort();
  }
  if (printed != expected) std::abort();
  return 0;
}
