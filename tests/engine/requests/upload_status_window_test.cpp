// SPDX-License-Identifier: GPL-3.0-or-later
// The Upload Status window offscreen, driven by control id.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "app/upload_status_window.h"
#include "requests_fixture.h"

namespace corvan::engine::test {
namespace {

// Runs the real window against the in-memory engine and finds its widgets by object names built
// from "id" and the control number. A test sets fields of the upload state, opens the window
// through the engine, then reads labels or acts as the user and checks settings, status pane or
// frames sent. The engine keeps a pointer to the window as its view, so the pointer is set after
// the engine starts and cleared before the window goes.
class UploadWindowTest : public RequestsTest {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "upload_status_window_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    // start() creates the engine the window refers to, so it comes first. The keys are appended to
    // the comms section, where "[TAVO]" opens a section of its own.
    start("", "[TAVO]\nUpload xLeft=120\nUpload yTop=80\n");
    window = std::make_unique<app::UploadStatusWindow>(*engine);
    setUploadStatusView(*engine, window.get());
  }
  void TearDown() override {
    setUploadStatusView(*engine, nullptr);
    window.reset();
  }
  QString text(int id) {
    auto* l = window->dialog()->findChild<QLabel*>(QStringLiteral("id%1").arg(id));
    return l ? l->text() : QStringLiteral("<none>");
  }
  void settle() {
    // Handling one event can post another, hence several rounds.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  std::unique_ptr<app::UploadStatusWindow> window;
};

TEST_F(UploadWindowTest, OpensAtItsPlaceWithTheCurrentValues) {
  upload().fileName = "2A.PUL";
  upload().length = 5000;
  upload().position = 1000;
  upload().bytesToUpload = 4000;
  openUploadWindow(*engine);
  ASSERT_TRUE(window->isOpen());
  auto* d = window->dialog();
  EXPECT_EQ(d->windowTitle(), "Upload Status");
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(d->frameGeometry().topLeft(), QPoint(120, 80));
  EXPECT_EQ(text(101), "2A.PUL");
  EXPECT_EQ(text(102), "5000");
  EXPECT_EQ(text(103), "1000");
  EXPECT_EQ(text(104), "4000");
  EXPECT_EQ(sink.lastStatus(StatusPane::Upload), "");

  d->move(300, 200);
  settle();
  EXPECT_EQ(engine->settings.uploadXLeft, 300);
  EXPECT_EQ(engine->settings.uploadYTop, 200);
}

TEST_F(UploadWindowTest, FollowsTheFileAsItIsRenamed) {
  upload().fileName = "big.out";
  openUploadWindow(*engine);
  ASSERT_TRUE(window->isOpen());
  EXPECT_EQ(text(101), "BIG.OUT");
  // The satellite gave it a number: the queued file is 104.PUL now.
  upload().fileName = "104.PUL";
  // Nothing tells the window of the new name, so it has to notice by itself; the wait is real
  // time, at most 5 s.
  QElapsedTimer t;
  t.start();
  while (text(101) != "104.PUL" && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(text(101), "104.PUL");
}

TEST_F(UploadWindowTest, NeverMovedItOpensBesideTheMainWindow) {
  engine->settings.uploadXLeft = 10;  // the place of a window never moved
  engine->settings.uploadYTop = 57;
  // As the program makes it: without a parent, the main window shown.
  QMainWindow main;
  main.setGeometry(10, 57, 580, 288);
  main.show();
  app::UploadStatusWindow beside(*engine);
  setUploadStatusView(*engine, &beside);
  openUploadWindow(*engine);
  ASSERT_TRUE(beside.isOpen());
  const QRect over = beside.dialog()->frameGeometry().intersected(main.frameGeometry());
  EXPECT_TRUE(over.isEmpty()) << "the window lies over the main window's panes";
  // Put back before beside is destroyed at the end of the scope, or the engine would keep a
  // dangling view.
  setUploadStatusView(*engine, window.get());
}

TEST_F(UploadWindowTest, MinimisingClosesItAndLeavesTheMark) {
  openUploadWindow(*engine);
  window->dialog()->showMinimized();
  settle();
  EXPECT_FALSE(window->isOpen());
  EXPECT_EQ(sink.lastStatus(StatusPane::Upload), "U");
}

TEST_F(UploadWindowTest, AbortStopsTheUploadAtOnce) {
  upload().inProgress = true;
  connect();
  openUploadWindow(*engine);
  auto* abort = window->dialog()->findChild<QPushButton*>("id541");
  ASSERT_NE(abort, nullptr);
  QTest::mouseClick(abort, Qt::LeftButton);
  settle();
  EXPECT_FALSE(window->isOpen());
  // Disconnected without waiting for the BBS to answer.
  EXPECT_EQ(link().state, link_state::kDisconnected);
  EXPECT_EQ(upload().attemptCounter, 3);
  const auto out = sent();
  ASSERT_FALSE(out.empty());
  // 0x53 is DISC (0x43) with the poll bit 0x10 set.
  EXPECT_EQ(out.back().control, 0x53);
}

}  // namespace
}  // namespace corvan::engine::test
