// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lectern_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <regex>

#include <gtest/gtest.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/toolbar.h>

#include "../harness/child_processes.h"
#include "../harness/pdf_text.h"
#include "app/print_job.h"
#include "app/printer_setup_dialog.h"
#include "core/print_layout.h"
#include "fixture.h"

namespace corvan::display {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Drives a LecternWindow inside the test process, on the offscreen platform unless another is set.
// Each test gets a fresh folder with settings and a message, opens the window with a start line,
// then acts through toolbar clicks, actions or runCommand. Results are read from widgets, files,
// the bus and the recorded message boxes. Hooks take the place of file, font and printer dialogs
// and of the program start, so they are set before open() and later answers change through
// captured variables. Nothing runs the event loop in the background: open() and waitFor() have to
// process events.
QApplication& app() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "lectern_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);  // outlives Qt's statics at exit
  return *a;
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks once more, so that a condition met by the last batch of events still counts when the time
  // has run out.
  return done();
}

// Fixture for one window at a time. The settings name one satellite, AO-16, whose directory is
// root/sat, and the sample message lies in the msg folder below it.
class LecternWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    root = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "run");
    fs::create_directories(root / "home");
    fs::create_directories(root / "sat" / "msg");
    setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    setenv("CORVAN_HOME", (root / "home").c_str(), 1);
    ini = root / "home" / "CORVAN.INI";
    writeFile(ini, "[General]\nSatellites=1\n[Satellite 1]\nName=AO-16\nSatellite Directory=" +
                       (root / "sat").string() + "\n");
    message = root / "sat" / "msg" / "1A2B.MSG";
    writeFile(message, "Hello\r\nWorld\r\n");
    boxes = std::make_unique<platform::ScopedMessageBoxHost>(host);
  }
  void TearDown() override {
    // The window goes first, while the scripted message box host is still in place; the files it
    // works on go last.
    window.reset();
    boxes.reset();
    fs::remove_all(root);
  }

  // Builds a full start line for the sample message. An empty extra leaves out the A~ key and so
  // the sender; number 0 stands for a message without a file number.
  std::string viewLine(const std::string& extra = "A~W1AW\n", std::uint32_t number = 6699) {
    return "F~" + message.string() + "\nS~AO-16\nN~" + std::to_string(number) + "\nD~G4KLX\n" + extra +
           "T~Hello there\nK~QSL\n";
  }
  // Returns what start() returned, and shows the window only on success. A second call in the same
  // test replaces the window, but the new one is constructed before the old one is destroyed.
  bool open(const std::string& line) {
    window = std::make_unique<LecternWindow>(platform::Profile(ini), hooks);
    window->resize(640, 420);
    const bool ok = window->start(line);
    if (ok) window->show();
    QApplication::processEvents();
    return ok;
  }
  // Sends a real press and release to the button, so the toolbar's own mouse handling is tested
  // too, unlike with runCommand. An assertion that fails in here only leaves this helper, and the
  // calling test goes on.
  void click(int commandId) {
    QWidget* b = window->toolbar()->button(commandId);
    ASSERT_NE(b, nullptr);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const QPointF at(5, 5);
      // The release event names the left button as its cause but reports no button as held, as Qt
      // does for a real click.
      QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(b, &e);
    }
  }

  fs::path root, ini, message;
  // Declared before boxes, which refers to it, so that it is destroyed after boxes.
  platform::ScriptedMessageBoxHost host;
  std::unique_ptr<platform::ScopedMessageBoxHost> boxes;
  LecternWindow::Hooks hooks;
  std::unique_ptr<LecternWindow> window;
};

// A stand-in for the browser window of one satellite, recording what it gets.
struct FakeBrowser {
  // The handler captures this, so the object must stay where it was constructed. Events have to be
  // processed before a test reads got.
  explicit FakeBrowser(const std::string& title)
      : endpoint("Cabinet", title, [this](const platform::BusMessage& m) {
          got.push_back(m);
          return 0;
        }) {}
  platform::BusEndpoint endpoint;
  std::vector<platform::BusMessage> got;
};

