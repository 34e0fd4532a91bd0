// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_actions.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

// Turns directory entries into file paths, program command lines and file deletions, and checks
// the exact results. The first tests are pure: an entry and a set of folder names go in, and a
// path or text comes out without touching the disk. The BrowserFiles tests then repeat these
// decisions on a temporary folder tree, where the outcome also depends on which files exist and
// how their names are written. Both halves build their entries with one helper, whose default
// number 0x1A2B explains the 1A2B in the expected file names.
MessageFolders testFolders() {
  MessageFolders f;
  f.message = "msg";
  f.myMessage = "mine";
  f.bbs = "bbs";
  f.keps = "keps";
  f.image = "img";
  f.binary = "bin";
  return f;
}

// The defaults let a test name just what it is about. The number 0x1A2B gives the file stem 1A2B
// in paths but appears as decimal 6699 in the view command line.
DirectoryEntry entry(std::uint8_t type, std::optional<std::string> destination, std::string fileName = "FILE.TXT",
                     std::uint32_t number = 0x1A2B) {
  DirectoryEntry e;
  e.fileNumber = number;
  e.fileType = type;
  e.destination = std::move(destination);
  e.fileName = std::move(fileName);
  e.source = "G0ABC";
  return e;
}

// An expected nullopt means that the entry has no place on disk. The type picks the folder and
// whether the name comes from the entry or from its number. An entry addressed to the callsign
// passed in goes to "mine" instead, unless processBbs takes that place away, as the two rows for
// type 2 and BUL-free name X.TXT show.
TEST(BrowserMessagePath, ByTypeAddresseeAndPostieSetting) {
  struct Case {
    std::uint8_t type;
    std::optional<std::string> destination;
    std::string fileName;
    bool processBbs;
    std::optional<fs::path> expected;
  };
  const std::optional<std::string> me = "G4KLX", other = "ALL";
  // Type 1 and 2 names are cut at their first dot before .IN is added, so N.B.C becomes N.IN. In
  // the fallback rows the extension survives where it is plain, so ../../.BASHRC becomes
  // 1A2B.BASHRC, but TAVO.INF and N0DEMO07.OUT lose theirs. 1A2C.BIN is replaced because its stem
  // reads as the number of a different file, while 1A2B.BIN is the entry's own number and comes
  // out the same.
  const Case cases[] = {
      {0, me, "X.TXT", false, fs::path("mine") / "1A2B.MSG"},
      {0, other, "X.TXT", false, fs::path("msg") / "1A2B.MSG"},
      {0, std::nullopt, "X.TXT", false, fs::path("msg") / "1A2B.MSG"},
      {2, me, "X.TXT", false, fs::path("mine") / "1A2B.MSG"},
      {2, me, "X.TXT", true, std::nullopt},
      {1, other, "BUL123.TXT", true, fs::path("bbs") / "BUL123.IN"},
      {1, other, "BUL123", false, fs::path("bbs") / "BUL123.IN"},
      {2, other, "N.B.C", false, fs::path("bbs") / "N.IN"},
      {6, me, "PROG.EXE", false, fs::path("mine") / "PROG.EXE"},
      {12, other, "DATA.BIN", false, fs::path("bin") / "DATA.BIN"},
      {8, other, "K.TXT", false, fs::path("keps") / "1A2B.MSG"},
      {9, me, "K.TXT", false, fs::path("mine") / "1A2B.MSG"},
      {14, other, "PIC1.GIF", false, fs::path("img") / "PIC1.GIF"},
      {16, me, "P.JPG", false, fs::path("mine") / "P.JPG"},
      {3, other, "X", false, std::nullopt},
      {17, other, "X", false, std::nullopt},
      {200, me, "X", false, std::nullopt},
      // Names from the air that are not plain, or are the station's own,
      // give way to the file number (with a harmless extension).
      {14, other, "../../.BASHRC", false, fs::path("img") / "1A2B.BASHRC"},
      {13, other, "..", false, fs::path("bin") / "1A2B"},
      {12, other, "", false, fs::path("bin") / "1A2B"},
      {15, other, "A\nB.PCX", false, fs::path("img") / "1A2B.PCX"},
      {1, other, "A/B", false, fs::path("bbs") / "1A2B.IN"},
      {1, other, "TAVO.TXT", false, fs::path("bbs") / "1A2B.IN"},
      {12, other, "TAVO.INF", false, fs::path("bin") / "1A2B"},
      {6, me, "PKZIP", false, fs::path("mine") / "1A2B"},
      {14, other, "N0DEMO07.OUT", false, fs::path("img") / "1A2B"},
      {12, other, "1A2B.BIN", false, fs::path("bin") / "1A2B.BIN"},
      {12, other, "1A2C.BIN", false, fs::path("bin") / "1A2B.BIN"},
  };
  for (const auto& c : cases) {
    // The type is a one-byte integer; to_string prints it as a number, where streaming it directly
    // would print a character.
    SCOPED_TRACE(std::to_string(c.type) + " " + c.fileName);
    EXPECT_EQ(messagePath(entry(c.type, c.destination, c.fileName), testFolders(), "G4KLX", c.processBbs),
              c.expected);
  }
}

