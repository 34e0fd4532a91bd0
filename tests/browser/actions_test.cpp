// SPDX-License-Identifier: GPL-3.0-or-later
// The window's message commands and dialogs, driven by command and control
// id. Started programs are a stand-in that writes down its arguments.
#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <corvan/platform/ui.h>
#include <corvan/shared/request_table.h>

#include "../harness/child_processes.h"
#include "../harness/pdf_text.h"
#include "core/commands.h"
#include "core/list_layout.h"
#include "store_fixture.h"
#include "window_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

// These tests run a real MainWindow on an offscreen application, with a satellite store, settings
// files and message folders built afresh on disk. A test opens the window, selects an entry by
// number and sends a command; started programs leave their arguments in the dumps folder, dialogs
// are driven through the dialogShown hook, and message boxes go to a scripted host. Settings and
// store files have to be written before open(), because the window reads them while it is created
// and loaded. File numbers are hexadecimal in file names and in several dialogs but decimal in the
// test code, so 25 appears as 19.
QApplication& app() { return fixture::offscreenApp("cabinet_actions_tests"); }

fs::path argdump() { return fs::path(CORVAN_BIN_DIR) / "cabinet_argdump"; }

class CabinetActions : public ::testing::Test {
 protected:
  // Builds the whole world before a window exists: environment, folders, CORVAN.INI, WIN.INI,
  // store and the files that entries refer to. The application object comes first because widgets
  // need one.
  void SetUp() override {
    app();
    root = fixture::freshFolder("actions");
    for (const char* d : {"run", "sat", "mine", "msg", "img", "bin", "dumps", "sat2"}) fs::create_directories(root / d);
    setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    setenv("CORVAN_HOME", root.c_str(), 1);
    setenv("CABINET_ARGDUMP_DIR", (root / "dumps").c_str(), 1);
    sat = root / "sat";
    writeIni("");
    // The exe association is there on purpose: a test can then show that a program file stays
    // unstarted even though WIN.INI names a handler for it.
    std::ofstream(root / "WIN.INI") << "[Extensions]\ngif=pbrush.exe ^.gif\nexe=pbrush.exe ^.exe\n";

    std::vector<fixture::FixtureEntry> entries;
    // Entry n sits at index n - 1, so entries[24] below is file number 25. Numbers 1 to 21 keep
    // the plain form, addressed to ALL and without a file in the message folders.
    for (std::uint32_t n = 1; n <= 25; ++n) {
      fixture::FixtureEntry e;
      e.fileNumber = n;
      e.destination = "ALL";
      e.title = "Note " + std::to_string(n);
      entries.push_back(e);
    }
    entries[24].destination = "G4KLX";  // 25: a message for us
    entries[24].title = "Keps for you";
    entries[24].keywords = "keps";
    entries[23].fileType = 14;  // 24: a picture
    entries[23].userFileName = "C:\\PICS\\PIC1.GIF";
    entries[22].fileType = 6;  // 23: a program
    entries[22].userFileName = "PROG.EXE";
    entries[21].fileType = 8;  // 22: keps, title KEPS
    entries[21].title = "AMSAT KEPS";
    fixture::writeStoreFile(sat, 0, entries);
    // The message file is named by its number in hexadecimal: 25 is 0x19. Pictures and programs
    // are instead found by the last part of their user file name, as with PIC1.GIF.
    std::ofstream(root / "mine" / "19.MSG") << "for you";
    std::ofstream(root / "img" / "PIC1.GIF") << "GIF89a";
    std::ofstream(root / "bin" / "PROG.EXE") << "MZ";
    saved = fs::current_path();
  }
  // The order matters. The window goes while its folders still exist, then the process returns to
  // the folder it started in, so that it isn't standing inside the tree when that tree is removed.
  void TearDown() override {
    window.reset();
    fs::current_path(saved);
    fs::remove_all(root);
  }
  // Message folders absolute, or relative to the satellite folder.
  void writeIni(const std::string& extra, bool relativeFolders = false) {
    // The relative form climbs out of the satellite folder with a backslash: "mine" becomes
    // ..\mine, which names root/mine when it is taken from root/sat.
    auto folder = [&](const char* name) {
      return relativeFolders ? std::string("..\\") + name : (root / name).string();
    };
    std::ofstream(root / "CORVAN.INI")
        << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=2\n[Satellite 1]\nName=AO-16\nSatellite Directory="
        << sat.string() << "\nMy Message Directory=" << folder("mine") << "\nMessage Directory=" << folder("msg")
        << "\nImage Directory=" << folder("img") << "\nBinary Directory=" << folder("bin") << "\n[Satellite 2]\nName=UO-22\nSatellite Directory="
        << (root / "sat2").string() << "\n[Programs]\nLECTERN=" << argdump().string()
        << "\nQUILL=" << argdump().string() << "\nPBRUSH=" << argdump().string() << "\n"
        << extra;
  }
  // With load set to false the window is shown without a satellite, for the test that picks one
  // through the dialog. Otherwise the view is set to "All files", so that select() can find any
  // loaded entry whatever view the load chose.
  void open(bool load = true) {
    window = std::make_unique<MainWindow>(platform::Profile(root / "CORVAN.INI"), MainWindow::Options{false});
    window->resize(640, 400);
    window->show();
    if (!load) return;
    window->start("AO-16");
    window->chooseView("All files");
  }
  // Selects the entry with that number in the display list.
  void select(std::uint32_t number) {
    // indexOf gives a negative value for an entry that is not in the current view, and the
    // assertion stops before that reaches the cursor. The entry is also made the first one shown,
    // which puts it on the top row.
    const int at = window->shown().indexOf(number);
    ASSERT_GE(at, 0);
    window->cursor().selected = at;
    window->cursor().firstShown = at;
    window->cursor().selectedRow = 1;
  }
  // The arguments of the one program started, waiting for it to write them.
  std::vector<std::string> startedArgs() {
    // Polls up to 500 times with 10 ms between, about 5 seconds, because the started program runs
    // on its own and may write its file at any time.
    for (int i = 0; i < 500; ++i) {
      for (const auto& f : fs::directory_iterator(root / "dumps")) {
        if (f.path().extension() == ".part") continue;
        std::ifstream in(f.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Taking the file away lets the next call wait for the next program instead of finding
        // this one again, and lets nothingStarted() judge by an empty folder.
        fs::remove(f.path());
        std::vector<std::string> args;
        std::size_t start = 0;
        // Each argument ends with a NUL, so the loop cuts at every NUL and goes on one past it.
        // "ab", NUL, "c", NUL gives ab with start 0 and c with start 3; an empty argument survives
        // as an empty string.
        for (std::size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
          args.push_back(all.substr(start, nul - start));
        return args;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no program was started";
    return {};
  }
  bool nothingStarted() {
    // A program that does not start gives no event to wait for, so the test allows 300 ms for one
    // to show itself. A leftover .part file also counts as started.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return fs::is_empty(root / "dumps");
  }
  // Runs a command whose dialog the test handles in `drive`; returns the
  // dialogs seen, by object name.
  std::vector<QString> withDialogs(int command, const std::function<void(QDialog&)>& drive) {
    std::vector<QString> seen;
    window->dialogShown = [&](QDialog& d) {
      seen.push_back(d.objectName());
      drive(d);
    };
    window->runCommand(command);
    // The hook refers to locals of this function and to the caller's handler. It must be cleared
    // before returning, or a later dialog would call into dead variables.
    window->dialogShown = nullptr;
    return seen;
  }
  static QString label(QDialog& d, int id) {
    auto* l = platform::findControl<QLabel>(&d, id);
    // A control that is not there yields a text no dialog shows, so the comparison fails with a
    // readable message and no null pointer is followed.
    return l ? l->text().trimmed() : QStringLiteral("<missing>");
  }
  static void click(QDialog& d, int id) {
    auto* b = platform::findControl<QPushButton>(&d, id);
    // A fatal assertion leaves this helper but not the test that called it. The id is printed to
    // tell which control was absent.
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  static void type(QDialog& d, int id, const QString& text) {
    auto* e = platform::findControl<QLineEdit>(&d, id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(text);
  }
  std::vector<std::uint32_t> shownNumbers() {
    std::vector<std::uint32_t> v;
    for (int i = 0; i < window->shown().count(); ++i) v.push_back(window->shown().at(i)->fileNumber);
    return v;
  }

  fs::path root, sat, saved;
  std::unique_ptr<MainWindow> window;
  // Declared before boxHost, which refers to it: members are built in this order and destroyed in
  // reverse, so the scripted host outlives its registration. Boxes raised during a test are
  // recorded here and can be read back with shown().
  platform::ScriptedMessageBoxHost boxes;
  platform::ScopedMessageBoxHost boxHost{boxes};
};

TEST_F(CabinetActions, ViewStartsTheDisplayProgramOrTheAssociatedOne) {
  open();
  select(25);
  window->runCommand(cmd::kView);
  // The display program receives a single argument made of lines, each a letter, a tilde and a
  // value. The number is decimal here (N~25) while the file in the F~ line carries the hexadecimal
  // name 19.MSG.
  EXPECT_EQ(startedArgs(), std::vector<std::string>{"F~" + (root / "mine" / "19.MSG").string() +
                                                    "\nS~AO-16\nN~25\nD~G4KLX\nA~G0ABC\nT~Keps for you\nK~keps\n"});
  select(24);
  window->runCommand(cmd::kView);
  EXPECT_EQ(startedArgs(), std::vector<std::string>{(root / "img" / "PIC1.GIF").string()});
  // A program file is never started, whatever WIN.INI says; nor is a
  // message without a file.
  select(23);
  window->runCommand(cmd::kView);
  select(20);
  window->runCommand(cmd::kView);
  // One wait covers both commands above, since either of them would have left a file in the dumps
  // folder.
  EXPECT_TRUE(nothingStarted());
}

TEST_F(CabinetActions, ReplyAndNewMessageStartTheComposer) {
  open();
  select(25);
  window->runCommand(cmd::kReply);
  // The reply is addressed to the sender of the selected message, so D~ holds G0ABC and not the
  // message's own destination. The F~ line comes last and has no newline after it.
  EXPECT_EQ(startedArgs(), std::vector<std::string>{"D~G0ABC\nS~AO-16\nT~Keps for you\nF~" +
                                                    (root / "mine" / "19.MSG").string()});
  select(20);
  window->runCommand(cmd::kReply);
  // Entry 20 has no message file, so the F~ line is left out altogether instead of being sent
  // empty.
  EXPECT_EQ(startedArgs(), std::vector<std::string>{"D~G0ABC\nS~AO-16\nT~Note 20"});
  window->runCommand(cmd::kSend);
  // A new message takes nothing from the selected entry; the satellite name is the whole argument.
  EXPECT_EQ(startedArgs(), std::vector<std::string>{"S~AO-16"});
}

TEST_F(CabinetActions, RelativeFoldersReachTheStartedProgramsAsAbsolutePaths) {
  // The started programs change folder; a path from the satellite folder
  // would name nothing there.
  writeIni("", true);
  // The settings were rewritten just before, replacing the absolute folders from SetUp, because
  // the window gets its profile when it is created.
  open();
  auto fileOf = [](const std::string& arg) {
    const auto at = arg.find("F~");
    // The path runs from after "F~" to the end of its line. In a reply F~ is the last line, so
    // find returns npos; the length is then huge and substr stops at the end of the string. An
    // argument without F~, as for a picture, is the path itself.
    const std::string path = at == std::string::npos ? arg : arg.substr(at + 2, arg.find('\n', at) - at - 2);
    EXPECT_TRUE(fs::path(path).is_absolute()) << path;
    // An absolute path may still contain the step up from the satellite folder. Normalizing turns
    // sat/../mine/19.MSG into mine/19.MSG, so it can be compared with the plain path.
    return fs::path(path).lexically_normal();
  };
  select(25);
  window->runCommand(cmd::kReply);
  auto args = startedArgs();
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(fileOf(args[0]), root / "mine" / "19.MSG");
  window->runCommand(cmd::kView);
  args = startedArgs();
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].rfind("F~", 0), 0u);
  EXPECT_EQ(fileOf(args[0]), root / "mine" / "19.MSG");
  select(24);
  window->runCommand(cmd::kView);
  args = startedArgs();
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(fileOf(args[0]), root / "img" / "PIC1.GIF");
}

TEST_F(CabinetActions, PicturesWithoutAnAssociationGoToTheDesktopsOpener) {
  // Replaces the file from SetUp with an empty section, so a gif has no program of its own and the
  // view command falls back to xdg-open.
  std::ofstream(root / "WIN.INI") << "[Extensions]\n";
  const fs::path tools = root / "tools";
  fs::create_directories(tools);
  // Kept as a string of its own because PATH is changed twice below, and the pointer from getenv
  // need not survive that.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  auto useOpener = [&](const std::string& script) {
    // The old opener has to go first. It may be a link to the argdump program, and writing a
    // script through that link would overwrite the program itself.
    fs::remove(tools / "xdg-open");
    if (script.empty()) {
      fs::create_symlink(argdump(), tools / "xdg-open");
    } else {
      std::ofstream(tools / "xdg-open") << script;
      fs::permissions(tools / "xdg-open", fs::perms::owner_all);
    }
  };
  open();
  auto shownBoxes = [&] {
    // The opener's failure is known after it has ended, so the event loop is run while waiting,
    // for up to 500 rounds of 10 ms. The loop ends at the first box.
    for (int i = 0; i < 500 && boxes.shown().empty(); ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return boxes.shown().size();
  };

  // The desktop opens it: nothing is said.
  setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  useOpener("");
  select(24);
  window->runCommand(cmd::kView);
  EXPECT_EQ(startedArgs(), std::vector<std::string>{(root / "img" / "PIC1.GIF").string()});
  // The absence of a box means something only after the opener has ended and its exit has been
  // handled, so the test waits for the child to go before it looks.
  ASSERT_TRUE(corvan::testing::noChildrenWithin(std::chrono::seconds(10), [] { QApplication::processEvents(); }));
  EXPECT_TRUE(boxes.shown().empty());

  // The desktop finds no program for it.
  useOpener("#!/bin/sh\nexit 3\n");
  window->runCommand(cmd::kView);
  // The entry is still selected from the first part. The opener ran but ended with status 3, and
  // that has to produce one box naming the file and WIN.INI.
  ASSERT_EQ(shownBoxes(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Cabinet");
  EXPECT_NE(boxes.shown()[0].text.find("PIC1.GIF"), std::string::npos) << boxes.shown()[0].text;
  EXPECT_NE(boxes.shown()[0].text.find("WIN.INI"), std::string::npos) << boxes.shown()[0].text;

  // No opener at all.
  boxes.clear();
  // This folder does not exist, so no xdg-open can be found. The box is expected as soon as the
  // command returns, without running the event loop.
  setenv("PATH", (root / "none").c_str(), 1);
  window->runCommand(cmd::kView);
  EXPECT_EQ(boxes.shown().size(), 1u);
  // The environment belongs to the whole process, so PATH is put back for the tests that follow.
  setenv("PATH", path.c_str(), 1);
}

TEST_F(CabinetActions, StartedProgramsAreReapedWhenTheyEnd) {
  open();
  select(25);
  for (int command : {cmd::kView, cmd::kReply, cmd::kSend}) {
    window->runCommand(command);
    // The arguments don't matter here. The call makes sure that each program really ran and
    // empties the dumps folder before the next one.
    startedArgs();
  }
  // A child that has ended but was not waited for still counts as a child. The event loop runs
  // meanwhile, so that the window can take notice of programs that ended.
  EXPECT_TRUE(corvan::testing::noChildrenWithin(std::chrono::seconds(10), [] { QApplication::processEvents(); }))
      << corvan::testing::childProcesses(true) << " programs left unreaped";
}

TEST_F(CabinetActions, DeleteAsksFirst) {
  writeIni("[Cabinet]\nMark Never=1\n");
  std::ofstream(sat / "19.ACT") << "part";
  // A file of 1000 bytes with 500 still missing is 50 percent complete, which is the value checked
  // below.
  fixture::writeHoleList(sat, 25, 1000, {{0, 500}});
  open();
  select(25);
  ASSERT_EQ(window->selectedEntry()->diskMark, 1);
  ASSERT_EQ(window->selectedEntry()->percent, 50);

  // The answer is set before the command, since the box is answered while runCommand is still
  // working. Cancel must leave both files and the selection as they were.
  boxes.answer(platform::IDCANCEL);
  window->runCommand(cmd::kDelete);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Delete Files");
  EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to delete the files asscoiated with this message ?????");
  EXPECT_EQ(boxes.shown()[0].style, platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
  EXPECT_TRUE(fs::exists(root / "mine" / "19.MSG"));
  EXPECT_TRUE(fs::exists(sat / "19.ACT"));
  EXPECT_EQ(window->selectedEntry()->fileNumber, 25u);

  boxes.answer(platform::IDOK);
  window->runCommand(cmd::kDelete);
  // OK removes everything kept for the number: the message, the partial data and the hole list,
  // whose names all begin with 19.
  EXPECT_FALSE(fs::exists(root / "mine" / "19.MSG"));
  EXPECT_FALSE(fs::exists(sat / "19.ACT"));
  EXPECT_FALSE(fs::exists(sat / "19.HOL"));
  // The entry itself stays in the directory after its files are gone, with disk mark and
  // percentage back at 0.
  const DirectoryEntry* e = window->browser().directory().find(25);
  EXPECT_EQ(e->diskMark, 0);
  EXPECT_EQ(e->percent, 0);
  // The low four bits hold the kind of request and the upper ones hold flags, so the mask lets the
  // test compare the kind alone: 0x81 & 0x0F is 1.
  EXPECT_EQ(window->browser().lookupStatus(25) & 0x0F, shared::request_status::kNever);
  // The list runs from the highest number down, so the entry after 25 is 24.
  EXPECT_EQ(window->selectedEntry()->fileNumber, 24u);
}

TEST_F(CabinetActions, SelectSatelliteLoadsTheChosenOne) {
  fixture::writeStoreFile(root / "sat2", 0, std::vector<fixture::FixtureEntry>{fixture::FixtureEntry{}});
  open(false);
  const auto seen = withDialogs(cmd::kSatellite, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Select Satellite");
    auto* list = platform::findControl<QListWidget>(&d, 101);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "AO-16");
    EXPECT_EQ(list->item(1)->text(), "UO-22");
    auto* ok = platform::findControl<QPushButton>(&d, platform::IDOK);
    // Without a chosen row there is nothing to load, so OK stays disabled until the list has a
    // current row.
    EXPECT_FALSE(ok->isEnabled());
    list->setCurrentRow(1);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  EXPECT_EQ(seen, std::vector<QString>{"dialog3"});
  EXPECT_EQ(window->windowTitle(), "Cabinet [UO-22]");
  EXPECT_EQ(window->browser().directory().size(), 1u);

  withDialogs(cmd::kSatellite, [](QDialog& d) {
    // Choosing a row must have no effect by itself; with Cancel the window keeps UO-22 although
    // AO-16 was marked.
    platform::findControl<QListWidget>(&d, 101)->setCurrentRow(0);
    click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(window->windowTitle(), "Cabinet [UO-22]");
}

TEST_F(CabinetActions, InformationOnEnterAndStatistics) {
  open();
  select(24);
  std::vector<QString> seen;
  // The hook is set by hand because the dialog is opened by a key press and not by runCommand,
  // which withDialogs() would use.
  window->dialogShown = [&](QDialog& d) {
    seen.push_back(d.objectName());
    EXPECT_EQ(d.windowTitle(), "Message Information");
    EXPECT_EQ(label(d, 101), "18");
    EXPECT_EQ(label(d, 7), "14 Picture File - GIF Format");
    EXPECT_EQ(label(d, 8), "PIC1.GIF");
    EXPECT_EQ(label(d, 10), "Grab");
    EXPECT_EQ(label(d, 12), "Uncompressed");
    // This is 1000000000 seconds after the start of 1970, in UTC.
    EXPECT_EQ(label(d, 6), "014640 09 Sep 2001");
  };
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes to the list area, the widget that handles Return for the selected entry.
  QApplication::sendEvent(window->listArea(), &enter);
  window->dialogShown = nullptr;
  EXPECT_EQ(seen, std::vector<QString>{"dialog4"});

  const auto stats = withDialogs(cmd::kStatistics, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Directory Statistics");
    EXPECT_EQ(label(d, 101), "25");
    // Count and percentage are separated by a tab, and the percentage is padded to three places:
    // 100% but two blanks before 0%.
    EXPECT_EQ(label(d, 2), "25\t100%");
    EXPECT_EQ(label(d, 3), "0\t  0%");
    EXPECT_EQ(label(d, 6), "0\t  0%");
    EXPECT_EQ(label(d, 102), "25");
  });
  EXPECT_EQ(stats, std::vector<QString>{"dialog5"});
}

TEST_F(CabinetActions, SearchRebuildsTheListFromTheWholeDirectory) {
  open();
  window->chooseView("Requested Downloads");  // an empty view first
  ASSERT_EQ(window->shown().count(), 0);
  withDialogs(cmd::kCustomSearch, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "File Search");
    EXPECT_EQ(platform::findControl<QLineEdit>(&d, 105)->maxLength(), 10);
    EXPECT_EQ(platform::findControl<QLineEdit>(&d, 107)->maxLength(), 3);
    type(d, 105, "KEPS");
    click(d, platform::IDOK);
  });
  // Letter case is ignored: KEPS finds "Keps for you" (25) and "AMSAT KEPS" (22). Both come from
  // the whole directory, as the view before the search was empty.
  EXPECT_EQ(shownNumbers(), (std::vector<std::uint32_t>{25, 22}));
  EXPECT_EQ(window->cursor().selected, 0);
  // The scroll range is the index of the last entry, so two entries give a maximum of 1.
  EXPECT_EQ(window->verticalBar()->maximum(), 1);
  EXPECT_EQ(window->viewSelector()->currentText(), "Requested Downloads");

  withDialogs(cmd::kCustomSearch, [](QDialog& d) {
    type(d, 105, "KEPS");
    // Both conditions must hold. Entry 22 matches the text but has type 8, so asking for type 0
    // leaves 25 alone.
    type(d, 107, "0");
    click(d, platform::IDOK);
  });
  EXPECT_EQ(shownNumbers(), (std::vector<std::uint32_t>{25}));

  withDialogs(cmd::kCustomSearch, [](QDialog& d) { click(d, platform::IDCANCEL); });
  EXPECT_EQ(shownNumbers(), (std::vector<std::uint32_t>{25}));
}

TEST_F(CabinetActions, FindByNumber) {
  open();
  // Not loaded (and 0): the box, and the dialog stays open.
  for (const char* text : {"0", "FF"}) {
    // Cleared in each round, so that exactly one box per failed search can be asserted.
    boxes.clear();
    const auto seen = withDialogs(cmd::kFindByNumber, [text](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Find File");
      type(d, 101, text);
      click(d, platform::IDOK);
      // A miss must not close the dialog as accepted. The test therefore ends it with Cancel.
      EXPECT_NE(d.result(), QDialog::Accepted);
      click(d, platform::IDCANCEL);
    });
    EXPECT_EQ(seen, std::vector<QString>{"dialog7"});
    ASSERT_EQ(boxes.shown().size(), 1u) << text;
    EXPECT_EQ(boxes.shown()[0].caption, "Find");
    EXPECT_EQ(boxes.shown()[0].text, "The message was not found.");
    EXPECT_EQ(boxes.shown()[0].style, platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  // Shown: it becomes the selected entry on the top row.
  withDialogs(cmd::kFindByNumber, [](QDialog& d) {
    // The number is read as hexadecimal, in either case: "a" is entry 10.
    type(d, 101, "a");
    click(d, platform::IDOK);
  });
  EXPECT_EQ(window->selectedEntry()->fileNumber, 10u);
  EXPECT_EQ(window->cursor().firstShown, window->cursor().selected);
  EXPECT_EQ(window->verticalBar()->value(), window->cursor().selected);
  // Loaded but not shown: its information sheet opens.
  withDialogs(cmd::kCustomSearch, [](QDialog& d) {
    // Type 14 belongs to entry 24 alone, which takes entry 25 out of the list while it stays
    // loaded.
    type(d, 107, "14");
    click(d, platform::IDOK);
  });
  const auto seen = withDialogs(cmd::kFindByNumber, [](QDialog& d) {
    // Two dialogs pass through this handler. The first is the search, where "19" means 25; the
    // second is the information sheet, recognised by its other object name.
    if (d.objectName() == "dialog7") {
      type(d, 101, "19");
      click(d, platform::IDOK);
    } else {
      EXPECT_EQ(label(d, 101), "19");
    }
  });
  EXPECT_EQ(seen, (std::vector<QString>{"dialog7", "dialog4"}));
  EXPECT_EQ(boxes.shown().size(), 1u);  // only the earlier miss
}

TEST_F(CabinetActions, SetupWritesTheLoadingOptions) {
  open();
  withDialogs(cmd::kGeneralSetup, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Cabinet Setup");
    // The settings written by SetUp have no [Cabinet] section, so 3 and 450 are the defaults.
    EXPECT_EQ(platform::findControl<QLineEdit>(&d, 100)->text(), "3");
    EXPECT_EQ(platform::findControl<QLineEdit>(&d, 101)->text(), "450");
    EXPECT_EQ(platform::findControl<QCheckBox>(&d, 102)->text(), "Mark files NEVER after deleting");
    EXPECT_EQ(platform::findControl<QCheckBox>(&d, 103)->text(), "Load BBS messages into Cabinet");
    type(d, 100, "5");
    type(d, 101, "800");
    platform::findControl<QCheckBox>(&d, 102)->setChecked(true);
    click(d, platform::IDOK);
  });
  const platform::Profile ini(root / "CORVAN.INI");
  // The fallback is an empty string, so a key that was not written would differ from any expected
  // value. "Load BBS" is expected as 0 although its box was not touched.
  EXPECT_EQ(ini.getString("Cabinet", "Maximum PFH Files", "", 10), "5");
  EXPECT_EQ(ini.getString("Cabinet", "Maximum Messages", "", 10), "800");
  EXPECT_EQ(ini.getString("Cabinet", "Mark Never", "", 10), "1");
  EXPECT_EQ(ini.getString("Cabinet", "Load BBS", "", 10), "0");
  // The running browser takes over the new options at once, without loading the satellite again.
  EXPECT_TRUE(window->browser().config().markNever);
  EXPECT_EQ(window->browser().config().maxMessages, 800);

  withDialogs(cmd::kGeneralSetup, [](QDialog& d) {
    type(d, 100, "9");
    click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(ini.getString("Cabinet", "Maximum PFH Files", "", 10), "5");
}

// Counts page objects by searching the raw bytes. A missing file or one that does not begin with
// %PDF gives -1, which keeps it apart from a document without pages.
int pdfPages(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.rfind("%PDF", 0) != 0) return -1;
  int pages = 0;
  // The step of 11 is the length of "/Type /Page". The page tree node reads "/Type /Pages" and
  // would match too, so twelve characters are compared to leave it out.
  for (std::size_t at = 0; (at = all.find("/Type /Page", at)) != std::string::npos; at += 11)
    if (all.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

TEST_F(CabinetActions, DirectoryPrintToAPdfFileOrTheError) {
  std::vector<fixture::FixtureEntry> many;
  for (std::uint32_t n = 1; n <= 120; ++n) {
    fixture::FixtureEntry e;
    e.fileNumber = n;
    e.title = "Entry " + std::to_string(n);
    e.keywords = "KEYWORD" + std::to_string(n) + " AT THE END OF THE LINE";
    many.push_back(e);
  }
  // This second store file repeats numbers 1 to 25 of the first. The list holds 120 entries and
  // not 145, since each number is loaded once.
  fixture::writeStoreFile(sat, 1, many);
  writeIni("[Cabinet]\nMaximum Messages=1000\n");
  open();
  ASSERT_EQ(window->shown().count(), 120);
  // Stands in for the printer dialog and directs the output to a PDF in the folder and under the
  // name that the window proposes. The path goes into the choice as well as into the printer, so
  // the window can report it.
  window->printerChooser = [](const fs::path& dir, const QString& name) {
    platform::PrinterChoice c;
    c.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    c.printer->setOutputFormat(QPrinter::PdfFormat);
    c.pdfPath = QString::fromStdString((dir / name.toStdString()).string());
    c.printer->setOutputFileName(c.pdfPath);
    c.kind = platform::PrinterChoice::Kind::PdfFile;
    return c;
  };
  window->runCommand(cmd::kPrint);
  ASSERT_FALSE(window->lastPdf().isEmpty());
  const fs::path pdf = window->lastPdf().toStdString();
  EXPECT_EQ(pdf.parent_path(), sat);
  EXPECT_GE(pdfPages(pdf), 2);
  // Printing must leave the window usable again.
  EXPECT_TRUE(window->isEnabled());
  // The operator is told where it went.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Cabinet");
  EXPECT_NE(boxes.shown()[0].text.find(pdf.string()), std::string::npos) << boxes.shown()[0].text;
  boxes.clear();

  // Every line whole, the keywords column included, under the header.
  const auto pages = corvan::testing::pdfTextPages(pdf);
  ASSERT_TRUE(pages) << "pdftotext could not read " << pdf;
  const std::string header =
      corvan::testing::squeezeBlanks("FileNum " + std::string(kColumnHeader.data(), kColumnHeader.size()));
  int at = 0;
  for (const auto& page : *pages) {
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.front(), header);
    for (std::size_t l = 1; l < page.size(); ++l, ++at) {
      ASSERT_LT(at, window->shown().count());
      const DirectoryEntry& e = *window->shown().at(at);
      const std::string line = fileNumberText(e.fileNumber) + " " + lineText(e, window->browser().lookupStatus(e.fileNumber));
      // Runs of blanks are squeezed on both sides, because text taken from a PDF does not keep the
      // exact column spacing.
      EXPECT_EQ(page[l], corvan::testing::squeezeBlanks(line));
    }
  }
  // Without this a print that stopped early would pass, since the loop checks just the lines it
  // finds.
  EXPECT_EQ(at, 120);

  // An empty choice carries no printer, which has to end in the error box instead of a print.
  window->printerChooser = [](const fs::path&, const QString&) { return platform::PrinterChoice{}; };
  window->runCommand(cmd::kPrint);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Print Error");
  EXPECT_EQ(boxes.shown()[0].text, "Error getting HDC");
}

}  // namespace
}  // namespace corvan::browser