TEST_F(LecternWindowTest, ShowsTheMessageUnderToolbarAndAddressLines) {
  ASSERT_TRUE(open(viewLine()));
  EXPECT_EQ(window->windowTitle(), "Lectern [AO-16:1A2B]");
  EXPECT_TRUE(platform::findWindow("Lectern", "Lectern [AO-16:1A2B]").has_value());
  QPlainTextEdit* view = window->textView();
  EXPECT_EQ(view->toPlainText(), "Hello\nWorld\n");
  EXPECT_TRUE(view->isReadOnly());
  // The view keeps 10 pixels free at the left, right and bottom and starts at y 120: 640 - 20 =
  // 620 wide and 420 - 120 - 10 = 290 high. After the resize to 800 by 600 the same sums give 780
  // and 470.
  EXPECT_EQ(view->geometry(), QRect(10, 120, 620, 290));
  EXPECT_EQ(window->toolbar()->geometry(), QRect(0, 0, 640, 36));
  EXPECT_EQ(window->toolbar()->objectName(), "id43");
  // The order on screen is not the order of the ids: 107 stands before 106. Buttons start every 60
  // pixels and are 55 wide, which leaves gaps of 5.
  const int xs[][2] = {{101, 10}, {102, 70}, {103, 130}, {104, 190}, {105, 250}, {107, 310}, {106, 370}, {108, 430}};
  for (const auto& [id, x] : xs) {
    SCOPED_TRACE(id);
    ASSERT_NE(window->toolbar()->button(id), nullptr);
    EXPECT_EQ(window->toolbar()->button(id)->geometry(), QRect(x, 4, 55, 27));
  }
  const std::pair<int, Qt::Key> keys[] = {{101, Qt::Key_O}, {102, Qt::Key_R}, {103, Qt::Key_D}, {104, Qt::Key_P},
                                          {105, Qt::Key_S}, {107, Qt::Key_C}, {106, Qt::Key_F}, {108, Qt::Key_U}};
  for (const auto& [id, key] : keys) {
    SCOPED_TRACE(id);
    // The shortcuts belong to actions found by the same command ids as the buttons.
    QAction* a = platform::findAction(window.get(), id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::ALT | key));
  }
  window->resize(800, 600);
  QApplication::processEvents();
  EXPECT_EQ(view->geometry(), QRect(10, 120, 780, 470));
  EXPECT_EQ(window->toolbar()->width(), 800);
}

// Ink in the label column and the value column of each of the five lines.
TEST_F(LecternWindowTest, AddressLinesArePaintedWhereTheValuesAre) {
  ASSERT_TRUE(open(viewLine("")));  // no A~: the From line stays empty
  const QImage shot = window->grab().toImage();
  // The line height is asked from the window, so the test holds for whatever font the platform
  // supplies.
  const int lh = window->labelLineHeight();
  auto inked = [&](int line, int x0, int x1) {
    for (int y = 40 + line * lh; y < 40 + (line + 1) * lh; ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(shot.pixel(x, y)) < 128) return true;
    return false;
  };
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(inked(line, 10, 105));                   // "To:" ... "Satellite:"
    EXPECT_EQ(inked(line, 110, 400), line != 1);         // From has no value
  }
}