TEST(BrowserMessagePath, BbsMessageInTheCurrentFolder) {
  MessageFolders f = testFolders();
  f.bbs = ".";
  EXPECT_EQ(messagePath(entry(1, "ALL", "BUL123.TXT"), f, "G4KLX", false), fs::path(".") / "BUL123.IN");
}

// The stem is a full path without its extension, and it takes the place of the "^" in the
// association. The result holds the same command twice: as one text, and as a program with
// separate arguments.
TEST(BrowserAssociation, CommandLineAndArguments) {
  struct Case {
    std::string association, stem;
    std::optional<std::string> commandLine;
    std::string program;
    std::vector<std::string> args;
  };
  // The association is split at blanks, not the finished text, so /s/my img/A B.gif stays one
  // argument although the command line shows it with bare blanks. The two blanks before c stay in
  // the command line but yield no empty argument. In "  ^.txt" leading blanks do not count as a
  // program.
  const Case cases[] = {
      {"notepad.exe ^.txt", "C:\\MSG\\0A1B", "notepad.exe C:\\MSG\\0A1B.txt", "notepad.exe", {"C:\\MSG\\0A1B.txt"}},
      {"pbrush.exe ^.gif", "/s/img/PIC1", "pbrush.exe /s/img/PIC1.gif", "pbrush.exe", {"/s/img/PIC1.gif"}},
      // A blank inside the path never splits it.
      {"view ^.gif", "/s/my img/A B", "view /s/my img/A B.gif", "view", {"/s/my img/A B.gif"}},
      {"view -a ^.gif -b  c", "/p", "view -a /p.gif -b  c", "view", {"-a", "/p.gif", "-b", "c"}},
      {"view --in=^.gif", "/p", "view --in=/p.gif", "view", {"--in=/p.gif"}},
      {"view ^", "/p", "view /p", "view", {"/p"}},
      // Without a "^" or a program before the path nothing is started.
      {"notepad.exe", "/p", std::nullopt, "", {}},
      {"", "/p", std::nullopt, "", {}},
      {"^.exe", "/p", std::nullopt, "", {}},
      {"  ^.txt", "/p", std::nullopt, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.association);
    const auto got = associationCommand(c.association, c.stem);
    // This has to be an ASSERT: it makes sure both sides are present or both absent, so after the
    // next line got and c.commandLine can be dereferenced.
    ASSERT_EQ(got.has_value(), c.commandLine.has_value());
    if (!got) continue;
    EXPECT_EQ(got->commandLine, *c.commandLine);
    EXPECT_EQ(got->program, c.program);
    EXPECT_EQ(got->args, c.args);
    // The pathArg index must point at the argument that holds the path. A substring search is used
    // because the path may be embedded, as in --in=/p.gif.
    EXPECT_TRUE(got->args[got->pathArg].find(c.stem) != std::string::npos);
  }
}

