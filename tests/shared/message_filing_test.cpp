// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/message_filing.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace corvan::shared {
namespace {

namespace fs = std::filesystem;

// Exercises how message bodies are put on disk: creating a file without replacing another, picking
// a different name when the first is taken, and telling whether a file belongs to an entry. Each
// test works in its own Folder, a directory under the system's temporary path that the destructor
// removes with its contents. messagePlace turns an entry and the folder settings into a place,
// which fileMessage, findMessageFile and isEntrysFile then take. The filing steps must run in
// order, because later ones meet the files that earlier ones left.
struct Folder {
  Folder() {
    root = fs::temp_directory_path() / ("filing-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
  }
  ~Folder() { fs::remove_all(root); }
  fs::path root;
};

// A file that cannot be opened reads as an empty string, so compare with non-empty text to prove
// that it exists.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The span only borrows the string's bytes, so the string must outlive its use.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// lstat looks at a link itself, not at its target. If it fails, the zeroed struct gives mode 0.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(MessageFiling, ANewFileIsPlainDataAndNeverReplacesAnything) {
  Folder f;
  // With the mask cleared, the 0644 checked below must come from writeNewFile and not from the
  // user's settings.
  const mode_t old = ::umask(0);
  EXPECT_EQ(writeNewFile(f.root / "A.TXT", bytes("one")), NewFile::Written);
  ::umask(old);
  EXPECT_EQ(modeOf(f.root / "A.TXT"), 0644u);
  EXPECT_EQ(writeNewFile(f.root / "A.TXT", bytes("two")), NewFile::Exists);
  EXPECT_EQ(read(f.root / "A.TXT"), "one");

  std::ofstream(f.root / "PROG") << "#!/bin/sh\n";
  fs::permissions(f.root / "PROG", fs::perms(0755));
  // The target does not exist. A check that followed the link would take the name for free, so
  // this shows that the link itself counts as a file.
  fs::create_symlink("/nowhere", f.root / "LINK");
  EXPECT_EQ(writeNewFile(f.root / "PROG", bytes("x")), NewFile::Exists);
  EXPECT_EQ(writeNewFile(f.root / "LINK", bytes("x")), NewFile::Exists);
  EXPECT_EQ(read(f.root / "PROG"), "#!/bin/sh\n");
  EXPECT_EQ(modeOf(f.root / "PROG"), 0755u);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.root / "LINK")));
  EXPECT_EQ(writeNewFile(f.root / "no-folder" / "A", bytes("x")), NewFile::Failed);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(f.root)) files += e.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0);
}

TEST(MessageFiling, ATakenNameGivesWayToTheNumberThenToANumberedName) {
  Folder f;
  DirectoryEntry first;
  first.fileNumber = 0x1A3;
  first.fileType = 14;
  first.fileName = "PIC1.GIF";
  DirectoryEntry second = first;
  // Same file name, different number. The number in hex, 1B0, becomes the fallback name, with the
  // extension kept.
  second.fileNumber = 0x1B0;
  MessageFolders folders;
  folders.image = f.root / "IMAGE";
  const auto p1 = messagePlace(first, folders, "G4KLX", false);
  const auto p2 = messagePlace(second, folders, "G4KLX", false);
  ASSERT_TRUE(p1 && p2);

  struct Step {
    const MessagePlace& place;
    const DirectoryEntry& entry;
    std::string body;
    FiledMessage::Outcome outcome;
    const char* file;
    bool reason;
  };
  using O = FiledMessage::Outcome;
  const Step steps[] = {
      {*p1, first, "first", O::Filed, "PIC1.GIF", false},        // the folder is made on first use
      {*p1, first, "first", O::AlreadyThere, "PIC1.GIF", false},  // the same download again
      {*p2, second, "second", O::Filed, "1B0.GIF", true},        // the same name from another file
      {*p2, second, "changed", O::Filed, "1B0.GIF1", true},      // never replaced, numbered
      {*p2, second, "again", O::Filed, "1B0.GIF2", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.body);
    // The content decides between the first two outcomes: equal bytes under the name mean
    // AlreadyThere, different bytes move on to the next name.
    const FiledMessage m = fileMessage(s.place, s.entry, bytes(s.body));
    EXPECT_EQ(m.outcome, s.outcome);
    EXPECT_EQ(m.file, f.root / "IMAGE" / s.file);
    EXPECT_EQ(read(m.file), s.body);
    EXPECT_EQ(!m.reason.empty(), s.reason) << m.reason;
  }
  EXPECT_EQ(read(f.root / "IMAGE" / "PIC1.GIF"), "first");
  // Each entry finds its own file.
  EXPECT_EQ(findMessageFile(*p1), f.root / "IMAGE" / "PIC1.GIF");
  EXPECT_EQ(findMessageFile(*p2), f.root / "IMAGE" / "1B0.GIF");
}

TEST(MessageFiling, OnlyTheEntrysOwnFileCountsAsItsFile) {
  Folder f;
  const fs::path sat = f.root / "sat";
  fs::create_directories(sat / kPostedFolder);
  // A download: a minimal header (magic, file number, end) and its body.
  auto download = [](std::uint32_t number, const std::string& body) {
    std::string d = {'\xAA', '\x55', 1, 0, 4};
    // The number goes in low byte first, to match the length of 4 given above.
    for (int i = 0; i < 4; ++i) d += static_cast<char>(number >> (8 * i));
    d += std::string(3, '\0');
    return d + body;
  };
  std::ofstream(sat / kPostedFolder / "1A3.DL", std::ios::binary) << download(0x1A3, "first");
  std::ofstream(sat / "1B0.DL", std::ios::binary) << download(0x1B0, "second");
  std::ofstream(f.root / "PIC1.GIF") << "first";

  DirectoryEntry e;
  e.fileType = 14;
  e.fileName = "PIC1.GIF";
  MessageFolders folders;
  folders.image = f.root;
  // 1A3 owns the file because its download holds the same body, "first". The body of 1B0 differs,
  // and 1C0 has no download to compare with.
  for (const auto& [number, owns] : {std::pair{0x1A3u, true}, std::pair{0x1B0u, false}, std::pair{0x1C0u, false}}) {
    e.fileNumber = number;
    EXPECT_EQ(isEntrysFile(*messagePlace(e, folders, "", false), number, f.root / "PIC1.GIF", sat), owns) << number;
  }
  e.fileNumber = 0x1C0;  // named by its number: its own, download or not
  EXPECT_TRUE(isEntrysFile(*messagePlace(e, folders, "", false), 0x1C0, f.root / "1C0.GIF", sat));
}

}  // namespace
}  // namespace corvan::shared
