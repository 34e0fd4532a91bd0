// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/toolbar.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace corvan::shared {
namespace {

// Drives a three-button Toolbar with synthetic mouse events and checks button states, passed
// commands and painted pixels. SetUp builds a new parent, bar and set of records for each test and
// connects the command signal to a recorder, so tests read the passed ids from clicks. Events go
// straight to the button widget through sendEvent and are handled before the call returns, so a
// state can be checked on the next line. The application has to exist before a pixmap or widget is
// made, hence the call to app at the start of SetUp.
QApplication& app() { return browser::fixture::offscreenApp("toolbar_tests"); }

// The 24 by 24 size is also the button size the geometry test expects, so change both together.
QPixmap solid(QColor c) {
  QPixmap p(24, 24);
  p.fill(c);
  return p;
}

struct Clicks {
  std::vector<int> ids;
};

class ToolbarWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    parent = std::make_unique<QWidget>();
    ToolbarButtonRecord status;
    status.commandId = 204;
    status.x = 10;
    status.y = 6;
    // State 2 lies outside the cycle of two (0 and 1), so the first click enters the cycle at 0.
    status.state = 2;
    status.cycleCount = 2;
    for (int i = 0; i < 3; ++i) status.states[i] = solid(QColor(10 * i, 0, 0));
    status.pressed = solid(Qt::yellow);
    ToolbarButtonRecord push;
    push.commandId = 105;
    push.x = 40;
    push.y = 6;
    push.cycleCount = 1;
    push.states[0] = solid(Qt::gray);
    push.pressed = solid(Qt::darkGray);
    ToolbarButtonRecord fixed;
    fixed.commandId = 300;
    fixed.x = 70;
    fixed.cycleCount = 0;
    fixed.state = 1;
    // The parent widget owns the bar, so the raw pointer is good as long as parent is and must not
    // be deleted by itself.
    bar = new Toolbar(parent.get(), QSize(200, 36), 92, {status, push, fixed});
    QObject::connect(bar, &Toolbar::command, bar, [this](int id, int, QWidget*) { clicks.ids.push_back(id); });
  }

  void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons still down after the event, so a release carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // The id must belong to a button of the bar, as the pointer is used unchecked. Point 5,5 is
  // inside the button for both events, which makes it a full click.
  void click(int id) {
    auto* b = bar->button(id);
    mouse(b, QEvent::MouseButtonPress, {5, 5});
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
  }

  std::unique_ptr<QWidget> parent;
  Toolbar* bar = nullptr;
  Clicks clicks;
};

TEST_F(ToolbarWidget, ButtonsAreNamedAndPlacedByTheirRecords) {
  EXPECT_EQ(bar->objectName(), "id92");
  auto* b = bar->findChild<ToolbarButton*>("id204");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->geometry(), QRect(10, 6, 24, 24));
  EXPECT_EQ(bar->buttonState(204), 2);
  EXPECT_EQ(bar->buttonState(999), -1);
}

TEST_F(ToolbarWidget, ClickCyclesAndPassesTheCommand) {
  struct Step {
    int id;
    int stateAfter;
  };
  // The status button starts idle (2) and then cycles 0, 1, 0; the push
  // button always returns to 0; a button of cycle count 0 keeps its state.
  const Step steps[] = {{204, 0}, {204, 1}, {204, 0}, {105, 0}, {105, 0}, {300, 1}};
  // The steps share one bar, so their order counts: the third click on 204 gives 0 only because
  // the second left it at 1.
  for (const auto& s : steps) {
    click(s.id);
    EXPECT_EQ(bar->buttonState(s.id), s.stateAfter) << s.id;
  }
  EXPECT_EQ(clicks.ids, (std::vector<int>{204, 204, 204, 105, 105, 300}));
}

TEST_F(ToolbarWidget, PressedWhileHeldAndReleaseOutsideCancels) {
  bar->setButtonState(204, 1);
  auto* b = bar->button(204);
  mouse(b, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(bar->buttonState(204), kToolbarPressed);
  EXPECT_TRUE(b->isCaptured());
  mouse(b, QEvent::MouseMove, {40, 5});  // outside: the saved state shows
  EXPECT_EQ(bar->buttonState(204), 1);
  mouse(b, QEvent::MouseMove, {6, 6});  // back inside
  EXPECT_EQ(bar->buttonState(204), kToolbarPressed);
  mouse(b, QEvent::MouseMove, {-3, 5});
  // A release inside would have cycled 1 to 0 and passed the command.
  mouse(b, QEvent::MouseButtonRelease, {-3, 5});
  EXPECT_FALSE(b->isCaptured());
  EXPECT_EQ(bar->buttonState(204), 1);
  EXPECT_TRUE(clicks.ids.empty());
}

TEST_F(ToolbarWidget, DisabledButtonsAndOtherMouseButtonsDoNothing) {
  bar->setButtonState(105, -1);
  click(105);
  // An unknown id also reads as -1, so this value alone does not tell a disabled button from a
  // missing one.
  EXPECT_EQ(bar->buttonState(105), -1);
  auto* b = bar->button(204);
  mouse(b, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  mouse(b, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
  EXPECT_EQ(bar->buttonState(204), 2);
  EXPECT_TRUE(clicks.ids.empty());
}

TEST_F(ToolbarWidget, SetStateChangesStateAndSavedState) {
  EXPECT_TRUE(bar->setButtonState(204, 1));
  EXPECT_EQ(bar->record(204)->savedState, 1);
  click(204);  // 1 -> 0
  EXPECT_EQ(bar->buttonState(204), 0);
  EXPECT_FALSE(bar->setButtonState(999, 1));
}

TEST_F(ToolbarWidget, ChildCommandsReachTheMainWindow) {
  // The child is destroyed at the end of the test, before its parent bar, and so leaves the bar's
  // child list without a second delete.
  QWidget child(bar);
  // No record has id 93: the bar passes a child's command on without looking for a button.
  bar->passCommand(93, 1, &child);
  EXPECT_EQ(clicks.ids, std::vector<int>{93});
}

TEST_F(ToolbarWidget, PaintsGreyWithARaisedEdge) {
  const QImage img = bar->grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));
  // The bar is 200 by 36, so x 198 and y 34 are one pixel in from the right and bottom edges.
  EXPECT_EQ(img.pixelColor(198, 20), QColor(128, 128, 128));
  EXPECT_EQ(img.pixelColor(100, 34), QColor(128, 128, 128));
  EXPECT_EQ(img.pixelColor(150, 20), QColor(192, 192, 192));
  // A button shows the picture of its state.
  EXPECT_EQ(img.pixelColor(45, 10), QColor(Qt::gray));
}

}  // namespace
}  // namespace corvan::shared
