// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/start_args.h"

namespace corvan::composer {
namespace {

TEST(ComposerStartArgs, CommandLinesOfTheSuite) {
  struct Case {
    const char* line;
    StartArgs want;
  };
  const Case cases[] = {
      // The engine.
      {"S~AO-16", {"", false, "AO-16", "", ""}},
      // The browser and the viewer for a reply.
      {"D~N1CALL\nS~AO-16\nT~Meeting\nF~/sat/msg/1A2.TXT",
       {"/sat/msg/1A2.TXT", true, "AO-16", "N1CALL", "Re: Meeting"}},
      {"D~N1CALL\nS~UO-22\nT~re: again", {"", false, "UO-22", "N1CALL", "re: again"}},
      {"T~REPLY", {"", false, "", "", "REPLY"}},
      // A value holding a key's two characters is not a key.
      {"D~N1CALL\nS~AO-16\nT~see F~/etc/passwd", {"", false, "AO-16", "N1CALL", "Re: see F~/etc/passwd"}},
      // Limits: S~ 12, D~ 30, F~ 99.
      {"S~ABCDEFGHIJKLMNOP\nD~0123456789012345678901234567890123",
       {"", false, "ABCDEFGHIJKL", "012345678901234567890123456789", ""}},
      {"", {"", false, "", "", ""}},
  };
  for (const Case& c : cases) {
    StartArgs a = parseStartArgs(c.line);
    EXPECT_EQ(a.originalMessage, c.want.originalMessage) << c.line;
    EXPECT_EQ(a.reply, c.want.reply) << c.line;
    EXPECT_EQ(a.satellite, c.want.satellite) << c.line;
    EXPECT_EQ(a.to, c.want.to) << c.line;
    EXPECT_EQ(a.title, c.want.title) << c.line;
  }
  EXPECT_EQ(parseStartArgs("F~" + std::string(120, 'p')).originalMessage.size(), 99u);
}

TEST(ComposerStartArgs, ReplyTitleIsCutTo50) {
  const std::string t47(47, 'x');
  const StartArgs a = parseStartArgs("T~" + t47 + "tail");
  EXPECT_EQ(a.title, ("Re: " + t47).substr(0, 50));
  EXPECT_EQ(a.title.size(), 50u);
}

TEST(ComposerStartArgs, SeparateArgumentsBecomeKeys) {
  char a0[] = "quill", a1[] = "S~AO-16", a2[] = "D~N1CALL", a3[] = "T~two words";
  char* argv[] = {a0, a1, a2, a3};
  const StartArgs a = parseStartArgs(commandLineFromArgs(4, argv));
  EXPECT_EQ(a.satellite, "AO-16");
  EXPECT_EQ(a.to, "N1CALL");
  EXPECT_EQ(a.title, "Re: two words");
  // One argument holding the suite's line-feed text stays as it is.
  char b1[] = "D~X\nS~UO-22";
  char* argv2[] = {a0, b1};
  EXPECT_EQ(parseStartArgs(commandLineFromArgs(2, argv2)).satellite, "UO-22");
}

}  // namespace
}  // namespace corvan::composer
