// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fixture.h"

namespace corvan::display {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Checks how a message file is loaded, decoded, appended to a chosen file and deleted, and which
// paths are refused on the way. Tests on this fixture work on real files in a folder named after
// the running test, so they do not meet each other's files; the plain TEST cases only pass text
// and paths through functions. Refusals are checked twice where it matters, by the returned status
// and by what is left on disk.
class LecternFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Runs after a failed ASSERT as well, so an aborted test leaves no folder behind.
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The limit is inclusive: 64000 bytes load and 64001 do not. A message over it comes back with no
// bytes at all, not with its first 64000.
TEST_F(LecternFile, LoadKeepsTheSizeLimit) {
  const struct {
    const char* name;
    std::size_t size;
    LoadStatus status;
  } cases[] = {{"empty", 0, LoadStatus::Loaded},
               {"exact", 64000, LoadStatus::Loaded},
               {"over", 64001, LoadStatus::TooLarge},
               {"large", 200000, LoadStatus::TooLarge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / c.name, std::string(c.size, 'x'));
    const LoadedMessage m = loadMessage(dir / c.name);
    EXPECT_EQ(m.status, c.status);
    EXPECT_EQ(m.bytes.size(), c.status == LoadStatus::Loaded ? c.size : 0u);
  }
}

TEST_F(LecternFile, OnlyAPlainFileIsLoaded) {
  // Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end, so the kind
  // of file has to be settled before any plain read.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  for (const fs::path& p : {dir / "missing", dir / "folder", dir / "fifo", fs::path("/dev/zero"), fs::path()}) {
    SCOPED_TRACE(p.string());
    EXPECT_EQ(loadMessage(p).status, LoadStatus::NotFound);  // and the FIFO did not hang
  }
  writeFile(dir / "m", "line\r\n");
  const LoadedMessage m = loadMessage(dir / "m");
  ASSERT_EQ(m.status, LoadStatus::Loaded);
  EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.end()), "line\r\n");
}

// Decoding is all or nothing. C3 A9 becomes one character while the whole text is valid UTF-8; a
// single bad sequence anywhere turns the same two bytes into U+00C3 and U+00A9.
TEST(LecternText, DecodesUtf8ElseOneCharacterPerByte) {
  auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  EXPECT_EQ(decodeMessageText(bytes("73 de G4KLX")), U"73 de G4KLX");
  EXPECT_EQ(decodeMessageText(bytes("caf\xC3\xA9 \xE2\x82\xAC")), U"caf\u00E9 \u20AC");
  // A lone high byte (an old code page) makes the whole text byte-wise.
  EXPECT_EQ(decodeMessageText(bytes("caf\xE9 \xC3\xA9")), U"caf\u00E9 \u00C3\u00A9");
  EXPECT_EQ(decodeMessageText(bytes("cut \xE2\x82")), U"cut \u00E2\u0082");  // sequence cut at the end
  EXPECT_EQ(decodeMessageText(bytes("\xC0\x80")), U"\u00C0\u0080");          // overlong NUL
}

TEST(LecternPath, StoredPathsAreReadAsTheSuiteReadsThem) {
  EXPECT_EQ(messageFilePath("msg\\1A2B.MSG"), fs::path("msg/1A2B.MSG"));
  EXPECT_EQ(messageFilePath("/sat/1.MSG"), fs::path("/sat/1.MSG"));
  // An empty path stays empty and does not turn into the current folder.
  EXPECT_EQ(messageFilePath(""), fs::path());
}

TEST(LecternSave, StarCutsTheChosenName) {
  EXPECT_EQ(cutAtStar("/tmp/out.txt"), "/tmp/out.txt");
  // Everything from the star on goes, the extension included, so "*.*" leaves no name at all.
  EXPECT_EQ(cutAtStar("/tmp/out*.txt"), "/tmp/out");
  EXPECT_EQ(cutAtStar("*.*"), "");
}

