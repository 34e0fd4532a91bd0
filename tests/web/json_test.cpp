// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/json.h"

namespace corvan::web {
namespace {

TEST(WebJson, StringsFromTheAirCannotEndAStringAScriptOrAPage) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"</script><img src=x onerror=alert(1)>", R"("\u003c/script\u003e\u003cimg src=x onerror=alert(1)\u003e")"},
      {"say \"hi\" \\ & bye", R"("say \"hi\" \\ \u0026 bye")"},
      {std::string_view("a\0b\x1b\n", 5), R"("a\u0000b\u001b\n")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                       // valid UTF-8 stays
      {"caf\xE9", "\"caf\xC3\xA9\""},                           // one byte, one character (Latin-1)
      {"\xE2\x80\xA8line", R"("\u2028line")"},                 // a line separator ends a script line
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

TEST(WebJson, WriterPlacesCommasAndNulls) {
  JsonWriter w;
  // The null keeps its place in the array, so later elements do not move up.
  w.beginObject().key("a").number(1).key("b").beginArray().text("x").maybe(std::nullopt).boolean(true).endArray();
  w.key("c").beginObject().endObject().key("d").real(1.25, 1).endObject();
  // 1.25 lies exactly between two one-digit values and rounds to the even digit, 1.2.
  EXPECT_EQ(w.str(), R"({"a":1,"b":["x",null,true],"c":{},"d":1.2})");
}

TEST(WebJson, HtmlEscapeCoversAttributesToo) {
  // Each character is escaped once: the ampersands of the new entities stay as they are.
  EXPECT_EQ(htmlEscape("<a href='x'>\"&"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;");
}

}  // namespace
}  // namespace corvan::web
