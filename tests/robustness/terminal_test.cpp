// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from the air printed by `tavo --headless`: the terminal sees no
// control character but the sink's own colour codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/headless.h"

using namespace corvan::engine;

namespace {

std::string printed(bool colour, const std::function<void(app::HeadlessSink&)>& write) {
  std::FILE* f = std::tmpfile();
  {
    // The sink has its own scope so that it is destroyed before the file is read back.
    app::HeadlessSink sink(f, colour);
    write(sink);
  }
  std::rewind(f);
  std::string out;
  // c is an int so that a 0xFF byte is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
  std::fclose(f);
  return out;
}

}  // namespace

TEST(RobustTerminal, ControlCharactersFromTheAirAreShownAsDots) {
  // The literal is split after \x9b because the hex escape would otherwise swallow the digit 1. Of
  // the 27 bytes, ESC, BEL, 0x9B, CR and DEL must each become one dot, while 0xE9 must come
  // through unchanged.
  const std::string hostile = std::string("T:\x1b]2;owned\x07 F:\x1b[2J\x9b" "1m\r\x7f" "ok\xe9", 27);
  struct Case {
    bool colour;
    bool monitorLine;
    std::string expected;
  };
  const Case cases[] = {
      {false, false, "T:.]2;owned. F:.[2J.1m..ok\xe9\n"},
      {true, false, "\x1b[31mT:.]2;owned. F:.[2J.1m..ok\xe9\x1b[0m\n"},
      {false, true, "| T:.]2;owned. F:.[2J.1m..ok\xe9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printed(c.colour,
                      [&](app::HeadlessSink& s) {
                        if (c.monitorLine)
                          s.monitor(hostile);
                        else
                          s.log(kRed, hostile);
                      }),
              c.expected);
  }
}