TEST_F(LecternFile, SavingTwiceAppendsEachCopyAfterItsHeader) {
  writeFile(dir / "1A2B.MSG", "Hello\r\nWorld\r\n");
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(saveMessage(dir / "1A2B.MSG", dir / "out.txt", true, "AO-16", 0x1A2B), SaveStatus::Saved);
  // One copy is a header line with the message number in hexadecimal, the body with its CR LF
  // untouched, and a closing line feed. The line feed that opens the header leaves an empty line
  // between two copies.
  const std::string once = "\n--------------------[AO-16:1A2B]--------------------\nHello\r\nWorld\r\n\n";
  EXPECT_EQ(readFile(dir / "out.txt"), once + once);
}

TEST_F(LecternFile, SavingWithoutHeaderAddsOnlyALineFeed) {
  const std::string body(1000, 'b');  // several 200-byte blocks
  writeFile(dir / "m", body);
  writeFile(dir / "out.txt", "kept\n");
  ASSERT_EQ(saveMessage(dir / "m", dir / "out.txt", false, "AO-16", 1), SaveStatus::Saved);
  EXPECT_EQ(readFile(dir / "out.txt"), "kept\n" + body + "\n");
}

TEST_F(LecternFile, SaveFailuresWriteNothing) {
  writeFile(dir / "m", "text");
  // The missing input has to be noticed before the output is opened, or an empty out.txt would be
  // left behind.
  EXPECT_EQ(saveMessage(dir / "missing", dir / "out.txt", true, "S", 1), SaveStatus::NoInput);
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  EXPECT_EQ(saveMessage(dir / "m", dir / "no-such-folder" / "out.txt", true, "S", 1), SaveStatus::NoOutput);
  fs::create_directories(dir / "folder");
  EXPECT_EQ(saveMessage(dir / "m", dir / "folder", true, "S", 1), SaveStatus::NoOutput);
}

// Appending a file to itself while reading it in blocks would never reach its
// end: the whole message is taken first.
TEST_F(LecternFile, SavingOntoTheMessageItselfAppendsOneCopy) {
  writeFile(dir / "m", "abc");
  ASSERT_EQ(saveMessage(dir / "m", dir / "m", false, "S", 1), SaveStatus::Saved);
  // The old "abc", then the copy "abc", then the line feed that ends a save.
  EXPECT_EQ(readFile(dir / "m"), "abcabc\n");
}

TEST_F(LecternFile, DeleteRemovesOnlyThePlainFileNamed) {
  writeFile(dir / "1.MSG", "x");
  EXPECT_EQ(deleteMessage(dir / "1.MSG", 1), DeleteStatus::Deleted);
  EXPECT_FALSE(fs::exists(dir / "1.MSG"));
  EXPECT_EQ(deleteMessage(dir / "1.MSG", 1), DeleteStatus::Missing);
  EXPECT_EQ(deleteMessage(fs::path(), 0), DeleteStatus::Missing);

  // A path climbing out of its folder is refused even where it names a file.
  fs::create_directories(dir / "msg");
  writeFile(dir / "keep.txt", "x");
  // Here ".." comes after a named folder and so leads back out of it. The next case mixes in "."
  // parts, which must not hide the climb.
  EXPECT_EQ(deleteMessage(dir / "msg" / ".." / "keep.txt", 0), DeleteStatus::Refused);
  EXPECT_EQ(deleteMessage(dir / "msg" / "." / ".." / "." / "keep.txt", 0), DeleteStatus::Refused);
  EXPECT_TRUE(fs::exists(dir / "keep.txt"));

  // A relative folder above the current one ("..\MAIL") is a configured place.
  fs::create_directories(dir / "mail");
  writeFile(dir / "mail" / "3.MSG", "x");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the other tests run.
  // The checks in between are EXPECTs, which do not return early and skip that.
  fs::current_path(dir / "msg");
  EXPECT_EQ(deleteMessage(fs::path("..") / "mail" / "3.MSG", 3), DeleteStatus::Deleted);
  EXPECT_EQ(deleteMessage(fs::path(".") / ".." / "keep.txt", 0), DeleteStatus::Deleted);
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(dir / "mail" / "3.MSG"));
  // Written again because the relative delete above removed it, and the link below needs a target.
  writeFile(dir / "keep.txt", "x");

  // A folder is never removed.
  EXPECT_EQ(deleteMessage(dir / "msg", 0), DeleteStatus::Refused);
  EXPECT_TRUE(fs::is_directory(dir / "msg"));

  // A link goes, the file it points to stays.
  fs::create_symlink(dir / "keep.txt", dir / "msg" / "2.MSG");
  EXPECT_EQ(deleteMessage(dir / "msg" / "2.MSG", 2), DeleteStatus::Deleted);
  EXPECT_FALSE(fs::is_symlink(dir / "msg" / "2.MSG"));
  EXPECT_TRUE(fs::exists(dir / "keep.txt"));
}

