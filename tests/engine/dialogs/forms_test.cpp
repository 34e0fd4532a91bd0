// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs' forms without a window: number reading, the range
// replacements, the offset arrows, the directory line, the help topics, and
// the requests the file dialogs send.
#include "core/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <corvan/shared/request_table.h>

#include "app/dialogs/file_forms.h"
#include "app/dialogs/help_topics.h"
#include "app/dialogs/setup_forms.h"
#include "broadcast/file_reception.h"
#include "broadcast/request_table.h"
#include "engine_fixture.h"

namespace corvan::engine::dialogs {
namespace {

namespace st = shared::request_status;

// Blank text gives no value at all, while text without a leading number gives 0, so a caller can
// tell an emptied field from a mistyped one. Digits count up to the first other character, as in
// "12ab" giving 12, and a number too large for an int stops at INT_MAX.
TEST(DialogNumbers, EditTextsReadAsTheDialogReadsThem) {
  struct Case {
    std::string_view text;
    std::optional<int> value;
  } cases[] = {{"", std::nullopt}, {"   ", std::nullopt}, {"15", 15},  {" 7", 7},   {"-20", -20},
               {"12ab", 12},       {"ab", 0},             {"-", 0},     {"99999999999", INT_MAX}};
  for (const auto& c : cases) EXPECT_EQ(editNumber(c.text), c.value) << c.text;

  // Hex reading differs from editNumber: text that does not start with a hex digit gives no value
  // instead of 0. At most eight digits are taken, so "123456789" drops its last digit and gives
  // 0x12345678 rather than overflowing.
  struct HexCase {
    std::string_view text;
    std::optional<std::uint32_t> value;
  } hex[] = {{"", std::nullopt}, {"zz", std::nullopt}, {"1a2B", 0x1A2B}, {" 0x10", 0x10},
             {"FFFFFFFF", 0xFFFFFFFF}, {"123456789", 0x12345678}, {"7 F", 7}};
  for (const auto& c : hex) EXPECT_EQ(hexNumber(c.text), c.value) << c.text;
}

// The rows sit on both sides of each limit: 60 seconds is kept as 60000 ms while 61 becomes 6000
// ms, 2500 is kept while 2501 becomes 330, and packet lengths 20 and 255 are kept while 19 and 256
// become 245. The current packet length is 245 too, so these rows do not tell a fixed replacement
// from a kept value.
TEST(TncSettingsForm, OutOfRangeValuesAreReplacedAndEmptyFieldsKeepTheirValue) {
  CommsSettings current;  // Maxframe 3, Retries 7, TX delay 180, TX tail 30, PacLength 245
  current.retryTime = 2500;  // not whole seconds: an empty field keeps it exactly
  struct Case {
    TncSettingsForm form;
    TncValues want;
  } cases[] = {
      // maxFrame, retries, retry s, delay, tail, packet length
      {{"4", "10", "5", "250", "40", "128"}, {4, 10, 5000, 250, 40, 128}},
      {{"3", "7", "90", "2600", "2501", "300"}, {3, 7, 6000, 330, 330, 245}},
      {{"3", "7", "60", "2500", "2500", "255"}, {3, 7, 60000, 2500, 2500, 255}},
      {{"3", "7", "61", "0", "0", "256"}, {3, 7, 6000, 0, 0, 245}},
      {{"1", "1", "1", "10", "10", "20"}, {1, 1, 1000, 10, 10, 20}},
      {{"1", "1", "1", "10", "10", "19"}, {1, 1, 1000, 10, 10, 245}},
      // Emptied fields once gave T1 = 0 and N2 = 0: the link flooded the channel.
      {{"", "", "", "", "", ""}, {3, 7, 2500, 180, 30, 245}},
      {{" ", "5", " ", "", "100", ""}, {3, 5, 2500, 180, 100, 245}},
  };
  for (const auto& c : cases) {
    const TncChoice choice = tncValues(c.form, current);
    // The streamed text is evaluated only when the check fails, which is when a refusal exists, so
    // the dereference cannot hit an empty optional.
    EXPECT_FALSE(choice.refusal) << choice.refusal->text;
    const TncValues& v = choice.values;
    EXPECT_EQ(v.maxFrame, c.want.maxFrame);
    EXPECT_EQ(v.retries, c.want.retries);
    // The form holds seconds and the result milliseconds: "5" must come out as 5000.
    EXPECT_EQ(v.retryTimeMs, c.want.retryTimeMs) << c.form.retryTime;
    EXPECT_EQ(v.txDelay, c.want.txDelay) << c.form.txDelay;
    EXPECT_EQ(v.txTail, c.want.txTail) << c.form.txTail;
    EXPECT_EQ(v.packetLength, c.want.packetLength) << c.form.packetLength;
  }
}

// Zero is refused here, not replaced like other out-of-range values, and the refusal carries the
// control number of the field at fault. "00" shows that the number read decides, not the exact
// text typed.
TEST(TncSettingsForm, ZeroWindowRetriesOrRetryTimeIsRefusedWithTheReason) {
  struct Case {
    TncSettingsForm form;
    int control;
    const char* text;
  } cases[] = {
      {{"0", "7", "4", "180", "30", "245"}, 103, "Maxframe must be at least 1."},
      {{"3", "0", "4", "180", "30", "245"}, 104, "Retries must be at least 1."},
      {{"3", "7", "0", "180", "30", "245"}, 105, "Retry time must be at least 1 second."},
      {{"3", "7", "00", "180", "30", "245"}, 105, "Retry time must be at least 1 second."},
  };
  for (const auto& c : cases) {
    const TncChoice choice = tncValues(c.form, CommsSettings{});
    // This must be an ASSERT, because the next two lines dereference the refusal.
    ASSERT_TRUE(choice.refusal) << c.text;
    EXPECT_EQ(choice.refusal->control, c.control);
    EXPECT_EQ(choice.refusal->text, c.text);
  }
}

// An arrow moves by 10 only if the result stays within -9999 to 9999; otherwise the value stays
// put instead of being clamped. So 9989 goes up to 9999, but 9990 would reach 10000 and therefore
// stays 9990.
TEST(TemporarySettingsForm, OffsetArrowsStopAtTheirLimits) {
  struct Case {
    int value;
    bool up;
    int want;
  } cases[] = {{0, true, 10},          {9980, true, 9990},    {9989, true, 9999},  {9990, true, 9990},
               {9999, true, 9999},     {0, false, -10},       {-9989, false, -9999}, {-9990, false, -9990},
               {-9999, false, -9999}};
  for (const auto& c : cases) EXPECT_EQ(scrollOffset(c.value, c.up), c.want) << c.value << (c.up ? " up" : " down");
}

// The file number is read as hex, and the blanks that pad the two callsigns to ten columns must
// not end up in the results.
TEST(SetStateLine, DirectoryLinesAreTakenApart) {
  // "%8lX %c T:%-10s F:%-10s %s"
  const auto full = parseDirectoryLine("    1A2B A T:G0ABC      F:W1XYZ-1    Pass report for today");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->fileNumber, 0x1A2Bu);
  EXPECT_EQ(full->to, "G0ABC");
  EXPECT_EQ(full->from, "W1XYZ-1");
  EXPECT_EQ(full->title, "Pass report for today");

