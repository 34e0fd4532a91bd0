// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTextBrowser>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "core/commands.h"
#include "store_fixture.h"
#include "window_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

// Drives a MainWindow through Qt events and commands, and checks what its list, view selector,
// toolbar, scroll bars, menu, message boxes and saved settings show for it. SetUp writes an ini
// file and a store file of 25 entries, open() builds and shows the window, and start() then loads
// the satellite. A test that needs other equations or a missing store must therefore change the
// folder before the step that reads it. Results are read back from the cursor, the shown list, the
// browser's table and the ini file.
QApplication& app() { return fixture::offscreenApp("cabinet_window_tests"); }

// The station folder is a base class, so its paths exist before the members are built and remain
// until after they are destroyed.
class CabinetWindow : public ::testing::Test, protected fixture::StationFolder {
 protected:
  CabinetWindow() : StationFolder("window") {}
  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    app();
    std::ofstream(ini) << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\nCorvan Directory=" << root.string()
                       << "\n[Satellite 1]\nName=AO-16\nSatellite Directory=" << sat.string() << "\n";
    // 25 entries, numbered 1..25: shown highest first, so index i holds 25 - i.
    std::vector<fixture::FixtureEntry> entries;
    for (std::uint32_t n = 1; n <= 25; ++n) {
      fixture::FixtureEntry e;
      e.fileNumber = n;
      // Sizes grow with the number, so a size limit picks a known set: above 20000 are entries 21
      // to 25, five in all.
      e.fileSize = 1000 * n;
      e.destination = n == 25 ? "G4KLX" : "ALL";
      entries.push_back(e);
    }
    fixture::writeStoreFile(sat, 0, entries);
  }
  void TearDown() override {
    // The window goes first, while the message box host and the folder it was opened on still
    // exist. Left to the destructor it would outlive boxes and boxHost, which are declared after
    // it.
    window.reset();
  }
  void open() {
    window = std::make_unique<MainWindow>(platform::Profile(ini), MainWindow::Options{false});
    window->resize(640, 400);
    window->show();
  }
  // Grows or shrinks the window until the list shows `rows` rows.
  void showRows(int rows) {
    // Tries each height in turn, because the row count follows from the toolbar, the font and the
    // scroll bar as well as the height. The events must be processed before the geometry is read.
    // FAIL leaves only this helper, so the calling test would run on.
    for (int h = 100; h < 2000; ++h) {
      window->resize(640, h);
      QApplication::processEvents();
      if (window->listGeometry().visibleRows == rows) return;
    }
    FAIL() << "no height gives " << rows << " rows";
  }
  // Letter commands are sent with key code 0 and only their text, while movement keys are sent
  // with a code and no text. sendEvent returns after the event is handled, so the cursor can be
  // checked at once.
  void key(int k, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(window->listArea(), &e);
  }
  void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent e(type, QPointF(at), window->listArea()->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(window->listArea(), &e);
  }
  // Fixture entries are numbered from 1, so 0 can stand for no selection.
  std::uint32_t selectedNumber() { return window->selectedEntry() ? window->selectedEntry()->fileNumber : 0; }
  void selectView(const QString& name) {
    auto* box = window->viewSelector();
    const int i = box->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
    // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the choice has
    // to be completed by hand.
    emit box->activated(i);
  }

  std::unique_ptr<MainWindow> window;
  // The boxes the window shows, as "caption: text".
  std::vector<std::string> warnings() const {
    std::vector<std::string> v;
    for (const auto& r : boxes.shown()) v.push_back(r.caption + ": " + r.text);
    return v;
  }
  platform::ScriptedMessageBoxHost boxes;
  // Built on boxes, so it must be declared after it: members are destroyed in reverse order, which
  // removes the host before the object it uses.
  platform::ScopedMessageBoxHost boxHost{boxes};
};

