// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and atomic writes: the state files of the suite go through
// these, so a folder, a FIFO or a missing file must give "no file", never a
// throw or a hang.
#include <corvan/shared/atomic_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace corvan::shared {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/atomicfile.XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(AtomicFileTest, WriteThenReadGivesTheSameBytesAndLeavesNoTempFile) {
  std::vector<std::uint8_t> data(10000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(writeFileAtomically(dir / "TAVO.INF", data));
  EXPECT_EQ(readWholeFile(dir / "TAVO.INF"), data);
  std::vector<std::uint8_t> empty;
  ASSERT_TRUE(writeFileAtomically(dir / "TAVO.INF", empty));
  EXPECT_EQ(readWholeFile(dir / "TAVO.INF"), empty);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(AtomicFileTest, WhatIsNotARegularFileReadsAsNoFile) {
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(readWholeFile(dir / "missing"));
  EXPECT_FALSE(readWholeFile(dir / "folder"));
  EXPECT_FALSE(readWholeFile(dir / "fifo"));  // would block a stream read forever
}

}  // namespace
}  // namespace corvan::shared