  // Every fixed column is full here: eight digits leave no leading blank, and ten-character
  // callsigns leave only the one separating space.
  const auto wide = parseDirectoryLine("FFFFFFFF P T:ALLALLALLA F:KA9ABCDEFG x");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->fileNumber, 0xFFFFFFFFu);
  EXPECT_EQ(wide->to, "ALLALLALLA");
  EXPECT_EQ(wide->from, "KA9ABCDEFG");
  EXPECT_EQ(wide->title, "x");

  // A line that ends right after "F:" is still a directory line, with an empty sender and title.
  const auto bare = parseDirectoryLine("     10F N T:G0ABC      F:");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->from, "");
  EXPECT_EQ(bare->title, "");

  // In order, these fail for being empty, being ordinary log text, having file number 0, lacking
  // the "T:" mark, lacking the "F:" mark, and ending before "F:".
  for (std::string_view bad : {"", "Saving file 1A2B", "       0 A T:G0ABC      F:W1XYZ      t",
                               "    1A2B A X:G0ABC      F:W1XYZ      t", "    1A2B A T:G0ABC      G:W1XYZ      t",
                               "    1A2B A T:G0ABC      "})
    EXPECT_FALSE(parseDirectoryLine(bad)) << bad;
  EXPECT_EQ(setStateTitle(0x1A2B), "File 1A2B");
}

