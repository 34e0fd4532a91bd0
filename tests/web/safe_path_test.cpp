// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../browser/store_fixture.h"
#include "core/safe_path.h"

namespace corvan::web {
namespace {

namespace fs = std::filesystem;

class WebSafePath : public ::testing::Test {
 protected:
  void SetUp() override {
    base = browser::fixture::freshFolder("web-path");
    fs::create_directories(base / "MSG" / "sub");
    fs::create_directories(base / "IMAGE");
    std::ofstream(base / "MSG" / "1A2.MSG") << "hello";
    std::ofstream(base / "MSG" / "sub" / "X.TXT") << "deeper";
    std::ofstream(base / "TAVO.INF") << "table";
    fs::create_symlink("/etc/passwd", base / "MSG" / "OUT.TXT");
    fs::create_symlink(base / "TAVO.INF", base / "MSG" / "TABLE");
    fs::create_symlink(base / "MSG" / "1A2.MSG", base / "IMAGE" / "SAME.MSG");
    roots = {base / "MSG", base / "IMAGE", base / "BIN"};
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
  std::vector<fs::path> roots;
};

TEST_F(WebSafePath, OnlyPlainNamesInsideARootAreFiles) {
  const struct {
    const char* name;
    PathVerdict verdict;
  } cases[] = {
      {"MSG/1A2.MSG", PathVerdict::Inside},
      {"msg/1A2.MSG", PathVerdict::Inside},          // the folder without regard to case, as DOS
      {"MSG/sub/X.TXT", PathVerdict::Inside},
      {"", PathVerdict::NotRelative},
      {"/etc/passwd", PathVerdict::NotRelative},
      {"C:/TAVO.INF", PathVerdict::NotRelative},
      {"MSG\\..\\TAVO.INF", PathVerdict::NotRelative},
      {"MSG/1A2.MSG\n", PathVerdict::NotRelative},
      {"MSG/../TAVO.INF", PathVerdict::DotDot},
      {"MSG/./1A2.MSG", PathVerdict::DotDot},
      {"MSG//1A2.MSG", PathVerdict::DotDot},
      {"..", PathVerdict::DotDot},
      {"TAVO.INF", PathVerdict::Outside},            // the satellite folder itself is not offered
      {"OTHER/1A2.MSG", PathVerdict::Outside},       // not a root
      {"MSG/OUT.TXT", PathVerdict::Outside},         // a link out of the folders
      {"MSG/TABLE", PathVerdict::Outside},           // a link to the engine's own file
      {"IMAGE/SAME.MSG", PathVerdict::Outside},      // a link into another root leaves this one
      {"MSG/NONE.MSG", PathVerdict::Missing},
      {"MSG/sub", PathVerdict::Missing},             // a folder is no file
      {"BIN/x", PathVerdict::Missing},               // a root not made yet
  };
  for (const auto& c : cases) {
    const auto r = resolveInside(base, roots, c.name);
    EXPECT_EQ(r.verdict, c.verdict) << c.name;
    if (c.verdict == PathVerdict::Inside) EXPECT_EQ(r.file.filename(), fs::path(c.name).filename()) << c.name;
  }
}

}  // namespace
}  // namespace corvan::web