TEST_F(LecternWindowTest, StartRefusesMissingAndLargeFiles) {
  // The limit is inclusive: 64000 bytes still load, and one byte more is refused.
  writeFile(root / "exact.MSG", std::string(64000, 'x'));
  writeFile(root / "over.MSG", std::string(64001, 'x'));
  const struct {
    std::string line;
    const char* text;  // nullptr: shown
  } cases[] = {{"", "File not found."},
               {"F~" + (root / "none.MSG").string() + "\n", "File not found."},
               {"F~" + (root / "sat").string() + "\n", "File not found."},
               {"F~" + (root / "over.MSG").string() + "\n", "Filesize is too large for Lectern to load."},
               {"F~" + (root / "exact.MSG").string() + "\n", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Drops the boxes of the case before, so that the count below belongs to this case alone.
    host.clear();
    EXPECT_EQ(open(c.line), c.text == nullptr);
    if (c.text) {
      ASSERT_EQ(host.shown().size(), 1u);
      EXPECT_EQ(host.shown()[0].caption, "Lectern");
      EXPECT_EQ(host.shown()[0].text, c.text);
      // The style also holds other bits, such as the choice of buttons, so only the icon part is
      // compared.
      EXPECT_EQ(host.shown()[0].style & platform::MB_ICONMASK, platform::MB_ICONSTOP);
    } else {
      EXPECT_TRUE(host.shown().empty());
      EXPECT_EQ(window->textView()->toPlainText().size(), 64000);
    }
  }
}

TEST_F(LecternWindowTest, DeleteRemovesTheFileTellsItsBrowserAndCloses) {
  // Two browsers listen, and only the one with the message's satellite in its title may hear of
  // the deletion.
  FakeBrowser mine("Cabinet [AO-16]"), other("Cabinet [UO-22]");
  ASSERT_TRUE(open(viewLine()));
  click(103);
  EXPECT_FALSE(fs::exists(message));
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(waitFor([&] { return !mine.got.empty(); }));
  EXPECT_EQ(mine.got[0].msg, 2033u);
  EXPECT_EQ(mine.got[0].wParam, 0u);
  // The browser learns which entry is gone by the file number from the N~ key.
  EXPECT_EQ(mine.got[0].lParam, 6699);
  EXPECT_TRUE(host.shown().empty());  // no question asked
  // Gives a message sent to the wrong browser a chance to arrive before the check that there is
  // none.
  QApplication::processEvents();
  EXPECT_TRUE(other.got.empty());
}

TEST_F(LecternWindowTest, DeleteWithoutFileNumberOrWithAClimbingPathTellsNobody) {
  FakeBrowser browser("Cabinet [AO-16]");
  // With file number 0 the file is still deleted and the window closed, but there is no number to
  // report to the browser.
  ASSERT_TRUE(open(viewLine("A~W1AW\n", 0)));
  platform::findAction(window.get(), 103)->trigger();  // Alt+D
  EXPECT_FALSE(fs::exists(message));
  EXPECT_FALSE(window->isVisible());

  // A path through ".." is shown but never deleted.
  writeFile(root / "sat" / "keep.MSG", "keep");
  const std::string climbing = (root / "sat" / "msg" / ".." / "keep.MSG").string();
  // The path leads to a file that exists, root/sat/keep.MSG, so a file left in place shows that
  // the \"..\" was refused and not that nothing was found.
  ASSERT_TRUE(open("F~" + climbing + "\nS~AO-16\nN~5\n"));
  window->runCommand(103);
  EXPECT_TRUE(fs::exists(root / "sat" / "keep.MSG"));
  // The condition never holds, so this waits the full 300 ms; a late message from either deletion
  // would be in got by then.
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(browser.got.empty());
}

TEST_F(LecternWindowTest, ReplyStartsTheComposerAndStaysOpen) {
  std::vector<std::pair<std::string, platform::ShowState>> started;
  // Records the command line and the show state instead of starting a program.
  hooks.launch = [&](std::string_view line, platform::ShowState show) {
    started.emplace_back(std::string(line), show);
    return platform::LaunchResult{100, 100};
  };
  ASSERT_TRUE(open(viewLine()));
  click(102);
  ASSERT_TRUE(open(viewLine("")));
  window->runCommand(102);
  ASSERT_EQ(started.size(), 2u);
  // The reply goes to the sender, so the message's A~ value becomes the composer's D~ value.
  // Without a sender the key stays, with nothing after it.
  EXPECT_EQ(started[0].first, "QUILL.EXE D~W1AW\nS~AO-16\nT~Hello there\nF~" + message.string());
  EXPECT_EQ(started[0].second, platform::ShowState::Normal);
  EXPECT_EQ(started[1].first, "QUILL.EXE D~\nS~AO-16\nT~Hello there\nF~" + message.string());
  EXPECT_TRUE(window->isVisible());
}

// Through the real program start: the composer named in [Programs] gets the
// argument text as one argument, line feeds and all.
TEST_F(LecternWindowTest, ReplyReachesTheComposerAsOneArgument) {
  const fs::path script = root / "quill.sh", out = root / "args.out";
  // The script writes its first argument and then the argument count to a temporary file, and
  // renames it at the end. The test waits for the final name, so it cannot read a half-written
  // file.
  writeFile(script, "printf '%s' \"$1\" > \"$0.tmp\"; printf '%s' \"$#\" >> \"$0.tmp\"; mv \"$0.tmp\" " +
                        out.string() + "\n");
  writeFile(ini, readFile(ini) + "[Programs]\nQUILL=/bin/sh " + script.string() + "\n");
  ASSERT_TRUE(open(viewLine()));
  window->runCommand(102);
  ASSERT_TRUE(waitFor([&] { return fs::exists(out); }, 5000));
  // The last character is the count: had the text been split at its spaces or line feeds, it would
  // not be 1.
  EXPECT_EQ(readFile(out), "D~W1AW\nS~AO-16\nT~Hello there\nF~" + message.string() + "1");
  // The composer ended: it is reaped, not left as a zombie.
  EXPECT_TRUE(corvan::testing::noChildrenWithin(std::chrono::seconds(10), [] { QApplication::processEvents(); }));
}

TEST_F(LecternWindowTest, SaveAsAppendsWithTheHeaderLine) {
  // An empty answer stands for a cancelled dialog; the hook reads this variable at each call, so
  // the test can change it between saves.
  std::optional<QString> answer;
  hooks.chooseSaveFile = [&](QWidget*) { return answer; };
  ASSERT_TRUE(open(viewLine()));
  const fs::path out = root / "saved.txt";
  window->runCommand(105);  // cancelled
  EXPECT_FALSE(fs::exists(out));
  // The name becomes saved.txt*.txt, of which only the part before the star, saved.txt, is used.
  answer = QString::fromStdString(out.string() + "*.txt");  // cut at the star
  click(105);
  window->runCommand(105);
  // The message's own CR LF pairs are kept, while the lines added around it end in a bare line
  // feed. Saving twice must give this block twice, since the file is appended to and not replaced.
  const std::string once = "\n--------------------[AO-16:1A2B]--------------------\nHello\r\nWorld\r\n\n";
  EXPECT_EQ(readFile(out), once + once);
  EXPECT_TRUE(host.shown().empty());

  // The window is already open here, so the header setting has to be read at each save and not
  // just at the start.
  writeFile(ini, readFile(ini) + "[Lectern]\nHeader=0\n");
  fs::remove(out);
  window->runCommand(105);
  EXPECT_EQ(readFile(out), "Hello\r\nWorld\r\n\n");
}

TEST_F(LecternWindowTest, SaveFailuresShowTheirWarnings) {
  // The folder does not exist, so the output cannot be opened while the message is still there.
  // The second save turns this round, with a good target and the message gone.
  std::optional<QString> answer = QString::fromStdString((root / "no-folder" / "x.txt").string());
  hooks.chooseSaveFile = [&](QWidget*) { return answer; };
  ASSERT_TRUE(open(viewLine()));
  window->runCommand(105);
  fs::remove(message);
  answer = QString::fromStdString((root / "x.txt").string());
  window->runCommand(105);
  ASSERT_EQ(host.shown().size(), 2u);
  EXPECT_EQ(host.shown()[0].text, "Unable to open OUTPUT file");
  EXPECT_EQ(host.shown()[1].text, "Unable to open INPUT file");
  for (const auto& b : host.shown()) {
    EXPECT_EQ(b.caption, "WARNING");
    EXPECT_EQ(b.style & platform::MB_ICONMASK, platform::MB_ICONSTOP);
  }
  // A save that fails on its input must not leave an empty output file behind.
  EXPECT_FALSE(fs::exists(root / "x.txt"));
}

TEST_F(LecternWindowTest, FontChoiceGoesToTheViewAndTheSettings) {
  std::vector<bool> startedFromCurrent;
  std::optional<QFont> answer;
  hooks.chooseFont = [&](QWidget*, const QFont* initial) {
    startedFromCurrent.push_back(initial != nullptr);
    return answer;
  };
  ASSERT_TRUE(open(viewLine()));
  window->runCommand(106);  // cancelled: nothing written
  EXPECT_EQ(readFile(ini).find("Font Size"), std::string::npos);
  QFont chosen(QStringLiteral("DejaVu Sans Mono"));
  chosen.setPixelSize(20);
  chosen.setBold(true);
  answer = chosen;
  click(106);
  // The first dialog is opened without a starting font, the second with one, although the first
  // was cancelled.
  EXPECT_EQ(startedFromCurrent, (std::vector<bool>{false, true}));
  EXPECT_EQ(window->textView()->font().pixelSize(), 20);
  const platform::Profile p(ini);
  EXPECT_EQ(p.getInt("Lectern", "Font Size", 0), 20);
  // Bold is stored as the weight 700, not as a flag.
  EXPECT_EQ(p.getInt("Lectern", "Font Type", 0), 700);
  EXPECT_TRUE(p.hasKey("Lectern", "Font Pitch"));
  EXPECT_EQ(p.getString("Lectern", "Font Name", "", 31), "DejaVu Sans Mono");
}

TEST_F(LecternWindowTest, CopyFollowsTheSelection) {
  ASSERT_TRUE(open(viewLine()));
  // A negative state means that the button is disabled; it has to become 0 as soon as text is
  // selected.
  EXPECT_LT(window->toolbar()->buttonState(107), 0);
  window->textView()->selectAll();
  EXPECT_EQ(window->toolbar()->buttonState(107), 0);
  // Emptied first, so that the text found below can only come from the click.
  QApplication::clipboard()->clear();
  click(107);
  EXPECT_EQ(QApplication::clipboard()->text(), "Hello\nWorld\n");
}

TEST_F(LecternWindowTest, PrinterSetupShowsAndStoresTheOptions) {
  writeFile(ini, readFile(ini) + "[Lectern]\nLeft Margin=2.5\nHeaders=112\nPage Numbers=107\n");
  bool ran = false;
  // Works on the dialog in place of showing it and waiting for a user. It gets the dialog already
  // filled from the settings, and what it enters is stored by the click on control 1.
  hooks.runPrinterSetup = [&](PrinterSetupDialog& d) {
    ran = true;
    EXPECT_EQ(d.windowTitle(), "Printer Setup");
    auto* left = platform::findControl<QLineEdit>(&d, 102);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(), "2.5");
    // This margin has no key in the settings, so the field shows the default.
    EXPECT_EQ(platform::findControl<QLineEdit>(&d, 105)->text(), "0.0");
    EXPECT_TRUE(platform::findControl<QRadioButton>(&d, 112)->isChecked());
    EXPECT_TRUE(platform::findControl<QRadioButton>(&d, 107)->isChecked());
    for (int id : {102, 103, 104, 105}) EXPECT_EQ(platform::findControl<QLineEdit>(&d, id)->maxLength(), 4);
    platform::findControl<QLineEdit>(&d, 103)->setText("1.25");
    platform::findControl<QRadioButton>(&d, 113)->setChecked(true);
    platform::findControl<QRadioButton>(&d, 109)->setChecked(true);
    // click() does not move the focus as a user's mouse would, so the focus is taken from the
    // edited field first.
    platform::findControl<QWidget>(&d, 1)->setFocus();
    static_cast<QAbstractButton*>(platform::findControl<QWidget>(&d, 1))->click();
  };
  ASSERT_TRUE(open(viewLine()));
  click(108);
  ASSERT_TRUE(ran);
  const platform::Profile p(ini);
  EXPECT_EQ(p.getString("Lectern", "Right Margin", "", 10), "1.25");
  EXPECT_EQ(p.getString("Lectern", "Left Margin", "", 10), "2.5");
  EXPECT_EQ(p.getInt("Lectern", "Headers", 0), 113);
  EXPECT_EQ(p.getInt("Lectern", "Page Numbers", 0), 109);
}

