// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's stages end to end on a station folder: start-up, the message
// file, both stages of Send, the programs it waits for, and closing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <corvan/shared/pfh.h>

#include "composer_fixture.h"

namespace corvan::composer {
namespace {

using testing::RecordingHost;
using testing::Station;
namespace fs = std::filesystem;

// Takes a Composer through its life on a temporary station: start, openDialog, EditMessage, the
// editor's end, SendMsg, the compressor's end, and closing. The host only pretends to run programs
// in nearly every test, so the tests report an end themselves by passing hInstApp to programEnded.
// ReturnProcess tells what is awaited: 1 the editor, 2 the compressor, 0 nothing. When nothing
// needs packing, SendMsg writes the upload at once; otherwise it stops after starting the
// compressor, and programEnded runs the second stage. The fixed clock makes header times, the date
// line and the day number predictable.
constexpr std::time_t kNow = 788193015;  // 23 Dec 1994 14:30:15 UTC, day 356

struct Rig {
  // The start line holds one letter-tagged field per text line: S~ the satellite, D~ the
  // addressee, T~ the title and F~ the original file to quote. The clock is replaced before start,
  // so nothing from there on sees the real time.
  explicit Rig(const std::string& ini = "", const std::string& line = "S~AO-16")
      : st(ini), quill(st.ini(), host) {
    quill.setClock([] { return kNow; });
    quill.start(line);
    start = quill.openDialog();
  }
  // Gives an empty vector when the upload cannot be read.
  std::vector<std::uint8_t> upload() const {
    return shared::readWholeFile(quill.uploadFileName()).value_or(std::vector<std::uint8_t>{});
  }
  // Members are built in this order and destroyed in reverse: the composer is made from the
  // station's profile and the host, so both must come before it.
  Station st;
  RecordingHost host;
  Composer quill;
  DialogStart start;
};

TEST(ComposerStart, MessageNumberAndDialog) {
  struct Case {
    const char* last;
    int number;
  };
  // The number is the stored one plus one. No entry counts as 0 and gives 1, 6 gives 7, while 99
  // and -5 fall outside the range and give 0.
  const Case cases[] = {{"", 1}, {"Last Number=6\n", 7}, {"Last Number=99\n", 0}, {"Last Number=-5\n", 0}};
  for (const Case& c : cases) {
    Rig r(std::string("[Quill]\n") + c.last);
    EXPECT_EQ(r.quill.MsgNumber(), c.number) << c.last;
    // The new number is stored at start-up already, so a message that is never sent still uses one
    // up.
    EXPECT_EQ(r.st.ini().getString("Quill", "Last Number", "", 10), std::to_string(c.number));
  }
  Rig r("[Quill]\nLast Number=6\n");
  // The file name takes the number with two digits, so 7 becomes 07.
  EXPECT_EQ(r.quill.FileName(), r.st.corvan / "N0CALL07.MSG");
  EXPECT_EQ(r.start.satellites, (std::vector<std::string>{"AO-16", "UO-22"}));
  EXPECT_EQ(r.start.selected, 0);
  EXPECT_EQ(r.start.expiry, "4");
  EXPECT_FALSE(r.start.copyEnabled);

  // AO-1 is the beginning of a listed name and still selects nothing. The F~ line is enough to
  // offer the copy box, and Copy Original ticks it.
  Rig reply("[Quill]\nCopy Original=1\n", "D~N1CALL\nS~AO-1\nT~x\nF~/nowhere");
  EXPECT_EQ(reply.start.selected, -1) << "only an exact name is preselected";
  EXPECT_TRUE(reply.start.copyEnabled && reply.start.copyChecked);
  EXPECT_EQ(reply.start.to, "N1CALL");
  EXPECT_EQ(reply.start.title, "Re: x");
}

TEST(ComposerStart, SatelliteLookup) {
  // The third section is there, but the station file still says Satellites=2.
  Station st("[Satellite 3]\nName=KO-23\n");
  platform::Profile ini = st.ini();
  // The result is the number of the section, counted from 1, or -1. The wanted name may be longer
  // than the stored one but not shorter, which is looser than the dialog's preselection.
  EXPECT_EQ(GetSatellite(ini, "AO-16"), 1);
  EXPECT_EQ(GetSatellite(ini, "UO-22 extra"), 2);  // the stored name is a prefix
  EXPECT_EQ(GetSatellite(ini, "AO"), -1);
  EXPECT_EQ(GetSatellite(ini, "KO-23"), -1);  // beyond "Satellites"
}

TEST(ComposerEdit, MessageFileAndEditorRoundTrip) {
  Rig r("[Quill]\nSignature=SIG.TXT\nGreeting=Hi\nLast Number=6\n", "D~N1CALL\nS~AO-16\nT~Meeting");
  // Signature and user list are written after start-up, so this also shows that they are read only
  // when the message file is made.
  r.st.write(r.st.corvan / "SIG.TXT", "73\n");
  r.st.write(r.st.corvan / "USERLIST.TXT", "N1CALL Sam\n");
  r.quill.EditMessage("N1CALL", false);
  // The name in the greeting comes from the user list line for the addressee; the header times
  // come from the fixed clock.
  EXPECT_EQ(Station::read(r.quill.FileName()),
            "To  : N1CALL\nFrom: N0CALL\nTime: 143015UTC\nDate: 23 Dec 1994\n-----------------\n"
            "Hi Sam,\n\n73\n");
  // The day of the year later becomes the extension of the saved source text.
  EXPECT_EQ(r.quill.Day(), 356);
  EXPECT_EQ(r.host.editorStarts, (std::vector<std::string>{"NOTEPAD " + r.quill.FileName().string()}));
  EXPECT_EQ(r.quill.ReturnProcess(), 1);
  // A single false: the form is locked when the editor starts and stays so until its end is
  // reported.
  EXPECT_EQ(r.host.buttons, (std::vector<bool>{false}));

  // Another program's end is not the editor's.
  r.quill.programEnded(1);
  EXPECT_EQ(r.quill.ReturnProcess(), 1);
  r.quill.programEnded(r.quill.hInstApp());
  EXPECT_EQ(r.quill.ReturnProcess(), 0);
  EXPECT_EQ(r.host.buttons.back(), true);
  EXPECT_EQ(r.host.restored, 1);
  EXPECT_EQ(r.host.compressChecked, false);

  // A second Edit reopens the file as the user left it.
  r.st.write(r.quill.FileName(), "edited by hand");
  // Both arguments differ from the first call on purpose. They have no effect, because the
  // existing file is opened and not built again.
  r.quill.EditMessage("SOMEONE ELSE", true);
  EXPECT_EQ(Station::read(r.quill.FileName()), "edited by hand");
  EXPECT_EQ(r.host.editorStarts.size(), 2u);
}

TEST(ComposerEdit, QuotedReplyAndMissingOriginal) {
  // Built before the Rig, so that the Rig's own station is the last to set CORVAN_HOME.
  Station probe;  // only for a folder to hold the original
  const fs::path original = probe.corvan / "1A2.TXT";
  probe.write(original, "line one\nline two\n");
  Rig r("", "D~N1CALL\nS~AO-16\nT~x\nF~" + original.string());
  // The user list has no entry for N1CALL here, so the composer asks the host for the name.
  r.host.names = {std::string("Sam")};
  r.quill.EditMessage("N1CALL", true);
  const std::string text = Station::read(r.quill.FileName());
  EXPECT_NE(text.find("Hello Sam,\n>line one\n>line two\n"), std::string::npos) << text;
  // The answer is added to the user list, so the next message to this callsign need not ask.
  EXPECT_EQ(Station::read(r.st.corvan / "USERLIST.TXT"), "N1CALL Sam\n");

  Rig gone("", "S~AO-16\nF~/no/such/file");
  // A missing original is reported but does not stop the edit: the message file is made all the
  // same.
  gone.quill.EditMessage("", true);
  EXPECT_EQ(gone.host.texts(), (std::vector<std::string>{"Unable to copy the original file"}));
  EXPECT_EQ(gone.host.boxes[0].caption, "--ERROR--");
  EXPECT_TRUE(fs::exists(gone.quill.FileName()));
}

TEST(ComposerEdit, ThresholdProposesCompression) {
  // The limit itself does not count as over it: 100 bytes leave compression off, 101 turn it on.
  for (int extra : {0, 1}) {
    Rig r("[Quill]\nCompression Threshold=100\n");
    r.quill.EditMessage("", false);
    // Written between start and end of the editor, because the size is measured when the editor
    // ends.
    r.st.write(r.quill.FileName(), std::string(100 + extra, 'a'));
    r.quill.programEnded(r.quill.hInstApp());
    EXPECT_EQ(r.quill.CompressASCII(), extra == 1);
    EXPECT_EQ(r.host.compressChecked, extra == 1);
  }
}

TEST(ComposerEdit, EditorThatCannotStart) {
  Rig r;
  // A code below 32 makes the host report a failed start with no process id.
  r.host.editorCode = 2;
  r.quill.EditMessage("", false);
  // Nothing may be awaited after a failed start, since no end would ever be reported to unlock the
  // form.
  EXPECT_EQ(r.quill.ReturnProcess(), 0);
  EXPECT_EQ(r.host.buttons.back(), true) << "the form stays usable";
  ASSERT_EQ(r.host.boxes.size(), 1u);
}

TEST(ComposerSend, RefusalsKeepTheDialogUsable) {
  struct Case {
    std::optional<std::string> satellite;
    bool editThenDelete;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, false, "No Satellite selected"},
      {std::string("XO-99"), false, "Error. Possibly the satellite data has been changed"},
      {std::string("AO-16"), true, "Unable to find the message file"},
  };
  for (const Case& c : cases) {
    Rig r;
    // Editing first makes the composer expect a message file; deleting it afterwards brings out
    // the third refusal.
    if (c.editThenDelete) {
      r.quill.EditMessage("", false);
      r.quill.programEnded(r.quill.hInstApp());
      fs::remove(r.quill.FileName());
      // The edit has recorded its own lock and unlock, which would hide whether SendMsg touches
      // the buttons.
      r.host.buttons.clear();
    }
    SendForm f = testing::formFor();
    f.satellite = c.satellite;
    r.quill.SendMsg(f);
    EXPECT_EQ(r.host.texts(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(r.host.boxes[0].caption, "--ERROR--");
    EXPECT_EQ(r.host.boxes[0].style, 0x30u);
    // An empty list means the refusal comes before the form is locked, so there is nothing to
    // unlock.
    EXPECT_TRUE(r.host.buttons.empty()) << c.text;
    EXPECT_TRUE(r.host.notified.empty());
  }
}

TEST(ComposerSend, EditedMessageWithoutArchive) {
  Rig r("[Quill]\nLast Number=6\nMessage Expiry Days=99\nSource Save Directory=saved\n");
  fs::create_directories(r.st.corvan / "saved");
  r.quill.EditMessage("N1CALL", false);
  r.quill.programEnded(r.quill.hInstApp());
  // Read before sending, because a successful send moves the message file away.
  const std::string text = Station::read(r.quill.FileName());
  SendForm f = testing::formFor();
  f.fileType = 0;
  f.expiryText = "99";
  // The title is cut to 49 characters in the header, so 60 must come out as 49.
  f.title = std::string(60, 'T');
  r.quill.SendMsg(f);
  EXPECT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
  EXPECT_EQ(r.quill.uploadFileName(), r.st.sat / "N0CALL07.OUT");
  auto file = r.upload();
  auto fields = shared::readPfhFields(file);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->source, "N0CALL");
  EXPECT_EQ(fields->destination, "N1CALL");
  EXPECT_EQ(fields->title, std::string(49, 'T'));
  EXPECT_EQ(fields->keywords, "test");
  // The header names the message file, not the .OUT file that carries it.
  EXPECT_EQ(fields->userFileName, "N0CALL07.MSG");
  EXPECT_EQ(fields->compressionType, 0u);
  EXPECT_EQ(fields->createTime, std::uint32_t(kNow));
  // 99 days of 86400 seconds are 8553600.
  EXPECT_EQ(*fields->expireTime - *fields->createTime, 8553600u);
  // Everything from bodyOffset to the end of the file is the body, here the unpacked text byte for
  // byte.
  EXPECT_EQ(std::string(file.begin() + *fields->bodyOffset, file.end()), text);
  auto check = shared::checkPfhFile(file);
  EXPECT_TRUE(check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk);

  EXPECT_FALSE(fs::exists(r.quill.FileName()));
  // The saved copy keeps the base name and takes the day number, 356, as its extension.
  EXPECT_EQ(Station::read(r.st.corvan / "saved" / "N0CALL07.356"), text);
  EXPECT_EQ(r.host.notified, (std::vector<std::string>{"TAVO [AO-16]"}));
  EXPECT_EQ(r.host.closes, 1);
  EXPECT_FALSE(r.quill.Edited());
  EXPECT_TRUE(r.quill.confirmClose()) << "nothing to lose after sending";
}

TEST(ComposerSend, SentTextSurvivesAMissingSaveFolder) {
  Rig r("[Quill]\nSource Save Directory=no-such-folder\n");
  r.quill.EditMessage("", false);
  r.quill.programEnded(r.quill.hInstApp());
  r.quill.SendMsg(testing::formFor());
  ASSERT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
  EXPECT_TRUE(fs::exists(r.quill.uploadFileName()));
  // closed would normally delete the message file. As the text could not be saved elsewhere, the
  // file has to survive this call.
  r.quill.closed();
  EXPECT_TRUE(fs::exists(r.quill.FileName())) << "the only copy of the text on disk";
}

TEST(ComposerSend, SingleAttachmentIsTheBody) {
  Rig r;
  const fs::path pic = r.st.root / "Pic.GIF";
  r.st.write(pic, "GIF89a....");
  Attachments& a = r.quill.attachments();
  a.add(pic.string());
  a.add("/x/other");
  a.removeEndingWith("other");
  // The match ignores case: "pic.gif" removes Pic.GIF.
  a.removeEndingWith("pic.gif");
  a.add("/x/placeholder");  // first slot
  a.add(pic.string());      // second slot
  // Removing the first entry leaves its slot empty and does not move the second up, so the send
  // has to find its only file in slot 1.
  a.removeEndingWith("placeholder");
  ASSERT_TRUE(a.slot(0).empty());
  // The type is proposed from the attached file, and a GIF is not proposed for compression.
  AttachProposal p = r.quill.attachDone();
  EXPECT_EQ(p.fileType, kTypeGif);
  EXPECT_EQ(r.host.compressChecked, false);
  SendForm f = testing::formFor();
  f.fileType = p.fileType;
  r.quill.SendMsg(f);
  ASSERT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
  auto fields = shared::readPfhFields(r.upload());
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->userFileName, "Pic.GIF");
  EXPECT_EQ(fields->fileType, 14u);
  EXPECT_TRUE(fs::exists(pic)) << "attached files are never touched";
  // One file without edited text goes out as it is, with no archive around it.
  EXPECT_TRUE(r.host.compressorArgs.empty());
}

TEST(ComposerSend, ArchiveCommands) {
  struct Case {
    const char* ini;
    bool edited;
    int files;
    bool compress;
    std::string program;
    std::vector<std::string> args;  // with M = message file, Z = archive, 1/2 = slots
    const char* archiveExt;
  };
  // The message file comes first in the command, then the attachments with the later slot first.
  // Two files are packed even with compress off. Compression Type 3 switches to LHA, whose add
  // command is "a" and not "-a".
  const Case cases[] = {
      {"", true, 0, true, "PKZIP", {"-a", "Z", "M"}, "ZIP"},
      {"", true, 1, false, "PKZIP", {"-a", "Z", "M", "1"}, "ZIP"},  // edited text plus a file: always packed
      {"", false, 2, false, "PKZIP", {"-a", "Z", "2", "1"}, "ZIP"},
      {"[Quill]\nCompression Type=3\n", true, 2, false, "LHA", {"a", "Z", "M", "2", "1"}, "LZH"},
  };
  for (const Case& c : cases) {
    Rig r(c.ini);
    if (c.edited) {
      r.quill.EditMessage("", false);
      r.quill.programEnded(r.quill.hInstApp());
    }
    // Neither file is created: the first stage only puts the names into the command, and the
    // pretended compressor does not read them.
    const fs::path one = r.st.root / "one.txt", two = r.st.root / "two.txt";
    if (c.files >= 1) r.quill.attachments().add(one.string());
    if (c.files >= 2) r.quill.attachments().add(two.string());
    SendForm f = testing::formFor();
    f.compress = c.compress;
    r.host.buttons.clear();
    r.quill.SendMsg(f);
    ASSERT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
    EXPECT_EQ(r.quill.CompName().extension(), std::string(".") + c.archiveExt);
    EXPECT_EQ(r.quill.CompName().parent_path(), r.st.corvan);
    // The letters are replaced only after SendMsg, since the archive name is read from the
    // composer once the send has begun.
    std::vector<std::string> want;
    for (const std::string& a : c.args) {
      if (a == "M") want.push_back(r.quill.FileName().string());
      else if (a == "Z") want.push_back(r.quill.CompName().string());
      else if (a == "1") want.push_back(one.string());
      else if (a == "2") want.push_back(two.string());
      else want.push_back(a);
    }
    EXPECT_EQ(r.host.compressorArgs, want) << c.program;
    EXPECT_EQ(r.host.compressorProgram.filename(), c.program) << "the wrapper beside the programs";
    EXPECT_EQ(r.quill.ReturnProcess(), 2);
    EXPECT_EQ(r.host.buttons, (std::vector<bool>{false}));
    // The compressor made nothing: the second stage says so.
    r.quill.programEnded(r.quill.hInstApp());
    // This error can only come from the second stage, which looks for the archive after the
    // compressor's end.
    EXPECT_EQ(r.host.texts(), (std::vector<std::string>{"Unable to open input file"}));
    EXPECT_TRUE(r.host.notified.empty());
  }
}

TEST(ComposerSend, ExeDebugShowsTheCommandTwice) {
  Rig r("[Quill]\nEXE Debug=1\n");
  r.quill.attachments().add("/a/b.txt");
  r.quill.attachments().add("/a/c.txt");
  r.quill.SendMsg(testing::formFor());
  // Both boxes get the default answer 1, so the send goes on past them. The first shows the
  // command before the file names are added, the second the whole of it.
  ASSERT_EQ(r.host.boxes.size(), 2u);
  EXPECT_EQ(r.host.boxes[0].caption, "Compression Command");
  EXPECT_EQ(r.host.boxes[1].caption, "Compression Command (After OK)");
  EXPECT_EQ(r.host.boxes[1].text, r.host.boxes[0].text + " /a/c.txt /a/b.txt");
  EXPECT_NE(r.host.boxes[0].text.find("PKZIP.PIF -a " + r.quill.CompName().string()), std::string::npos);
}

TEST(ComposerSend, MissingCompressor) {
  // The Programs entry replaces the default compressor, here with a path that does not exist.
  Rig r("[Programs]\nPKZIP=/no/such/program\n");
  r.quill.attachments().add("/a/b.txt");
  r.quill.attachments().add("/a/c.txt");
  r.quill.SendMsg(testing::formFor());
  EXPECT_EQ(r.host.texts(), (std::vector<std::string>{"Unable to find the compression program"}));
  // Refused before the form is locked and with nothing awaited, so the user can try again.
  EXPECT_TRUE(r.host.buttons.empty());
  EXPECT_EQ(r.quill.ReturnProcess(), 0);
}

TEST(ComposerSend, FailedSecondStageTouchesNothing) {
  Rig r;
  r.quill.EditMessage("", false);
  r.quill.programEnded(r.quill.hInstApp());
  // The folder goes only after the edit, so the satellite is still found and the failure comes
  // when the upload is opened.
  fs::remove_all(r.st.sat);
  r.host.buttons.clear();
  r.quill.SendMsg(testing::formFor());
  EXPECT_EQ(r.host.texts(), (std::vector<std::string>{"Unable to open output file"}));
  EXPECT_TRUE(fs::exists(r.quill.FileName()));
  EXPECT_TRUE(r.host.notified.empty());
  EXPECT_EQ(r.host.closes, 0);
  // The form is locked before the upload is written and is not unlocked by this failure, unlike
  // the refusals, which leave the buttons alone.
  EXPECT_EQ(r.host.buttons, (std::vector<bool>{false}));
}

TEST(ComposerSend, RealArchiveRoundTrip) {
  struct Case {
    const char* ini;
    const char* tool;       // needed on PATH
    const char* ext;
    const char* lister;     // prints the archive's names
    std::uint32_t compression;
  };
  const Case cases[] = {
      {"[Quill]\nRemove Source=1\n", "unzip", "ZIP", "unzip -Z1", 2},
      {"[Quill]\nRemove Source=1\nCompression Type=3\n", "lha", "LZH", "lha l", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    if (!platform::findProgram(c.tool)) {
      // A missing tool fails the test and does not skip it, and the loop still goes on to the
      // other archive type.
      ADD_FAILURE() << c.tool << " is not installed (scripts/install-deps.sh)";
      continue;
    }
    Rig r(c.ini);
    r.host.realCompressor = true;
    r.quill.EditMessage("N1CALL", false);
    r.quill.programEnded(r.quill.hInstApp());
    // Spaces and a dash in the name show that it reaches the compressor as one argument: split at
    // the spaces, "-x.txt" would look like an option.
    const fs::path att = r.st.root / "my notes -x.txt";
    r.st.write(att, "attached text\n");
    r.quill.attachments().add(att.string());
    r.quill.SendMsg(testing::formFor());
    ASSERT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
    ASSERT_EQ(r.quill.ReturnProcess(), 2);
    // Wait for the compressor as the window's timer would.
    bool ended = false;
    // 1500 rounds of 20 ms allow the compressor about 30 seconds.
    for (int i = 0; i < 1500 && !ended; ++i) {
      platform::pollEndedPrograms([&](int pid, int) {
        // Compared before programEnded runs, so the result does not depend on what that call does
        // to hInstApp.
        if (pid == r.quill.hInstApp()) ended = true;
        r.quill.programEnded(pid);
      });
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ended);
    // Checked again because the second stage has run inside the loop, and its errors appear only
    // now.
    ASSERT_TRUE(r.host.boxes.empty()) << r.host.texts()[0];
    auto file = r.upload();
    auto fields = shared::readPfhFields(file);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->compressionType, c.compression);
    EXPECT_EQ(fields->userFileName, std::string("N0CALL01.") + c.ext);
    EXPECT_TRUE(shared::checkPfhFile(file).bodyChecksumOk);
    // The body is the archive: list it.
    const fs::path archive = r.st.root / (std::string("body.") + c.ext);
    // The temporary stream closes with this statement, so the archive is complete on disk before
    // the lister opens it.
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data() + *fields->bodyOffset),
               static_cast<std::streamsize>(file.size() - *fields->bodyOffset));
    const fs::path listing = r.st.root / "listing.txt";
    // std::system returns only a status, so the listing goes to a file. The quotes keep each path
    // one shell word.
    ASSERT_EQ(std::system((std::string(c.lister) + " '" + archive.string() + "' > '" + listing.string() + "'").c_str()),
              0);
    const std::string names = Station::read(listing);
    // Plain names, no folders.
    EXPECT_NE(names.find("N0CALL01.MSG\n"), std::string::npos) << names;
    // The newline after the name also checks that nothing follows it on its line.
    EXPECT_NE(names.find("my notes -x.txt\n"), std::string::npos) << names;
    EXPECT_EQ(names.find(r.st.corvan.filename().string()), std::string::npos) << names;
    EXPECT_EQ(names.find(r.st.root.filename().string() + "/"), std::string::npos) << names;
    // Tidy: the archive and (Remove Source) the message file are gone, the attachment stays.
    EXPECT_FALSE(fs::exists(r.quill.CompName()));
    EXPECT_FALSE(fs::exists(r.quill.FileName()));
    EXPECT_TRUE(fs::exists(att));
    EXPECT_EQ(r.host.notified, (std::vector<std::string>{"TAVO [AO-16]"}));
  }
}