TEST_F(CabinetWindow, ViewSelectorIsSortedAndEnabledByALoad) {
  // Must be written before open(): the two views are already in the selector, sorted in among the
  // four others, before a satellite is loaded.
  std::ofstream(root / "CABINET.EQN") << "[Big]{FILESIZE > 20000 }\n[Mine]{STATUS = MINE }\n";
  open();
  auto* box = window->viewSelector();
  EXPECT_EQ(box->objectName(), "id93");
  EXPECT_FALSE(box->isEnabled());
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  EXPECT_EQ(items, (QStringList{"All files", "Big", "Changes to the directory", "Mine", "Newest downloaded files",
                                "Requested Downloads"}));
  // The name is found whatever its case, and the title below shows it as the ini file spells it.
  ASSERT_TRUE(window->start("ao-16"));
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(window->windowTitle(), "Cabinet [AO-16]");
  // Nothing changed since the last save: the changes view would be empty,
  // so the load shows every file.
  EXPECT_EQ(box->currentText(), "All files");
  EXPECT_EQ(window->shown().count(), 25);
  selectView("Changes to the directory");
  EXPECT_EQ(window->shown().count(), 0);
  selectView("Big");
  EXPECT_EQ(window->shown().count(), 5);
  EXPECT_EQ(selectedNumber(), 25u);
  // The seven status buttons were enabled (state 0) by the load.
  for (int id : cmd::kStatusButtons) EXPECT_EQ(window->toolbar()->buttonState(id), 0) << id;
}

TEST_F(CabinetWindow, StrayBracketPutsNoBracketsInTheTitle) {
  // The closing bracket has no partner. The equations are read when the window is built, so the
  // title reports it without a start().
  std::ofstream(root / "CABINET.EQN") << "[S]{ FILETYPE = 0 ) }";
  open();
  EXPECT_EQ(window->windowTitle(), "No brackets");
  EXPECT_TRUE(window->equationViews().empty());
}

TEST_F(CabinetWindow, KeysMoveTheSelection) {
  open();
  window->start("AO-16");
  selectView("All files");
  // Ten rows for 25 entries make the last page start at 15, and the expected values below depend
  // on both numbers.
  showRows(10);
  struct Step {
    int key;
    // Selected and firstShown count from 0, row from 1, so each step keeps selected = firstShown +
    // row - 1. After End that is 24 = 15 + 10 - 1.
    int selected, firstShown, row;
  };
  // The steps form one sequence, each starting where the one before stopped. Up from row 1 of the
  // page at 10 turns back to the page at 0 and lands on its row 10, which is entry 9. Page Down
  // from there keeps row 10 and gives entry 19.
  const Step steps[] = {
      {Qt::Key_Down, 1, 0, 2},     {Qt::Key_End, 24, 15, 10},   {Qt::Key_Home, 0, 0, 1},
      {Qt::Key_PageDown, 10, 10, 1}, {Qt::Key_Up, 9, 0, 10},     {Qt::Key_PageDown, 19, 10, 10},
      {Qt::Key_PageDown, 24, 15, 10}, {Qt::Key_PageUp, 14, 5, 10},  // first shown 15 > 10 rows
      {Qt::Key_PageUp, 0, 0, 1},                                     // first shown 5: as Home
  };
  for (int i = 0; i < 9; ++i) key(Qt::Key_Down);  // to row 10
  key(Qt::Key_Down);                              // the page turns
  EXPECT_EQ(window->cursor().selected, 10);
  EXPECT_EQ(window->cursor().firstShown, 10);
  EXPECT_EQ(window->cursor().selectedRow, 1);
  // Returns to entry 0, where the first step of the table expects to begin.
  key(Qt::Key_Home);
  for (const auto& s : steps) {
    key(s.key);
    const auto& c = window->cursor();
    EXPECT_EQ((std::array{c.selected, c.firstShown, c.selectedRow}), (std::array{s.selected, s.firstShown, s.row}))
        << "key " << std::hex << s.key;
    // The bar follows the selected entry, not the first one shown.
    EXPECT_EQ(window->verticalBar()->value(), c.selected);
  }
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Left);
  EXPECT_EQ(window->cursor().shift, 1);
  EXPECT_EQ(window->horizontalBar()->value(), 1);
}