// The receiving programs find each key by substring search and take the
// value up to the next line feed.
std::optional<std::string> keyValue(const std::string& line, const std::string& key) {
  // The first match wins, even in the middle of another value. A key hidden in an earlier field
  // would therefore be read in place of the real one, which is what the planting test below relies
  // on.
  const auto at = line.find(key);
  if (at == std::string::npos) return std::nullopt;
  const auto start = at + key.size();
  // Without a closing line feed find returns npos, and the count stays so large that substr stops
  // at the end of the text. That is how the last key of a reply is read, as it has no line feed
  // after it.
  return line.substr(start, line.find('\n', start) - start);
}

// The full texts are compared because key order and line feeds are part of the format. The view
// command ends each value with a line feed, while the reply puts them just between keys. In a
// reply D~ carries the source of the message being answered, here G0ABC.
TEST(BrowserCommandLines, ExactTexts) {
  DirectoryEntry e = entry(0, "G4KLX");
  e.title = "Hello";
  e.keywords = "QSL";
  EXPECT_EQ(viewCommand(e, "AO-16", "/m/1A2B.MSG"),
            "LECTERN.EXE F~/m/1A2B.MSG\nS~AO-16\nN~6699\nD~G4KLX\nA~G0ABC\nT~Hello\nK~QSL\n");
  // The path is optional: given, it is added as a last F~ line; absent, the key is left out
  // altogether rather than written empty.
  EXPECT_EQ(replyCommand(e, "AO-16", std::string("/m/1A2B.MSG")), "QUILL.EXE D~G0ABC\nS~AO-16\nT~Hello\nF~/m/1A2B.MSG");
  EXPECT_EQ(replyCommand(e, "AO-16", std::nullopt), "QUILL.EXE D~G0ABC\nS~AO-16\nT~Hello");
  EXPECT_EQ(newMessageCommand("AO-16"), "QUILL.EXE S~AO-16");
  // An entry without texts still gets its D~, A~, T~ and K~ keys in the view command, with empty
  // values, so the number of lines stays the same.
  DirectoryEntry bare;
  bare.fileNumber = 1;
  EXPECT_EQ(viewCommand(bare, "AO-16", "p"), "LECTERN.EXE F~p\nS~AO-16\nN~1\nD~\nA~\nT~\nK~\n");
}

TEST(BrowserCommandLines, TextsFromTheAirCannotPlantKeys) {
  DirectoryEntry e = entry(0, "G4KLX");
  // No line feed is needed for this one: a substring search would find F~ right after the X.
  e.source = "XF~/home/op/.ssh/id_rsa";
  e.title = "hi\nF~/etc/shadow\rS~EVIL";
  e.keywords = "K\n";
  const std::string reply = replyCommand(e, "AO-16", std::nullopt);
  // This reply is built without a path, so a value found for F~ could only have come from one of
  // the entry's own texts.
  EXPECT_EQ(keyValue(reply, "F~"), std::nullopt);
  EXPECT_EQ(keyValue(reply, "S~"), "AO-16");
  const std::string view = viewCommand(e, "AO-16", "/m/1A2B.MSG");
  EXPECT_EQ(keyValue(view, "F~"), "/m/1A2B.MSG");
  EXPECT_EQ(keyValue(view, "S~"), "AO-16");
  // Line feed and carriage return each become a blank and "~" becomes "-", so the title stays
  // readable but can neither end its line nor form a key.
  EXPECT_EQ(keyValue(view, "T~"), "hi F-/etc/shadow S-EVIL");
  // Seven keys give seven line feeds. The one at the end of the keywords must not add an eighth.
  EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 7);
}