TEST(ComposerSend, UploadGoesIntoASatelliteFolderOfAnyLength) {
  Station st;
  // Each round of the loop adds 201 characters, so the path ends between 3800 and 4000. That
  // leaves room for the file name below Linux's 4096-byte path limit, and each part stays under
  // the 255 allowed for one name.
  fs::path deep = st.sat;
  while (deep.string().size() < 3800) deep /= std::string(200, 'q');
  fs::create_directories(deep);
  // The station file is changed before the Composer is made, which is why this test does not use
  // Rig.
  ASSERT_TRUE(st.ini().writeString("Satellite 1", "Satellite Directory", deep.string()));
  RecordingHost host;
  Composer q(st.ini(), host);
  q.start("S~AO-16");
  q.openDialog();
  q.EditMessage("", false);
  q.programEnded(q.hInstApp());
  q.SendMsg(testing::formFor());
  ASSERT_TRUE(host.boxes.empty()) << host.texts()[0];
  EXPECT_EQ(q.uploadFileName().parent_path(), deep);
  EXPECT_TRUE(fs::exists(q.uploadFileName()));
}

TEST(ComposerSend, CallsignCannotLeaveTheFolders) {
  Station st;
  platform::Profile ini = st.ini();
  // The composer below gets a new profile, so the change has to reach the file and not just this
  // object.
  ASSERT_TRUE(ini.writeString("Station", "Callsign", "../../"));
  RecordingHost host;
  Composer q(st.ini(), host);
  q.start("S~AO-16");
  q.openDialog();
  // If the slashes and dots went into the file name unchanged, its parent would be another folder.
  // The upload name is checked in the same way below.
  EXPECT_EQ(q.FileName().parent_path(), st.corvan);
  q.EditMessage("", false);
  q.programEnded(q.hInstApp());
  q.SendMsg(testing::formFor());
  ASSERT_TRUE(host.boxes.empty()) << host.texts()[0];
  EXPECT_EQ(q.uploadFileName().parent_path(), st.sat);
  EXPECT_TRUE(fs::exists(q.uploadFileName()));
  auto fields = shared::readPfhFields(shared::readWholeFile(q.uploadFileName()).value());
  EXPECT_EQ(fields->source, "../../") << "the header keeps the callsign as it stands";
}

