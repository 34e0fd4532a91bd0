// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's window driven by control id, with real program starts (a
// stand-in editor, the PKZIP wrapper) and a stand-in engine on the bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <sys/stat.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/pfh.h>

#include "app/quill_window.h"
#include "composer_fixture.h"
#include "window_fixture.h"

namespace corvan::composer {
namespace {

namespace fs = std::filesystem;
using platform::findControl;

using testing::app;

// Drives the composer's window through numeric control ids and checks the result in widget state,
// scripted message boxes and files of the test station. Tests open their window through the
// fixture, whose SetUp has already made the application and the runtime folder. The editor runs as
// a program of its own and bus messages arrive through the event loop, so tests that depend on
// them pump events with waitFor until a condition holds or the time is up. The condition is asked
// once more after the loop, so one that comes true in the last round still counts.
template <class Pred>
bool waitFor(Pred done, int ms = 10000) {
  QElapsedTimer t;
  // Without WaitForMoreEvents a round returns as soon as no event is pending, so this loop polls.
  // The 20 ms cap keeps a steady stream of events from holding off the check of the deadline.
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class QuillWindowTest : public ::testing::Test {
 protected:
  // The order matters: Qt needs the application before the first widget, and the runtime folder is
  // made before the variable names it. The final 1 replaces the value a previous test left in this
  // process.
  void SetUp() override {
    app();
    fs::create_directories(station.root / "run");
    ::setenv("CORVAN_RUNTIME", (station.root / "run").c_str(), 1);
  }
  // The caller owns the window. Closing hides it without destroying it, so tests can still ask it
  // for isVisible() or its file name afterwards.
  std::unique_ptr<QuillWindow> open(const std::string& line) {
    auto w = std::make_unique<QuillWindow>(station.ini(), line);
    w->show();
    return w;
  }
  // An editor that appends `bytes` characters to the file it is given.
  void standInEditor(int bytes) {
    const fs::path script = station.root / "editor.sh";
    // The shell sees '\0', so tr turns the NUL bytes from head into x. The >> keeps what the
    // composer already put in the file, which makes the final text longer than the given count.
    station.write(script, "#!/bin/sh\nhead -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' x >> \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    // Tests call this before open(), so the editor entry is in the profile by the time the window
    // is built from it.
    platform::Profile ini = station.ini();
    ini.writeString("Quill", "Editor", script.string());
  }
  template <class T>
  static T* control(QWidget& w, int id) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    T* c = findControl<T>(&w, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
  }

  testing::Station station;
  platform::ScriptedMessageBoxHost boxes;
  // Declared after boxes, which it refers to, so it is destroyed first.
  platform::ScopedMessageBoxHost scoped{boxes};
};

// D~ fills 105, S~ selects in 108, and T~ fills 106 with "Re: " put before the title. The second
// window gets S~ alone and shows 109 disabled, where the full set of arguments leaves it enabled.
TEST_F(QuillWindowTest, OpensWithTheStartArguments) {
  auto w = open("D~N1CALL\nS~UO-22\nT~Meeting\nF~/sat/1A.TXT");
  EXPECT_EQ(control<QLineEdit>(*w, 105)->text(), "N1CALL");
  EXPECT_EQ(control<QLineEdit>(*w, 106)->text(), "Re: Meeting");
  EXPECT_EQ(control<QComboBox>(*w, 108)->currentText(), "UO-22");
  EXPECT_EQ(control<QComboBox>(*w, 108)->count(), 2);
  EXPECT_TRUE(control<QRadioButton>(*w, 110)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(*w, 109)->isEnabled());
  EXPECT_FALSE(control<QPushButton>(*w, 222)->isEnabled());
  EXPECT_EQ(control<QLineEdit>(*w, 114)->text(), "4");
  EXPECT_EQ(control<QLineEdit>(*w, 105)->maxLength(), 30);
  EXPECT_EQ(control<QLineEdit>(*w, 106)->maxLength(), 50);
  EXPECT_EQ(control<QLineEdit>(*w, 107)->maxLength(), 50);
  EXPECT_EQ(control<QLineEdit>(*w, 114)->maxLength(), 2);

  auto plain = open("S~AO-16");
  EXPECT_FALSE(control<QCheckBox>(*plain, 109)->isEnabled());
  EXPECT_EQ(plain->windowTitle(), "Quill");
}

TEST_F(QuillWindowTest, FileTypeButtons) {
  auto w = open("S~AO-16");
  // Pairs of control id and file type. They are spelled out because the types do not follow the
  // ids: 121 gives 9 while 122 gives 8.
  const std::pair<int, int> buttons[] = {{110, 0}, {118, 6},  {119, 7},  {122, 8},  {121, 9},
                                         {111, 12}, {123, 14}, {124, 15}, {125, 16}};
  for (auto [id, type] : buttons) {
    control<QRadioButton>(*w, id)->click();
    EXPECT_EQ(w->checkedFileType(), type) << id;
  }
}

// The bar runs against the number: a Sub step raises it and an Add step lowers it. From 98 two Sub
// steps give 99 and stay there, from 2 two Add steps give 1 and stay there. setText changes only
// the field, so a step has to start from the field's text and not from a position the bar
// remembers.
TEST_F(QuillWindowTest, ExpiryArrows) {
  auto w = open("S~AO-16");
  auto* field = control<QLineEdit>(*w, 114);
  auto* bar = control<QScrollBar>(*w, 117);
  field->setText("98");
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(field->text(), "99");
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(field->text(), "99");
  field->setText("2");
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(field->text(), "1");
}

TEST_F(QuillWindowTest, UnknownSatelliteLeavesNoSelection) {
  auto w = open("S~XO-99");
  EXPECT_EQ(control<QComboBox>(*w, 108)->currentIndex(), -1);
  w->send();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "--ERROR--");
  EXPECT_EQ(boxes.shown()[0].text, "No Satellite selected");
  // The mask leaves only the icon bits, so the choice of buttons in the style does not matter
  // here.
  EXPECT_EQ(boxes.shown()[0].style & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
  EXPECT_TRUE(control<QPushButton>(*w, 200)->isEnabled());
}

TEST_F(QuillWindowTest, EditCompressSendAndTellTheEngine) {
  standInEditor(1500);  // beyond the 1000-byte threshold
  std::vector<platform::BusMessage> received;
  // Both endpoints share one class name and differ only in the satellite in their title, so the
  // title decides who gets the message. They exist before the window sends, and received is
  // declared ahead of the handler that holds a reference to it.
  platform::BusEndpoint engine("TAVO:MAIN", "TAVO [AO-16]", [&](const platform::BusMessage& m) {
    received.push_back(m);
    return 0;
  });
  platform::BusEndpoint other("TAVO:MAIN", "TAVO [UO-22]", [&](const platform::BusMessage& m) {
    ADD_FAILURE() << "message " << m.msg << " to the wrong satellite's engine";
    return 0;
  });
  auto w = open("D~N1CALL\nS~AO-16\nT~Meeting");
  station.write(station.corvan / "USERLIST.TXT", "N1CALL Sam\n");

  control<QPushButton>(*w, 200)->click();
  for (int id : {222, 200, 221, 2, 998}) EXPECT_FALSE(control<QPushButton>(*w, id)->isEnabled()) << id;
  // Button 200 coming back is the sign that the editor has ended and its text has been taken in.
  ASSERT_TRUE(waitFor([&] { return control<QPushButton>(*w, 200)->isEnabled(); }));
  EXPECT_TRUE(control<QPushButton>(*w, 222)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(*w, 115)->isChecked()) << "a long text proposes compression";

  control<QPushButton>(*w, 222)->click();
  ASSERT_TRUE(waitFor([&] { return !w->isVisible(); })) << "the composer ends after sending";
  // A wait of its own, since the window may be hidden before the loop has delivered the message.
  ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].msg, shared::messages::kUploadQueued);
  // The literal pins the number on the wire; comparing with the constant alone would still pass if
  // the constant changed.
  EXPECT_EQ(received[0].msg, 2034u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 0);
  // The text after << is evaluated only on failure, when the list has an element, so the index is
  // valid there.
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;

  auto file = shared::readWholeFile(station.sat / "N0CALL01.OUT");
  ASSERT_TRUE(file);
  auto fields = shared::readPfhFields(*file);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->compressionType, 2u);
  EXPECT_EQ(fields->userFileName, "N0CALL01.ZIP");
  EXPECT_EQ(fields->title, "Re: Meeting");
  EXPECT_TRUE(shared::checkPfhFile(*file).headerChecksumOk);
  EXPECT_FALSE(fs::exists(station.corvan / "N0CALL01.MSG"));
  EXPECT_FALSE(fs::exists(station.corvan / "N0CALL01.ZIP"));
  // The sent text is kept under the day of the year.
  int saved = 0;
  // Counts names such as N0CALL01.045: an extension of four characters with its dot, starting with
  // a digit. A .MSG or .ZIP fails the digit test.
  for (auto& e : fs::directory_iterator(station.corvan))
    saved += e.path().stem() == "N0CALL01" && e.path().extension().string().size() == 4 &&
             std::isdigit(static_cast<unsigned char>(e.path().extension().string()[1]));
  EXPECT_EQ(saved, 1);
}

TEST_F(QuillWindowTest, ClosingAnEditedMessageAsks) {
  standInEditor(10);
  auto w = open("S~AO-16");
  w->edit();
  ASSERT_TRUE(waitFor([&] { return w->composer().ReturnProcess() == 0; }));
  // The answer is set before close(), which asks its question and acts on the answer before it
  // returns. Cancel must keep both the window and the file.
  boxes.answer(platform::IDCANCEL);
  w->close();
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Quill");
  EXPECT_TRUE(fs::exists(w->composer().FileName()));
  boxes.answer(platform::IDOK);
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(fs::exists(w->composer().FileName())) << "the unsent message is discarded";
}

TEST_F(QuillWindowTest, WindowCloseFromTheBus) {
  auto w = open("S~AO-16");
  auto me = platform::findWindow("Quill", std::string_view("Quill"));
  ASSERT_TRUE(me);
  platform::BusMessage m;
  m.msg = platform::WM_CLOSE;
  // Posting only queues the message, so the window closes in a later round of the event loop.
  // Nothing was edited, so no answer is scripted.
  ASSERT_TRUE(platform::postMessage(*me, m));
  EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }));
}

}  // namespace
}  // namespace corvan::composer
