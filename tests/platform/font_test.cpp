// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/font.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>

namespace corvan::platform {
namespace {

// Checks the conversion between LogFont and QFont in both directions: which system font replaces
// an absent face, and which values survive a round trip. Both tests call app() first, because Qt's
// font classes need a live application object, and the function's static makes them share one. Its
// argc and argv are static too, since QApplication keeps referring to them as long as it lives.
QApplication& app() {
  static int argc = 1;
  static char name[] = "font_test";
  static char* argv[] = {name, nullptr};
  // Must come before the QApplication, which picks its platform while being constructed; a value
  // already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

TEST(FontTest, TerminalFallsBackToTheSystemMonospaceFont) {
  app();
  QFont f = toQFont(LogFont{});
  EXPECT_EQ(f.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  EXPECT_TRUE(f.fixedPitch());
  EXPECT_EQ(f.pixelSize(), 12);
  EXPECT_EQ(f.weight(), QFont::Normal);
  // A variable-pitch face this system lacks: the general font.
  QFont g = toQFont(LogFont{16, 700, 2, "No Such Face Here"});
  EXPECT_EQ(g.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  EXPECT_FALSE(g.fixedPitch());
  EXPECT_EQ(g.weight(), QFont::Bold);
}

TEST(FontTest, LogFontPartsSurviveTheRoundTrip) {
  app();
  struct Case {
    LogFont in;
    LogFont out;  // face is not compared
  } cases[] = {
      {{12, 400, 1, "Terminal"}, {12, 400, 1, ""}},
      {{-14, 700, 0x31, "Terminal"}, {14, 700, 0x31, ""}},  // fixed, modern
      {{20, 0, 0x22, "x"}, {20, 400, 0x22, ""}},            // weight 0 = normal
      {{10, 950, 0x12, "x"}, {10, 900, 0x12, ""}},          // weight clamped
  };
  for (const Case& c : cases) {
    // The sign of the height is not kept: -14 goes in and 14 comes back.
    LogFont back = fromQFont(toQFont(c.in));
    EXPECT_EQ(back.height, c.out.height) << c.in.height;
    EXPECT_EQ(back.weight, c.out.weight) << c.in.weight;
    EXPECT_EQ(back.pitchAndFamily, c.out.pitchAndFamily) << c.in.pitchAndFamily;
    EXPECT_FALSE(back.faceName.empty());
  }
}

}  // namespace
}  // namespace corvan::platform