TEST_F(CabinetWindow, StatusKeysAndButtonsSetTheStatusAndMoveDown) {
  open();
  window->start("AO-16");
  selectView("All files");
  showRows(10);
  struct Case {
    QString text;  // a key, or empty for a toolbar button
    int button;
    std::uint8_t stored;
    int lit;
  };
  // Stored values carry 0x80, the changed flag, on top of the status: never is 0x01 and is stored
  // as 0x81. Upper and lower case letters act alike. Each case marks the next entry down, so the
  // ten cases touch ten different files.
  const Case cases[] = {
      {"n", 0, 0x81, cmd::kNever},    {"N", 0, 0x81, cmd::kNever},   {"1", 0, 0x97, cmd::kAuto1},
      {"2", 0, 0x96, cmd::kAuto2},    {"3", 0, 0x95, cmd::kAuto3},   {"a", 0, 0x98, cmd::kAuto},
      {"p", 0, 0x99, cmd::kPriority}, {"g", 0, 0x84, cmd::kGrab},    {"", cmd::kPriority, 0x99, cmd::kPriority},
      {"", cmd::kNever, 0x81, cmd::kNever},
  };
  for (const auto& c : cases) {
    // Read before the command, because the command moves the selection on and the status belongs
    // to the entry left behind.
    const std::uint32_t before = selectedNumber();
    const int selected = window->cursor().selected;
    if (c.button) {
      auto* b = window->toolbar()->button(c.button);
      // A click needs both events, and on release Qt reports the button as no longer held, hence
      // NoButton in the state.
      for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
      }
    } else {
      key(0, c.text);
    }
    EXPECT_EQ(window->browser().lookupStatus(before), c.stored) << c.text.toStdString() << c.button;
    EXPECT_EQ(window->cursor().selected, selected + 1);
    // The lit button shows the status just given, although the selection now stands on the next
    // entry, which has none yet.
    for (int id : cmd::kStatusButtons)
      EXPECT_EQ(window->toolbar()->buttonState(id), id == c.lit ? 1 : 0) << c.text.toStdString() << " " << id;
  }
  // Marked: the number of changes toward a wanted status.
  EXPECT_EQ(window->browser().statistics().markedForDownload, 6);
  // The changed entries now show in "Changes to the directory".
  selectView("Changes to the directory");
  EXPECT_EQ(window->shown().count(), 10);
}

TEST_F(CabinetWindow, StatusCommandsOnAnEmptyListDoNothing) {
  open();
  window->start("AO-16");
  window->chooseView("Changes to the directory");  // nothing changed: empty
  window->runCommand(cmd::kNever);
  key(0, "p");
  // With nothing selected there is no file number to store under. The empty snapshot shows that
  // neither the command nor the key added a record.
  auto snap = window->browser().table().snapshot();
  EXPECT_TRUE(snap.status.empty());
}

TEST_F(CabinetWindow, MouseAndScrollBars) {
  open();
  window->start("AO-16");
  selectView("All files");
  showRows(10);
  const auto& g = window->listGeometry();
  // One pixel below the top of row 4. Rows count from 1 and the list starts at entry 0, so this
  // selects entry 3.
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, {g.left + 20, g.rowTop(4) + 1});
  EXPECT_EQ(window->cursor().selected, 3);
  EXPECT_EQ(window->cursor().selectedRow, 4);
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, {g.left + 20, g.top - 5});  // the header: nothing
  EXPECT_EQ(window->cursor().selected, 3);

  auto* v = window->verticalBar();
  // The bar's range is the entry index, 0 to 24, not the number of pages or hidden rows.
  EXPECT_EQ(v->maximum(), 24);
  // From entry 3 on row 4, six steps reach entry 9 on row 10. The seventh moves the list up by one
  // line, so firstShown becomes 1, where the Down key would have made it 10.
  for (int i = 0; i < 7; ++i) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The arrow scrolls one line at the bottom instead of turning the page.
  EXPECT_EQ(window->cursor().selected, 10);
  EXPECT_EQ(window->cursor().firstShown, 1);
  EXPECT_EQ(window->cursor().selectedRow, 10);
  EXPECT_EQ(v->value(), 10);
  v->setSliderPosition(20);  // dragging the box
  EXPECT_EQ(window->cursor().selected, 20);
  // The dragged position would start the list at 20, but the last full page starts at 15, so entry
  // 20 ends up on row 6.
  EXPECT_EQ(window->cursor().firstShown, 15);
  EXPECT_EQ(v->value(), 20);

  auto* h = window->horizontalBar();
  EXPECT_EQ(h->maximum(), std::max(105 - g.visibleColumns, 0));
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // A page step moves the visible width less 9 columns and stops at the bar's end. With 67 visible
  // columns the maximum is 38 and the step 58, so the shift would be 38.
  EXPECT_EQ(window->cursor().shift, std::min(g.visibleColumns - 9, h->maximum()));
}