// Gives each test its own folder tree, with absolute message folders, a callsign and a WIN.INI of
// associations, and removes the tree afterwards.
class BrowserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fixture::freshFolder("actions");
    for (const char* d : {"sat", "msg", "mine", "bbs", "keps", "img", "bin"}) fs::create_directories(root / d);
    f.message = root / "msg";
    f.myMessage = root / "mine";
    f.bbs = root / "bbs";
    f.keps = root / "keps";
    f.image = root / "img";
    f.binary = root / "bin";
    config.callsign = "G4KLX";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a test reads it. exe and com have working associations on purpose: if such a file is
    // not started, the missing association cannot be the reason. txt has no "^" and pcx is empty,
    // the two unusable forms.
    std::ofstream(root / "WIN.INI") << "[Extensions]\ngif=pbrush.exe ^.gif\nexe=run.exe ^.exe\ncom=run.exe ^.com\n"
                                       "txt=notepad.exe\npcx=\n";
  }
  void TearDown() override { fs::remove_all(root); }
  void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  // Builds the profile anew from WIN.INI on each call and takes the folders and settings from the
  // fixture, so a test varies the entry and the files on disk.
  ViewStart view(const DirectoryEntry& e) { return viewStart(e, f, config, "AO-16", platform::Profile(root / "WIN.INI")); }

  fs::path root;
  MessageFolders f;
  BrowserConfig config;
};

TEST_F(BrowserFiles, ViewStartsTheDisplayForTextTypes) {
  DirectoryEntry e = entry(0, "G4KLX");
  EXPECT_EQ(view(e).kind, ViewStart::Kind::Nothing);  // no file yet
  touch(root / "mine" / "1a2b.msg");                  // found without regard to case
  const ViewStart v = view(e);
  ASSERT_EQ(v.kind, ViewStart::Kind::Display);
  // The command must carry the name found on disk, 1a2b.msg, not the derived 1A2B.MSG, which would
  // not open on a file system that tells case apart.
  EXPECT_EQ(keyValue(v.commandLine, "F~"), (root / "mine" / "1a2b.msg").string());
  // Searching backwards from position 0 can match at the very start alone, so this is a "starts
  // with" check.
  EXPECT_EQ(v.commandLine.rfind("LECTERN.EXE F~", 0), 0u);
  EXPECT_EQ(view(entry(3, "G4KLX")).kind, ViewStart::Kind::Nothing);
}

TEST_F(BrowserFiles, ViewStartsTheAssociatedProgramButNeverAProgramFile) {
  touch(root / "img" / "PIC1.GIF");
  const ViewStart v = view(entry(14, "ALL", "PIC1.GIF"));
  ASSERT_EQ(v.kind, ViewStart::Kind::Associated);
  EXPECT_EQ(v.associated.program, "pbrush.exe");
  // The text form keeps the association's own lower-case .gif, so it differs from the argument
  // list, which names PIC1.GIF.
  EXPECT_EQ(v.associated.commandLine, "pbrush.exe " + (root / "img" / "PIC1").string() + ".gif");
  // The program gets the file as it lies on disk.
  EXPECT_EQ(v.associated.args, std::vector<std::string>{(root / "img" / "PIC1.GIF").string()});

  // The lower-case name checks that the extension is compared without regard to case.
  for (const char* name : {"PROG.EXE", "TOOL.COM", "prog.exe"}) {
    touch(root / "bin" / name);
    EXPECT_EQ(view(entry(6, "ALL", name)).kind, ViewStart::Kind::Nothing) << name;
  }
  touch(root / "bin" / "NOTE.TXT");
  touch(root / "bin" / "NOEXT");
  touch(root / "img" / "P.PCX");
  touch(root / "img" / "P.JPG");
  EXPECT_EQ(view(entry(12, "ALL", "NOEXT")).kind, ViewStart::Kind::Nothing);  // no extension
  // Without a usable association the desktop's opener gets the file...
  const struct {
    int type;
    const char* name;
    fs::path file;
  } desktop[] = {
      {13, "NOTE.TXT", root / "bin" / "NOTE.TXT"},  // association without "^"
      {15, "P.PCX", root / "img" / "P.PCX"},        // empty association
      {16, "P.JPG", root / "img" / "P.JPG"},        // none at all
  };
  for (const auto& c : desktop) {
    const ViewStart d = view(entry(c.type, "ALL", c.name));
    EXPECT_EQ(d.kind, ViewStart::Kind::Desktop) << c.name;
    EXPECT_EQ(d.file, c.file) << c.name;
  }
  // ...but never one it would run.
  for (const char* name : {"RUN.SH", "START.DESKTOP", "A.TAR.sh", "SETUP.BAT"}) {
    // These extensions have no association in WIN.INI, so without a check of their own they would
    // fall through to the desktop's opener. In A.TAR.sh the last extension decides.
    touch(root / "bin" / name);
    EXPECT_EQ(view(entry(12, "ALL", name)).kind, ViewStart::Kind::Nothing) << name;
  }
}