TEST(FileInformationTexts, TheBrowsersAnswerIsReadWithinItsBounds) {
  // Builds one record: the id as two bytes with the low byte first, one length byte, then the text
  // without a terminator. Id 120 with "G0ABC" becomes 78 00 05 followed by five characters. The
  // single length byte limits a text to 255 characters.
  auto entry = [](int id, std::string_view text) {
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8),
                                static_cast<std::uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  std::vector<std::uint8_t> payload;
  // The record with id 100 must be left out, yet its length still has to be stepped over for the
  // later records to be found. Id 122 with length 0 is kept as an empty text.
  for (auto part : {entry(120, "G0ABC"), entry(121, "W1XYZ"), entry(100, "hijack"), entry(122, ""),
                    entry(123, "  0 ASCII Text message")})
    payload.insert(payload.end(), part.begin(), part.end());
  const auto texts = decodeFileInformationTexts(payload);
  const std::vector<std::pair<int, std::string>> want = {
      {120, "G0ABC"}, {121, "W1XYZ"}, {122, ""}, {123, "  0 ASCII Text message"}};
  EXPECT_EQ(texts, want);

  // A length running past the end ends the list there.
  std::vector<std::uint8_t> cut = entry(120, "G0ABC");
  const auto longer = entry(121, "ABCDEFGH");
  // The second record announces eight characters but only five remain, so the whole record is
  // dropped instead of yielding a shortened text. The record before it survives.
  cut.insert(cut.end(), longer.begin(), longer.end() - 3);
  EXPECT_EQ(decodeFileInformationTexts(cut), (std::vector<std::pair<int, std::string>>{{120, "G0ABC"}}));
  // A single byte is shorter than the three-byte record header.
  EXPECT_TRUE(decodeFileInformationTexts({0x78}).empty());
}

// Keeps the topic table and the help pages in step: a topic added or renamed in one place only
// fails here. A topic needs its anchor and title on its own page, and the same anchor plus a link
// to that page in the index.
TEST(HelpTopics, EveryContextHasItsPageAndAnchor) {
  const std::filesystem::path dir = std::filesystem::path(CORVAN_TEST_DATA_DIR).parent_path().parent_path() /
                                    "resources" / "help";
  // A file that cannot be opened reads as an empty string, so a missing page shows up as a failed
  // search for its anchor.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string index = read(dir / std::string(kHelpIndexPage));
  ASSERT_FALSE(index.empty()) << dir;
  for (const HelpTopic& t : engineHelpTopics()) {
    const std::string anchor = "id=\"ctx" + std::to_string(t.context) + "\"";
    const std::string page = read(dir / std::string(t.page));
    EXPECT_NE(page.find(anchor), std::string::npos) << t.page;
    EXPECT_NE(page.find(std::string(t.title)), std::string::npos) << t.page;
    EXPECT_NE(index.find(anchor), std::string::npos) << t.context;
    // The closing quote is left out of the search text so that links carrying a fragment after the
    // page name match as well.
    EXPECT_NE(index.find("href=\"" + std::string(t.page)), std::string::npos) << t.page;
    EXPECT_EQ(helpPage(t.context), t.page);
  }
  // Contexts without a topic fall back to the index page.
  EXPECT_EQ(helpPage(0), kHelpIndexPage);
  EXPECT_EQ(helpPage(999), kHelpIndexPage);
}