TEST(ComposerClose, AsksBeforeLosingAnEditedMessage) {
  Rig r;
  // Nothing has been edited yet, so closing goes ahead without a question.
  EXPECT_TRUE(r.quill.confirmClose());
  EXPECT_TRUE(r.host.boxes.empty());
  r.quill.EditMessage("", false);
  r.quill.programEnded(r.quill.hInstApp());
  // 2 refuses and 1 agrees to losing the message.
  r.host.answers = {2};
  EXPECT_FALSE(r.quill.confirmClose());
  ASSERT_EQ(r.host.boxes.size(), 1u);
  EXPECT_EQ(r.host.boxes[0].caption, "Quill");
  EXPECT_EQ(r.host.boxes[0].text, "Your message will be lost.  Do you want to continue?");
  EXPECT_EQ(r.host.boxes[0].style, 0x21u);
  EXPECT_TRUE(fs::exists(r.quill.FileName()));
  r.host.answers = {1};
  EXPECT_TRUE(r.quill.confirmClose());
  // confirmClose only asks; the message file is deleted here, once the window has really closed.
  r.quill.closed();
  EXPECT_FALSE(fs::exists(r.quill.FileName()));
}

TEST(ComposerExpiry, ArrowsStayInRange) {
  Rig r;
  struct Case {
    const char* shown;
    bool up;
    const char* want;
  };
  // The range is 1 to 99, and both ends hold. Text that is no number counts as 0: an empty field
  // stepped up gives 1, and "abc" stepped down is raised to 1.
  const Case cases[] = {{"4", true, "5"}, {"99", true, "99"}, {"1", false, "1"}, {"10", false, "9"},
                        {"", true, "1"}, {"abc", false, "1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.up ? r.quill.expiryUp(c.shown) : r.quill.expiryDown(c.shown), c.want) << c.shown;
  }
}

}  // namespace
}  // namespace corvan::composer