TEST_F(LecternFile, DeleteLeavesEveryFileTheFilingNeverGivesTheMessage) {
  // Sharing the message's number is not enough: 1A2B.DL and 1A2B.ACT are refused for their
  // extension. 1A2C.MSG has the right extension but the number of another message.
  const char* names[] = {"TAVO.INF", "tavo.dhl", "N0CALL07.OUT", "PKZIP", "CORVAN.INI", "1A2B.DL", "1A2B.ACT", "1A2C.MSG"};
  for (const char* name : names) {
    writeFile(dir / name, "x");
    EXPECT_EQ(deleteMessage(dir / name, 0x1A2B), DeleteStatus::Refused) << name;
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
  // Names without the message's number can still be its own: BUL123.IN and PIC1.GIF are deleted
  // for 1A2B.
  for (const char* name : {"1A2B.MSG", "BUL123.IN", "PIC1.GIF", "1A2B.GIF"}) {
    writeFile(dir / name, "x");
    EXPECT_EQ(deleteMessage(dir / name, 0x1A2B), DeleteStatus::Deleted) << name;
  }
}

TEST_F(LecternFile, SavingWritesPlainDataAndNeverIntoAProgramALinkOrAStationFile) {
  writeFile(dir / "m", "hostile");
  // With the mask at 0 the permissions seen below are the ones saveMessage asks for. A usual mask
  // of 022 would turn 0666 into 0644 and hide the difference.
  const mode_t old = ::umask(0);
  ASSERT_EQ(saveMessage(dir / "m", dir / "new.txt", false, "S", 1), SaveStatus::Saved);
  ::umask(old);
  EXPECT_EQ(fs::status(dir / "new.txt").permissions(), fs::perms(0644));

  writeFile(dir / "prog", "#!/bin/sh\n");
  fs::permissions(dir / "prog", fs::perms(0755));
  writeFile(dir / "target", "kept");
  fs::create_symlink(dir / "target", dir / "link");
  writeFile(dir / "CORVAN.INI", "[Station]\n");
  // Four grounds for refusal: an executable file, a symbolic link and two station names.
  // N0CALL07.OUT does not exist yet, so its name alone must decide, and the last check shows that
  // it was not created.
  for (const char* name : {"prog", "link", "CORVAN.INI", "N0CALL07.OUT"})
    EXPECT_EQ(saveMessage(dir / "m", dir / name, false, "S", 1), SaveStatus::NoOutput) << name;
  EXPECT_EQ(readFile(dir / "prog"), "#!/bin/sh\n");
  EXPECT_EQ(readFile(dir / "target"), "kept");
  EXPECT_EQ(readFile(dir / "CORVAN.INI"), "[Station]\n");
  EXPECT_FALSE(fs::exists(dir / "N0CALL07.OUT"));
}

// Folders are dropped at either kind of slash and the extension becomes .TXT. An empty name, TAVO
// or a name starting with a dot falls back to the message number in hexadecimal, 1A2B here.
TEST(LecternSave, TheOfferedNameIsTheMessagesOwnAsText) {
  EXPECT_EQ(saveAsName("C:\\MSG\\1A2B.MSG", 0x1A2B), "1A2B.TXT");
  EXPECT_EQ(saveAsName("bbs/BUL123.IN", 0x1A2B), "BUL123.TXT");
  EXPECT_EQ(saveAsName("", 0x1A2B), "1A2B.TXT");
  EXPECT_EQ(saveAsName("img/TAVO.GIF", 0x1A2B), "1A2B.TXT");
  EXPECT_EQ(saveAsName("img/.profile", 0x1A2B), "1A2B.TXT");
}

}  // namespace
}  // namespace corvan::display