// ---- requests of the file dialogs ----

class RecordingRequests final : public FillRequests {
 public:
  // Requests are noted instead of sent, in call order and with repeats kept, so a test can compare
  // the whole sequence.
  std::vector<std::uint32_t> files;
  int directories = 0;
  void requestFile(Engine&, std::uint32_t n) override { files.push_back(n); }
  void requestDirectory(Engine&) override { ++directories; }
};

// Each test gets a new engine with its request table in place, which the status calls work on. The
// recorder and the form memory belong to the fixture, so they gather results over all calls of one
// test and start empty in the next.
class FileFormsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    makeEngine(test::baseIni());
    ASSERT_TRUE(obtainRequestTable(*engine));
  }
  // The mask strips the other bits of the status byte so that only the code is compared. 0xFF
  // stands for a file that has no record.
  std::uint8_t status(std::uint32_t n) {
    const auto r = lookupRequest(*engine, n);
    return r ? static_cast<std::uint8_t>(r->status & st::kCodeMask) : 0xFF;
  }
  RecordingRequests requests;
  FillFileMemory memory;
};

// The status change and the request are separate steps: a file already wanted or already
// downloaded keeps its status, but its request goes out all the same.
TEST_F(FileFormsTest, FillFileRaisesUnwantedFilesAndAlwaysRequests) {
  SetRequestStatus(*engine, 0x101, st::kGrab);
  SetRequestStatus(*engine, 0x102, st::kPriority);
  SetRequestStatus(*engine, 0x103, st::kDownloaded);
  SetRequestStatus(*engine, 0x104, st::kAuto1);

  // The form's members are the directory choice, the file number as hex text, and the directory
  // lock. The lock follows each call, so the next one, passing false, releases it again.
  applyFillFile(*engine, memory, {false, "101", true}, requests);
  EXPECT_EQ(status(0x101), st::kAuto3);
  EXPECT_TRUE(sink.logged("File 101 set for AUTO", kBlack));
  EXPECT_TRUE(engine->requestState.fill.directoryLock);

  sink.clear();
  applyFillFile(*engine, memory, {false, "102", false}, requests);
  EXPECT_EQ(status(0x102), st::kPriority);  // wanted already: left as it is
  EXPECT_TRUE(sink.logs().empty());
  EXPECT_FALSE(engine->requestState.fill.directoryLock);

  applyFillFile(*engine, memory, {false, "103", false}, requests);
  EXPECT_EQ(status(0x103), st::kDownloaded);
  EXPECT_TRUE(sink.logged("Error. File 103 already downloaded.", kDarkRed));

  applyFillFile(*engine, memory, {false, "1F0", false}, requests);  // no record yet
  EXPECT_EQ(status(0x1F0), st::kAuto3);
  EXPECT_TRUE(sink.logged("File 1F0 set for AUTO"));

  // 0x103 is in the list although it was reported as already downloaded.
  EXPECT_EQ(requests.files, (std::vector<std::uint32_t>{0x101, 0x102, 0x103, 0x1F0}));
  EXPECT_EQ(memory.lastFile, 0x1F0u);

  // Number zero and an empty field send nothing, neither a file request nor a directory request.
  applyFillFile(*engine, memory, {false, "0", false}, requests);
  applyFillFile(*engine, memory, {false, "", false}, requests);
  EXPECT_EQ(requests.files.size(), 4u);
  EXPECT_EQ(requests.directories, 0);

  // With the directory chosen, the file number in the form is ignored.
  applyFillFile(*engine, memory, {true, "101", false}, requests);
  EXPECT_EQ(requests.directories, 1);
  EXPECT_EQ(requests.files.size(), 4u);
  EXPECT_TRUE(memory.fillDirectory);

  // 0x103 is missing because it is downloaded, while 0x104 counts through its preset status alone,
  // without any request.
  EXPECT_EQ(wantedFiles(*engine), (std::vector<std::uint32_t>{0x101, 0x102, 0x104, 0x1F0}));
}

