// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../browser/store_fixture.h"
#include "core/files_page.h"

namespace corvan::web {
namespace {

namespace fs = std::filesystem;

// Checks how files on disk become the upload queue and the list of received files, and how a
// stored name becomes one fit for a download header. The listing tests build a fresh folder, call
// the function on it and remove the folder at the end. Both put in links that must not be listed,
// since a link could show a file from elsewhere.
TEST(WebFilesPage, UploadQueueStatesByExtensionWithoutCase) {
  const fs::path dir = browser::fixture::freshFolder("web-files");
  for (const char* name : {"GREET.OUT", "NOTE.pul", "DONE.UL", "BAD.ULX", "TAVO.INF", "X.ULXX", "PIC.UL.BAK"})
    std::ofstream(dir / name) << "x";
  fs::create_directory(dir / "DIR.OUT");                // a folder is no upload
  fs::create_symlink("/etc/passwd", dir / "LINK.OUT");  // nor a link
  const auto q = uploadQueue(dir);
  // Four of the seven files count, sorted by name. Only the whole last extension decides, so
  // X.ULXX and PIC.UL.BAK are left out, as is TAVO.INF.
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].name, "BAD.ULX");
  EXPECT_EQ(q[0].state, UploadState::Refused);
  EXPECT_EQ(q[1].state, UploadState::Accepted);
  EXPECT_EQ(q[2].state, UploadState::Waiting);
  EXPECT_EQ(q[3].name, "NOTE.pul");
  EXPECT_EQ(q[3].state, UploadState::Begun);
  fs::remove_all(dir);
}

TEST(WebFilesPage, ReceivedFilesAreRegularFilesOfTheFoldersNewestFirst) {
  const fs::path dir = browser::fixture::freshFolder("web-received");
  fs::create_directories(dir / "MSG");
  fs::create_directories(dir / "IMAGE");
  std::ofstream(dir / "MSG" / "1A2.MSG") << "older";
  std::ofstream(dir / "IMAGE" / "PIC.GIF") << "newer";
  // Set back an hour so that the order does not hang on how finely the file system stamps two
  // files written at nearly the same moment.
  fs::last_write_time(dir / "MSG" / "1A2.MSG", fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::create_symlink("/etc/passwd", dir / "MSG" / "PASSWD");
  // NONE does not exist; a missing folder adds nothing and is no error.
  const auto files = receivedFiles({dir / "MSG", dir / "IMAGE", dir / "NONE"});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "IMAGE/PIC.GIF");
  EXPECT_EQ(files[0].fileNumber, 0u);
  EXPECT_EQ(files[1].path, "MSG/1A2.MSG");
  // The number is the name's stem read as hexadecimal; PIC.GIF has none and gives 0.
  EXPECT_EQ(files[1].fileNumber, 0x1A2u);
  fs::remove_all(dir);
}

TEST(WebFilesPage, DownloadNamesArePlain) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1A2.MSG", "1A2.MSG"},
      {"a b\";.txt", "a_b__.txt"},
      {"..\\..\\x", "_.._.._x"},
      {".profile", "_.profile"},
      {"", "_"},
      {"r\xC3\xA9sum\xC3\xA9.pdf", "r__sum__.pdf"},
      {"line\r\nSet-Cookie: x", "line__Set-Cookie__x"},
  };
  // Each byte outside the plain set becomes one underscore, so a two-byte UTF-8 letter gives two.
  // A leading dot gets an underscore put before it, and an empty name becomes a single one. A line
  // break left in would end the header line and begin another.
  for (const auto& c : cases) EXPECT_EQ(downloadName(c.in), c.out) << c.in;
  EXPECT_EQ(contentDisposition("a\"b"), "attachment; filename=\"a_b\"");
}

}  // namespace
}  // namespace corvan::web