TEST_F(CabinetWindow, MenuCarriesTheCommandIds) {
  open();
  struct Item {
    int id;
    const char* text;
  };
  const Item enabled[] = {{150, "Print &Directory"}, {101, "E&xit"},          {171, "&General Setup"},
                          {104, "Select &Font"},     {155, "&Find by number"}, {154, "Custom &search"},
                          {107, "&View\tALT-V"},     {302, "&Delete\tDel"},    {105, "&Send\tALT-O"},
                          {109, "&Reply\tALT-R"},    {108, "&Information"},    {152, "S&tatistics"},
                          {330, "&Satellite"},       {901, "&Index"},          {902, "&Using Help"},
                          {999, "&About..."}};
  for (const auto& i : enabled) {
    auto* a = window->action(i.id);
    ASSERT_NE(a, nullptr) << i.id;
    EXPECT_EQ(a->text(), QString::fromUtf8(i.text));
    EXPECT_EQ(platform::commandId(a), i.id);
    EXPECT_TRUE(a->isEnabled()) << i.id;
  }
  int grayed = 0;
  // Walks all the actions instead of looking up ids, because id 150 is enabled in the list above
  // and is also allowed among the grayed ones.
  for (auto* a : window->findChildren<QAction*>()) {
    const int id = platform::commandId(a);
    if (!a->isEnabled()) {
      ++grayed;
      EXPECT_TRUE(id == 103 || id == 150 || id == 151) << id;
    }
  }
  EXPECT_EQ(grayed, 3);
  // Text after the tab in a menu item is only displayed. The key itself belongs to a separate
  // action, named accel and the command id.
  auto* accel = window->findChild<QAction*>("accel109");
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
}