// A button does not always overwrite: Priority leaves kMine alone, and Auto leaves kAuto2 at its
// level. Auto does replace kPriority, Grab replaces kAuto1, and button 0 changes nothing.
TEST_F(FileFormsTest, FileInformationStatusChangesFollowTheChosenButton) {
  struct Case {
    std::uint8_t before;
    int button;
    std::uint8_t after;
  } cases[] = {{st::kGrab, kInfoPriority, st::kPriority}, {st::kMine, kInfoPriority, st::kMine},
               {st::kAuto2, kInfoAuto, st::kAuto2},       {st::kPriority, kInfoAuto, st::kAuto},
               {st::kAuto1, kInfoGrab, st::kGrab},        {st::kGrab, kInfoGrab, st::kGrab},
               {st::kAuto, 0, st::kAuto}};
  for (const auto& c : cases) {
    // The status moves the number in steps of 16 and the button fills the low four bits, which
    // keeps rows with different starting statuses on separate records.
    const std::uint32_t n = 0x300 + c.before * 16 + static_cast<std::uint32_t>(c.button % 16);
    SetRequestStatus(*engine, n, c.before);
    const auto slot = openSlot(*engine, n);
    ASSERT_TRUE(slot) << std::hex << n;
    const auto view = fileInformationView(*engine, *slot);
    ASSERT_TRUE(view);
    EXPECT_EQ(applyFileInformation(*engine, *slot, n, c.button, false, requests), FileInformationOutcome::Applied);
    EXPECT_EQ(status(n), c.after) << int(c.before) << " " << c.button;
    // Releases the slot so that the rows do not use up the limited number of slots.
    saveSlot(*engine, *slot);
  }
  // Every row passed false as the request flag, so changing a status alone must send nothing.
  EXPECT_TRUE(requests.files.empty());
}

// Several statuses share one button: kAuto and kAuto3 both show Auto, and kMine shows Priority. A
// file whose status was not set by the row shows Grab.
TEST_F(FileFormsTest, FileInformationPresetsTheStatusButton) {
  struct Case {
    std::optional<std::uint8_t> status;
    int button;
  } cases[] = {{std::nullopt, kInfoGrab}, {st::kNever, kInfoNever}, {st::kGrab, kInfoGrab},
               {st::kAuto3, kInfoAuto},   {st::kAuto, kInfoAuto},   {st::kPriority, kInfoPriority},
               {st::kMine, kInfoPriority}};
  std::uint32_t n = 0x500;
  for (const auto& c : cases) {
    ++n;
    const auto slot = openSlot(*engine, n);  // "Grab All" lets an unknown file in
    ASSERT_TRUE(slot);
    // The status is written only after the slot is open, so that opening deals with an unknown
    // file in every row.
    if (c.status) {
      // The browser's writer, which also sets NEVER on a file being received.
      withRequestTable(*engine, [&](std::span<std::uint8_t> t) { shared::SetFileStatus(t, n, *c.status, 1); });
    }
    EXPECT_EQ(fileInformationView(*engine, *slot)->statusButton, c.button) << std::hex << n;
    saveSlot(*engine, *slot);
  }
  // Slot 0 holds no file by now, since each row saved its slot; 10 and -1 are outside the slot
  // range.
  EXPECT_FALSE(fileInformationView(*engine, 0));
  EXPECT_FALSE(fileInformationView(*engine, 10));
  EXPECT_FALSE(fileInformationView(*engine, -1));
}

