// SPDX-License-Identifier: GPL-3.0-or-later
// web_hostile_file OUT: a PACSAT file for the simulator whose texts are
// markup, to show that the web view keeps a stranger's text as text. The
// title (item 0x22) and the keywords (0x23) hold a script element and an
// image with an onerror handler; the body holds markup and a script too.
#include <cstdio>
#include <string_view>
#include <vector>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh_writer.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_hostile_file OUT\n");
    return 2;
  }
  using corvan::shared::PfhItem;
  const std::string_view title = "<script>window.__pwned=1</script><img src=x onerror=\"window.__pwned=2\">";
  const std::string_view keywords = "<b onmouseover=alert(1)>KEYS</b>";
  const std::string_view body = "Hello <b>all</b>\n<script>window.__pwned=3</script>\n<img src=x onerror=\"window.__pwned=4\">\n";
  std::vector<PfhItem> items{PfhItem::number(1, 0, 4),
                             PfhItem::paddedText(2, "HOSTILE", 8),
                             PfhItem::paddedText(3, "TXT", 3),
                             PfhItem::number(4, 0, 4),
                             PfhItem::number(5, 1700000000, 4),
                             PfhItem::number(8, 0, 1),
                             PfhItem::number(9, 0, 2),
                             PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),
                             PfhItem::text(0x10, "EVIL"),
                             PfhItem::text(0x14, "ALL"),
                             PfhItem::text(0x22, title),
                             PfhItem::text(0x23, keywords),
                             PfhItem::text(0x26, "HOSTILE.TXT")};
  const auto file = corvan::shared::writePfhFile(
      std::move(items), std::vector<std::uint8_t>(body.begin(), body.end()));
  if (!file || !corvan::shared::writeFileAtomically(argv[1], *file)) {
    std::fprintf(stderr, "web_hostile_file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
