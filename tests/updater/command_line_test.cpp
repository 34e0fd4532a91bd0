// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's command line.
#include <corvan/updater/command_line.h>

#include <gtest/gtest.h>

using namespace corvan::updater;

// Checks how the updater turns its F~ and K~ keys into a file path and a layout, and how a path is
// shortened for display. Both keys are required, in either order.
TEST(OrreryCommandLine, KeysAndLayouts) {
  struct Case {
    const char* line;
    bool valid;
    const char* file;
    KepsLayout layout;
  };
  // Just the first character after K~ counts, so Abc passes as A, while a blank or lower-case a is
  // refused. An empty path after F~ is accepted.
  const Case cases[] = {
      {"F~/var/mail/keps.txt K~A", true, "/var/mail/keps.txt", KepsLayout::Verbose},
      {"K~A F~/var/mail/keps.txt", true, "/var/mail/keps.txt", KepsLayout::Verbose},
      {"F~C:\\KEPS\\AMSAT.TXT K~N", true, "C:\\KEPS\\AMSAT.TXT", KepsLayout::TwoLine},
      {"F~keps.txt K~Abc", true, "keps.txt", KepsLayout::Verbose},
      {"F~ K~A", true, "", KepsLayout::Verbose},
      {"F~/k.txt", false, "", KepsLayout::Verbose},
      {"K~A", false, "", KepsLayout::Verbose},
      {"", false, "", KepsLayout::Verbose},
      {"F~/k.txt K~", false, "", KepsLayout::Verbose},
      {"F~/k.txt K~B", false, "", KepsLayout::Verbose},
      {"F~/k.txt K~a", false, "", KepsLayout::Verbose},
      {"F~/k.txt K~ A", false, "", KepsLayout::Verbose},
  };
  for (const Case& c : cases) {
    const auto command = parseOrreryCommandLine(c.line);
    ASSERT_EQ(command.has_value(), c.valid) << c.line;
    // Refused lines carry no command, so their file and layout columns are not compared.
    if (!command) continue;
    EXPECT_EQ(command->kepsFile, c.file) << c.line;
    EXPECT_EQ(command->layout, c.layout) << c.line;
  }
}

TEST(OrreryCommandLine, PathIsCutAt114Characters) {
  const std::string path = "/" + std::string(200, 'p');
  const auto command = parseOrreryCommandLine("F~" + path + " K~A");
  ASSERT_TRUE(command);
  // Of 201 characters the slash and 113 p's remain; K~A behind the cut is still found.
  EXPECT_EQ(command->kepsFile, path.substr(0, 114));
}

TEST(OrreryCommandLine, DisplayNameIsThePartAfterTheLastSeparator) {
  EXPECT_EQ(kepsFileDisplayName("C:\\MAIL\\KEPS\\AMSAT.TXT"), "AMSAT.TXT");
  EXPECT_EQ(kepsFileDisplayName("/var/mail/keps.txt"), "keps.txt");
  EXPECT_EQ(kepsFileDisplayName("keps.txt"), "keps.txt");
  EXPECT_EQ(kepsFileDisplayName("dir/"), "");
}
