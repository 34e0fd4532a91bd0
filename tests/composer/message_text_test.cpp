// SPDX-License-Identifier: GPL-3.0-or-later
// The message file's text: head, greeting with names from the user list,
// quoting, signature; and the attachment proposals.
#include <gtest/gtest.h>

#include "composer_fixture.h"
#include "core/attachments.h"
#include "core/message_text.h"

namespace corvan::composer {
namespace {

// Checks the pieces a message file is put together from, then the attachment slots and the sending
// options derived from them. The greeting tests work on a real list file: greetingLine looks each
// callsign up, asks the callback about those not listed and appends the answers, so a later call
// depends on what an earlier one wrote. Quotes and signatures are read from files in a temporary
// station, while the attachment tests use path texts alone.
TEST(ComposerMessageText, HeadInUtc) {
  // 1994-12-23 14:30:15 UTC, day 356 of the year.
  const std::time_t t = 788193015;
  EXPECT_EQ(messageHead("N0CALL", "N1CALL", t),
            "To  : N0CALL\nFrom: N1CALL\nTime: 143015UTC\nDate: 23 Dec 1994\n-----------------\n");
  // Days count from 0 at 1 January, so the 357th day of the year gives 356.
  EXPECT_EQ(dayOfYear(t), 356);
  EXPECT_EQ(dayOfYear(788193015 - 352 * 86400), 4);  // 5 January: day 4
}

// The callsign is compared without regard to case. A blank ends it, a tab does not, so the tab
// line yields an empty name. Leading exclamation marks are skipped and a later one ends the name.
// Names are cut to 20 characters: "Patricia Josephine A" is exactly that long.
TEST(ComposerMessageText, NamesFromListLines) {
  struct Case {
    const char* line;
    const char* call;
    // Two kinds of "no name" are kept apart: nullopt means the line belongs to another callsign,
    // an empty string means the callsign is listed without a name.
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"N0CALL Pat\n", "N0CALL", "Pat"},
      {"n0call Pat\n", "N0CALL", "Pat"},
      {"N0CALL Pat\n", "N0CAL", "Pat"},  // a prefix of the listed callsign matches
      {"N0CALL !! Pat ! comment\n", "N0CALL", "Pat"},
      {"N0CALL\tPat\n", "N0CALL", ""},
      {"N0CALL Patricia Josephine Alexandra\n", "N0CALL", "Patricia Josephine A"},
      {"N0CALL Pat   \r\n", "N0CALL", "Pat"},
      {"N0CALL \n", "N0CALL", ""},
      {"N1CALL Sam\n", "N0CALL", std::nullopt},
      {"N0", "N0CALL", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(nameFromLine(c.line, c.call), c.name) << c.line;
}

TEST(ComposerMessageText, RecipientsSplitAtBlanks) {
  // Blanks at the ends and doubled blanks between calls produce no empty entries.
  EXPECT_EQ(recipients("  N0CALL  N1CALL "), (std::vector<std::string>{"N0CALL", "N1CALL"}));
  EXPECT_TRUE(recipients("   ").empty());
}

TEST(ComposerMessageText, GreetingAsksForUnknownCallsAndRemembers) {
  testing::Station st;
  const auto list = st.corvan / "USERLIST.TXT";
  st.write(list, "N0CALL Pat\nN2CALL\n");
  std::vector<std::string> asked;
  // Records each question, then plays an operator who knows N1CALL and gives no answer for anyone
  // else.
  auto ask = [&](const std::string& call) -> std::optional<std::string> {
    asked.push_back(call);
    return call == "N1CALL" ? std::optional<std::string>("Sam") : std::nullopt;
  };
  // Pat comes from the list and Sam from the callback. N2CALL is listed without a name and N3CALL
  // gets no answer, so both are left out of the line.
  EXPECT_EQ(greetingLine("Hello", "N0CALL N1CALL N2CALL N3CALL", list, ask), "Hello Pat, Sam,");
  EXPECT_EQ(asked, (std::vector<std::string>{"N1CALL", "N3CALL"}));  // N2CALL's empty name asks nothing
  // Only the answered callsign is appended; N3CALL leaves no trace in the list.
  EXPECT_EQ(testing::Station::read(list), "N0CALL Pat\nN2CALL\nN1CALL Sam\n");
  // The next message finds Sam without asking.
  asked.clear();
  EXPECT_EQ(greetingLine("Hi", "N1CALL", list, ask), "Hi Sam,");
  EXPECT_TRUE(asked.empty());
}

// A list that does not exist is no error: each callsign is asked for, and the answers create the
// file.
TEST(ComposerMessageText, MissingListAsksEveryone) {
  testing::Station st;
  const auto list = st.corvan / "USERLIST.TXT";
  int asks = 0;
  auto ask = [&](const std::string&) -> std::optional<std::string> {
    ++asks;
    return std::string("Jo");
  };
  EXPECT_EQ(greetingLine("Hello", "A1A B2B", list, ask), "Hello Jo, Jo,");
  EXPECT_EQ(asks, 2);
  EXPECT_EQ(testing::Station::read(list), "A1A Jo\nB2B Jo\n");
}

TEST(ComposerMessageText, QuoteInPiecesAndSignature) {
  testing::Station st;
  const auto original = st.corvan / "orig.txt";
  st.write(original, "first\n" + std::string(130, 'x') + "\nlast without end");
  auto q = quotedOriginal(original);
  ASSERT_TRUE(q);
  // A long line is quoted in pieces of 119 characters, each with its own mark: 130 becomes 119 and
  // 11. An empty line goes in front, and the last line gets the line end it lacked.
  EXPECT_EQ(*q, "\n>first\n>" + std::string(119, 'x') + "\n>" + std::string(11, 'x') + "\n>last without end\n");
  EXPECT_FALSE(quotedOriginal(st.corvan / "gone.txt"));
  EXPECT_FALSE(quotedOriginal(st.corvan));  // a folder is no message
  // The station's own files never go out in a reply.
  for (const char* own : {"CORVAN.INI", "TAVO.INF", "N0CALL07.OUT", "USERLIST.TXT"}) {
    st.write(st.corvan / own, "private\n");
    EXPECT_FALSE(quotedOriginal(st.corvan / own)) << own;
  }
  st.write(st.corvan / "1A2B.MSG", "received\n");
  // The refusal goes by the file's name, not its folder: a received message beside those files is
  // quoted as usual.
  EXPECT_EQ(quotedOriginal(st.corvan / "1A2B.MSG"), "\n>received\n");

  st.write(st.corvan / "SIG.TXT", "73 de N0CALL\n");
  EXPECT_EQ(signatureBlock(st.corvan / "SIG.TXT"), "\n\n73 de N0CALL\n");
  EXPECT_FALSE(signatureBlock(st.corvan));  // no signature set: the folder itself
}

TEST(ComposerAttachments, SlotsKeepTheirPlaces) {
  Attachments a;
  EXPECT_TRUE(a.add("/Home/Pics/ONE.GIF"));
  EXPECT_TRUE(a.add("/home/two.txt"));
  EXPECT_FALSE(a.add("/home/three.txt"));
  EXPECT_EQ(a.slot(0), "/Home/Pics/ONE.GIF");
  // The name is matched without regard to case. Slot 0 becomes empty and two.txt stays in slot 1,
  // so the next add() fills slot 0.
  EXPECT_TRUE(a.removeEndingWith("one.gif"));
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(a.first(), "/home/two.txt");
  EXPECT_TRUE(a.add("/home/four.txt"));
  EXPECT_EQ(a.slot(0), "/home/four.txt");
  EXPECT_FALSE(a.removeEndingWith("nothing"));
  EXPECT_FALSE(a.removeEndingWith("our.txt")) << "a whole name, not the end of one";
  EXPECT_TRUE(a.removeEndingWith("FOUR.TXT"));
}

// One unedited file is typed by its extension, and kinds that are already compressed are not
// packed again. Edited text together with a file, or two files, makes a binary that is packed,
// whatever the extensions. Edited text alone is ASCII, and with neither text nor file sending
// stays disabled.
TEST(ComposerAttachments, Proposals) {
  struct Case {
    std::vector<std::string> files;
    // Whether the message text has been edited, independent of the files.
    bool edited;
    AttachProposal want;
  };
  const Case cases[] = {
      {{"/a/prog.exe"}, false, {true, kTypeExe, true}},
      {{"/a/prog.com"}, false, {true, kTypeCom, true}},
      {{"/a/pic.gif"}, false, {true, kTypeGif, false}},
      {{"/a/pic.pcx"}, false, {true, kTypePcx, true}},
      {{"/a/pic.jpg"}, false, {true, kTypeJpg, false}},
      {{"/a/pack.zip"}, false, {true, kTypeBinary, false}},
      {{"/a/pack.lha"}, false, {true, kTypeBinary, false}},
      {{"/a/pack.arc"}, false, {true, kTypeBinary, false}},
      {{"/a/data.bin"}, false, {true, kTypeBinary, true}},
      {{"/a/x.exe.gif"}, false, {true, kTypeExe, true}},  // the first text found decides
      {{"/a/PIC.JPG"}, false, {true, kTypeJpg, false}},
      {{"/a/pic.gif"}, true, {true, kTypeBinary, true}},
      {{"/a/one.txt", "/a/two.txt"}, false, {true, kTypeBinary, true}},
      {{}, true, {true, kTypeAscii, true}},
      {{}, false, {false, kTypeAscii, true}},
  };
  for (const Case& c : cases) {
    Attachments a;
    for (const auto& f : c.files) a.add(f);
    AttachProposal p = proposeAfterAttach(a, c.edited);
    EXPECT_EQ(p.enableSend, c.want.enableSend) << ::testing::PrintToString(c.files);
    EXPECT_EQ(p.fileType, c.want.fileType) << ::testing::PrintToString(c.files);
    EXPECT_EQ(p.compress, c.want.compress) << ::testing::PrintToString(c.files);
  }
}

}  // namespace
}  // namespace corvan::composer