TEST_F(CabinetWindow, LoadFailuresShowTheirMessages) {
  // The folder stays but holds no store file, which is a different failure from the missing folder
  // tested further down.
  fs::remove(sat / "TAVO0000.PFH");
  open();
  window->start("AO-16");
  EXPECT_EQ(warnings(), std::vector<std::string>{"TAVO: There are no PFH files to load"});
  EXPECT_EQ(boxes.shown().at(0).style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  EXPECT_FALSE(window->viewSelector()->isEnabled());
  fs::remove_all(sat);
  // Forgets the first box, so the next comparison proves that the second load shows exactly one of
  // its own.
  boxes.clear();
  window->browser().loadSatelliteDirectory(0);
  EXPECT_EQ(warnings(), std::vector<std::string>{"--ERROR--: Satellite Directory NOT FOUND"});
  EXPECT_FALSE(window->viewSelector()->isEnabled());
}

// Live entries from the engine, as the bus delivers them.
void sendLiveEntry(MainWindow& w, std::uint32_t number) {
  shared::DirEntryBlock d;
  d.fileNumber = number;
  d.destination = "ALL";
  d.fileName = "LIVE.TXT";
  d.fileSize = 100;
  // Hands the encoded block straight to the browser, so no engine is needed and the tests can
  // check the list as soon as this returns.
  w.browser().handleMessage(shared::messages::kNewDirEntry, 0, 0, shared::encodeDirEntryBlock(d));
}

TEST_F(CabinetWindow, LiveEntriesShowAtOnceAlsoBeforeTheFirstStoreFile) {
  // Started before the engine wrote its first store file.
  fs::remove(sat / "TAVO0000.PFH");
  open();
  window->start("AO-16");
  ASSERT_FALSE(window->viewSelector()->isEnabled());
  sendLiveEntry(*window, 0x40);
  EXPECT_TRUE(window->viewSelector()->isEnabled());
  EXPECT_EQ(window->viewSelector()->currentText(), "All files");
  ASSERT_EQ(window->shown().count(), 1);
  for (int id : cmd::kStatusButtons) EXPECT_EQ(window->toolbar()->buttonState(id), 0) << id;

  // Later entries join the view shown; the selected one stays selected.
  sendLiveEntry(*window, 0x30);
  key(Qt::Key_Down);
  EXPECT_EQ(selectedNumber(), 0x30u);
  // The list is sorted highest first, so 0x50 goes on top and pushes the selected 0x30 from index
  // 1 to index 2, which is row 3.
  sendLiveEntry(*window, 0x50);
  EXPECT_EQ(window->shown().count(), 3);
  EXPECT_EQ(selectedNumber(), 0x30u);
  EXPECT_EQ(window->cursor().firstShown, 0);  // the newest on top
  EXPECT_EQ(window->cursor().selectedRow, 3);
  EXPECT_EQ(window->verticalBar()->maximum(), 2);
}

TEST_F(CabinetWindow, LiveEntriesJoinTheChosenViewAfterALoad) {
  open();
  window->start("AO-16");
  ASSERT_EQ(window->shown().count(), 25);
  sendLiveEntry(*window, 0x100);
  EXPECT_EQ(window->shown().count(), 26);
  // 0x100 is 256 and sorts above 25, so the selection keeps its entry and not its index, which
  // moves from 0 to 1.
  EXPECT_EQ(selectedNumber(), 25u);
  // A view that does not take the entry stays as it is.
  selectView("Requested Downloads");
  sendLiveEntry(*window, 0x101);
  EXPECT_EQ(window->shown().count(), 0);
}

TEST_F(CabinetWindow, FontChoiceIsSavedAndChangesTheGeometry) {
  open();
  // Takes the place of the font dialog, which would wait for a user.
  window->fontChooser = [](const QFont& f) {
    QFont g = f;
    g.setPixelSize(16);
    return std::optional<QFont>(g);
  };
  const int rowsBefore = window->listGeometry().visibleRows;
  window->runCommand(cmd::kSelectFont);
  // Opened anew on the ini file, so the values come from what the command saved and not from the
  // window's memory.
  platform::Profile p(ini);
  EXPECT_EQ(p.getInt("Cabinet", "Font Size", 0), 16);
  EXPECT_EQ(p.getInt("Cabinet", "Font Type", 0), 400);
  EXPECT_EQ(p.getInt("Cabinet", "Font Pitch", 0), 1);
  EXPECT_FALSE(p.getString("Cabinet", "Font Name", "", 31).empty());
  EXPECT_LT(window->listGeometry().visibleRows, rowsBefore);
  EXPECT_EQ(window->listFont().pixelSize(), 16);
}

TEST_F(CabinetWindow, PlacementIsWrittenAtTheEnd) {
  open();
  window->start("AO-16");
  window->move(30, 40);
  window->resize(600, 300);
  QApplication::processEvents();
  window->close();
  platform::Profile p(ini);
  // The saved numbers are those of the outer frame. resize() sets the inner size, so 600 x 300
  // would be the wrong value to compare with where the window has borders.
  const QRect r = window->frameGeometry();
  EXPECT_EQ(p.getInt("Cabinet", "xLeft", -1), r.x());
  EXPECT_EQ(p.getInt("Cabinet", "yTop", -1), r.y());
  EXPECT_EQ(p.getInt("Cabinet", "cxWidth", -1), r.width());
  EXPECT_EQ(p.getInt("Cabinet", "cyHeight", -1), r.height());
  // The default of -1 differs from the expected 0, so a key that was never written fails here.
  EXPECT_EQ(p.getInt("Cabinet", "Reopen", -1), 0);
  // The table was handed over: TAVO.INF holds it.
  EXPECT_TRUE(fs::exists(sat / "TAVO.INF"));
}

TEST_F(CabinetWindow, HelpAndAbout) {
  // The suite's own pages: the toolbar's Help opens the browser's page.
  unsetenv("CORVAN_HELP_DIR");
  open();
  window->runCommand(cmd::kHelpContext);
  auto* help = window->findChild<platform::HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->browser()->source().fileName(), "cabinet.html");
  EXPECT_EQ(help->browser()->source().fragment(), "ctx504");
  // The help window found above is used again, and the fragment of the context page must be gone.
  window->runCommand(cmd::kHelpIndex);
  EXPECT_EQ(help->browser()->source().fileName(), "corvan.html");
  EXPECT_EQ(help->browser()->source().fragment(), "");

  QString about;
  // Called with the dialog while the command runs. The label's text is copied out because the
  // dialog need not outlive the call.
  window->aboutShown = [&](QDialog& box) {
    EXPECT_EQ(box.objectName(), "dialog2");
    if (auto* text = box.findChild<QLabel*>("id1")) about = text->text();
  };
  window->runCommand(cmd::kAbout);
  EXPECT_TRUE(about.contains("Version")) << about.toStdString();
}

TEST(CabinetPlacement, SavedRectangleMustFitTheScreen) {
  struct Case {
    WindowPlacement w;
    bool fits;
  };
  // Screen 1024 x 768. The left edge may lie from 0 to 10 pixels short of the right side, so 1014
  // fits and 1015 does not, and the window may hang over: 1014 + 580 is far past 1024. The size
  // has limits both ways: a width of 1024 fits, but 1025 and 40 do not, nor does a height of 49.
  const Case cases[] = {
      {{10, 57, 580, 288, false}, true},   {{10, 57, 40, 288, false}, false}, {{-1, 57, 580, 288, false}, false},
      {{1015, 57, 580, 288, false}, false}, {{1014, 57, 580, 288, false}, true}, {{0, 0, 1024, 768, false}, true},
      {{0, 0, 1025, 768, false}, false},   {{0, 759, 580, 288, false}, false}, {{0, 0, 580, 49, false}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.w.fits(1024, 768), c.fits) << c.w.xLeft << "," << c.w.yTop << " " << c.w.cxWidth << "x"
                                            << c.w.cyHeight;
}

}  // namespace
}  // namespace corvan::browser