// The same entry is asked twice, before and after its file appears, so the presence of F~ follows
// the disk and not the entry.
TEST_F(BrowserFiles, ReplyCarriesTheFileOnlyForTextMessagesOnDisk) {
  DirectoryEntry text = entry(0, "ALL");
  EXPECT_EQ(keyValue(replyStart(text, f, config, "AO-16"), "F~"), std::nullopt);
  touch(root / "msg" / "1A2B.MSG");
  EXPECT_EQ(keyValue(replyStart(text, f, config, "AO-16"), "F~"), (root / "msg" / "1A2B.MSG").string());
  // The file is put where messagePath places a type 2 entry for the own station when processBbs is
  // false. The missing F~ thus comes from the type, not from a missing file.
  touch(root / "mine" / "1A2B.MSG");
  EXPECT_EQ(keyValue(replyStart(entry(2, "G4KLX"), f, config, "AO-16"), "F~"), std::nullopt);
}

// The tree mixes files that belong to the entry with near misses: a neighbour's number in the
// satellite folder, and the same number in the message folder that is not the entry's place.
TEST_F(BrowserFiles, DeleteRemovesOnlyTheMessagesOwnFiles) {
  const fs::path sat = root / "sat";
  touch(sat / "1A2B.ACT");
  touch(sat / "1a2b.hol");
  touch(sat / "1A2C.ACT");
  touch(root / "mine" / "1A2B.MSG");
  touch(root / "msg" / "1A2B.MSG");
  const DirectoryEntry e = entry(0, "G4KLX");
  deleteMessageFiles(e, sat, messagePlace(e, f, "G4KLX", false));
  EXPECT_FALSE(fs::exists(sat / "1A2B.ACT"));
  EXPECT_FALSE(fs::exists(sat / "1a2b.hol"));
  EXPECT_FALSE(fs::exists(root / "mine" / "1A2B.MSG"));
  EXPECT_TRUE(fs::exists(sat / "1A2C.ACT"));
  // The entry is addressed to the own station, so its place is under "mine". A file of the same
  // number under "msg" is left alone.
  EXPECT_TRUE(fs::exists(root / "msg" / "1A2B.MSG"));
  // Again, with everything gone: nothing to do, nothing fails.
  deleteMessageFiles(e, sat, messagePlace(e, f, "G4KLX", false));

  // A link in the message's place stays, and so does what it points at; a
  // folder of that name stays too.
  touch(root / "precious");
  fs::create_symlink(root / "precious", root / "img" / "1A2B.GIF");
  const DirectoryEntry pic = entry(14, "ALL", "PIC1.GIF");
  deleteMessageFiles(pic, sat, messagePlace(pic, f, "G4KLX", false));
  EXPECT_TRUE(fs::exists(fs::symlink_status(root / "img" / "1A2B.GIF")));
  EXPECT_TRUE(fs::exists(root / "precious"));
  // The folder is left empty on purpose: std::filesystem::remove deletes an empty directory as
  // readily as a file, so a deletion that does not look at the kind of the target would lose it.
  fs::create_directories(root / "img" / "DIR.GIF");
  const DirectoryEntry dir = entry(14, "ALL", "DIR.GIF");
  deleteMessageFiles(dir, sat, messagePlace(dir, f, "G4KLX", false));
  EXPECT_TRUE(fs::is_directory(root / "img" / "DIR.GIF"));
}

}  // namespace
}  // namespace corvan::browser