TEST_F(LecternWindowTest, PrinterSetupCancelWritesNothingAndNoChoiceIsStoredPlainly) {
  const std::string before = readFile(ini) + "[Lectern]\nPage Numbers=0\nHeaders=0\n";
  writeFile(ini, before);
  PrinterSetupDialog cancelled{platform::Profile(ini)};
  platform::findControl<QLineEdit>(&cancelled, 102)->setText("9");
  static_cast<QAbstractButton*>(platform::findControl<QWidget>(&cancelled, 2))->click();
  // Compares the whole file, so even a rewrite with the same values in another form would be
  // noticed.
  EXPECT_EQ(readFile(ini), before);

  // Nothing checked on opening (stored 0): the header choice stays 0, the
  // page numbers are stored as "None".
  PrinterSetupDialog d{platform::Profile(ini)};
  for (int id : {107, 108, 109, 111, 112, 113})
    EXPECT_FALSE(platform::findControl<QRadioButton>(&d, id)->isChecked());
  static_cast<QAbstractButton*>(platform::findControl<QWidget>(&d, 1))->click();
  const platform::Profile p(ini);
  // The default of -1 tells a stored 0 from a key that is missing.
  EXPECT_EQ(p.getInt("Lectern", "Headers", -1), 0);
  EXPECT_EQ(p.getInt("Lectern", "Page Numbers", -1), 109);
}