// The file number passed along with the slot is the guard: it must match what the slot holds now,
// or a window that outlived its slot would change a different file.
TEST_F(FileFormsTest, FileInformationOnAClosedSlotDoesNothing) {
  const auto slot = openSlot(*engine, 0x77);
  ASSERT_TRUE(slot);
  saveSlot(*engine, *slot);
  EXPECT_EQ(applyFileInformation(*engine, *slot, 0x77, kInfoPriority, true, requests),
            FileInformationOutcome::SlotClosed);
  // The slot now holds another file: still not the one the window shows.
  const auto other = openSlot(*engine, 0x78);
  // The second check only means something if the freed slot is taken again at once, hence the
  // ASSERT.
  ASSERT_EQ(other, slot);
  EXPECT_EQ(applyFileInformation(*engine, *slot, 0x77, kInfoPriority, true, requests),
            FileInformationOutcome::SlotClosed);
  EXPECT_TRUE(requests.files.empty());
  EXPECT_EQ(status(0x77), 0xFF);
}

// Choosing Never ends the reception completely: both files on disk go, the slot's file number
// returns to 0 and its pane is blanked. The request flag is true here, so a request still goes
// out.
TEST_F(FileFormsTest, FileInformationNeverDropsTheDownload) {
  const auto slot = openSlot(*engine, 0xABC);
  ASSERT_TRUE(slot);
  // Proves that opening the slot created the file; otherwise the later check that it is gone would
  // pass without any deletion.
  ASSERT_TRUE(std::filesystem::exists(dir.sat() / "ABC.ACT"));
  test::ScratchDir::write(dir.sat() / "ABC.HOL", "old list");
  // Drops what opening the slot reported, so the messages checked below come from the form alone.
  sink.clear();
  EXPECT_EQ(applyFileInformation(*engine, *slot, 0xABC, kInfoNever, true, requests),
            FileInformationOutcome::Applied);
  EXPECT_EQ(requests.files, std::vector<std::uint32_t>{0xABC});
  EXPECT_EQ(status(0xABC), st::kNever);
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "ABC.ACT"));
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "ABC.HOL"));
  EXPECT_EQ(engine->broadcast.files.downloads[static_cast<std::size_t>(*slot)].fileNumber, 0u);
  EXPECT_FALSE(findSlot(*engine, 0xABC));
  EXPECT_TRUE(sink.logged("File ABC deleted"));
  bool paneCleared = false;
  for (const auto& e : sink.entries)
    if (e.kind == test::SinkEntry::Slot && e.index == *slot && e.text.empty()) paneCleared = true;
  EXPECT_TRUE(paneCleared);
}

// Unlike File Information, button 0 is not neutral here: applying it sets kNone. kAuto1 and kError
// preset no button, and kMine, though shown as Priority, can be replaced by Never.
TEST_F(FileFormsTest, SetStatePresetAndChoice) {
  struct Case {
    std::optional<std::uint8_t> before;
    int preset;
    int choice;
    std::uint8_t after;
  } cases[] = {{std::nullopt, kStateGrab, kStatePriority, st::kPriority},
               {st::kNever, kStateNever, kStateAuto, st::kAuto},
               {st::kAuto, kStateAuto, kStateGrab, st::kGrab},
               {st::kMine, kStatePriority, kStateNever, st::kNever},
               {st::kAuto1, 0, 0, st::kNone},
               {st::kError, 0, kStatePriority, st::kPriority}};
  std::uint32_t n = 0x900;
  for (const auto& c : cases) {
    ++n;
    if (c.before) SetRequestStatus(*engine, n, *c.before);
    // The preset must be read before the choice is applied, because applying it changes the status
    // the preset comes from.
    EXPECT_EQ(setStatePreset(*engine, n), c.preset) << std::hex << n;
    applySetState(*engine, n, c.choice);
    EXPECT_EQ(status(n), c.after) << std::hex << n;
  }
}

}  // namespace
}  // namespace corvan::engine::dialogs