int pdfPages(const std::string& pdf) {
  // Each page object in a PDF has the type /Page, while the node that lists them has /Pages; the
  // last part of the pattern keeps that one out of the count.
  static const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST_F(LecternWindowTest, PrintWritesThePagesIntoAPdfInTheSatelliteFolder) {
  std::string body;
  for (int i = 1; i <= 200; ++i) body += "line " + std::to_string(i) + "\r\n";
  writeFile(message, body);
  writeFile(ini, readFile(ini) + "[Lectern]\nLeft Margin=2.5\nTop Margin=2.0\nHeaders=113\nPage Numbers=108\n");
  fs::path askedDir;
  QString askedName;
  PageMetrics metrics;
  // Supplies a PDF printer without a dialog and keeps what it was asked for. The metrics are taken
  // from this very printer after its page size is set, so the expected page count rests on the
  // same measures as the printing.
  hooks.choosePrinter = [&](const fs::path& dir, const QString& name) {
    askedDir = dir;
    askedName = name;
    platform::PrinterChoice c;
    c.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    c.printer->setOutputFormat(QPrinter::PdfFormat);
    c.printer->setPageSize(QPageSize(QPageSize::A4));
    c.pdfPath = QString::fromStdString((dir / name.toStdString()).string());
    c.printer->setOutputFileName(c.pdfPath);
    c.kind = platform::PrinterChoice::Kind::PdfFile;
    metrics = printerMetrics(*c.printer, printerFont());
    return c;
  };
  ASSERT_TRUE(open(viewLine()));
  click(104);
  EXPECT_EQ(askedDir, root / "sat");
  // The proposed name is made from the message's file name without its ending.
  EXPECT_EQ(askedName, "LECTERN-1A2B.PDF");
  const std::string pdf = (root / "sat" / "LECTERN-1A2B.PDF").string();
  ASSERT_EQ(window->lastPdf().toStdString(), pdf);
  EXPECT_TRUE(window->isEnabled());
  // The operator is told where the pages went.
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown()[0].caption, "Lectern");
  EXPECT_NE(host.shown()[0].text.find(pdf), std::string::npos) << host.shown()[0].text;

  // The page count follows from the printer's own measures: whole body lines
  // from 20 mm down to the bottom less two line heights for the number.
  ASSERT_GT(metrics.lineHeight, 0);
  // Whole dots per millimetre, cut down: at 1200 dpi this is 48, so the top margin of 2.0 cm takes
  // 20 * 48 = 960 dots.
  const int dpmm = metrics.dpiY / 25;
  const int bottom = metrics.height - 2 * metrics.lineHeight;
  const int perPage = (bottom - 20 * dpmm) / metrics.lineHeight;
  ASSERT_GT(perPage, 10);
  // Division rounded up: with 60 lines to a page, (200 + 59) / 60 gives 4, the last page being
  // partly filled.
  const int expected = (200 + perPage - 1) / perPage;
  EXPECT_GT(expected, 1);
  EXPECT_EQ(pdfPages(readFile(pdf)), expected);

  // Every line is on its page, the page number last, nothing cut.
  const auto pages = corvan::testing::pdfTextPages(pdf);
  ASSERT_TRUE(pages) << "pdftotext could not read " << pdf;
  ASSERT_EQ(static_cast<int>(pages->size()), expected);
  // Runs on across the pages, so a line lost or repeated at a page break shifts all later ones.
  // After 200 lines it stands at 201.
  int next = 1;
  for (std::size_t i = 0; i < pages->size(); ++i) {
    const auto& lines = (*pages)[i];
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[Page " + std::to_string(i + 1) + "]") << "page " << i + 1;
    for (std::size_t l = 0; l + 1 < lines.size(); ++l) EXPECT_EQ(lines[l], "line " + std::to_string(next++));
  }
  EXPECT_EQ(next, 201);
}

TEST_F(LecternWindowTest, PrintWithoutAPrinterSaysSo) {
  // A default choice holds no printer, which is how the hook reports that none could be had.
  hooks.choosePrinter = [](const fs::path&, const QString&) { return platform::PrinterChoice{}; };
  ASSERT_TRUE(open(viewLine()));
  window->runCommand(104);
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown()[0].caption, "Print Error");
  EXPECT_EQ(host.shown()[0].text, "Error getting HDC");
}

}  // namespace
}  // namespace corvan::display
