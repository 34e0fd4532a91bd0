// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "temp_home.h"

namespace corvan::platform {
namespace {

// Covers message boxes, lookup of controls and commands by number, and the help window, without
// needing a display. Message boxes are tested at three levels: the style bits alone, a scripted
// host that answers in place of a user, and the Qt host with a real button click. The tests share
// one QApplication, created on first use after the scratch home is set and kept until the process
// ends, because the widgets cannot exist without it. The current message box host is shared state
// too, so the scripted one is installed only for a block.
QApplication& app() {
  static int argc = 1;
  static char name[] = "ui_test";
  static char* argv[] = {name, nullptr};
  // Run by hand, outside ctest, the binary needs no display either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class UiTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    app();
  }
};

TEST_F(UiTest, ButtonsDefaultsAndEscapeFollowTheStyle) {
  struct Case {
    unsigned style;
    std::vector<int> choices;
    int def;
    int escape;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, {IDYES, IDNO}, IDNO, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO},  // out of range: the first
  };
  // The style fixes three things: the buttons in order, the default one, and the answer for
  // Escape. Escape gives Cancel where there is one, otherwise No or Abort, and OK for a lone OK
  // button. A default position past the last button falls back to the first, so the third of Yes
  // and No becomes Yes.
  for (const Case& c : cases) {
    MessageBoxRequest r;
    r.style = c.style;
    EXPECT_EQ(r.choices(), c.choices) << c.style;
    EXPECT_EQ(r.defaultChoice(), c.def) << c.style;
    EXPECT_EQ(r.escapeChoice(), c.escape) << c.style;
  }
}

TEST_F(UiTest, ScriptedHostSeesAndAnswersEveryBox) {
  ScriptedMessageBoxHost host;
  {
    ScopedMessageBoxHost scope(host);
    host.answer(IDNO);
    EXPECT_EQ(messageBox("Delete Files", "Delete 3 files?", MB_YESNO, MB_ICONQUESTION), IDNO);
    // The queued IDNO was used up by the first box. With no answer left, the host returns the
    // box's default, here the second button, Cancel.
    EXPECT_EQ(messageBox("--ERROR--", "Cannot open file", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[0].caption, "Delete Files");
    EXPECT_EQ(host.shown()[0].text, "Delete 3 files?");
    // The two separate style arguments reach the host joined into one value.
    EXPECT_EQ(host.shown()[0].style, MB_YESNO | MB_ICONQUESTION);
  }
  // Out of scope the default host is back; offscreen it answers by itself.
  EXPECT_EQ(&messageBoxHost(), &messageBoxHost());
  EXPECT_NE(&messageBoxHost(), static_cast<MessageBoxHost*>(&host));
  EXPECT_EQ(messageBox("WARNING", "headless", MB_YESNO | MB_DEFBUTTON2), IDNO);
  // The count is still 2, which proves that the last box did not go to the scripted host.
  EXPECT_EQ(host.shown().size(), 2u);
}

TEST_F(UiTest, QtHostMapsTheClickedButton) {
  QtMessageBoxHost host;
  struct Case {
    unsigned style;
    QMessageBox::StandardButton click;
    int expected;
  } cases[] = {
      {MB_YESNO, QMessageBox::No, IDNO},
      {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
      {MB_ABORTRETRYIGNORE, QMessageBox::Retry, IDRETRY},
      {MB_OK | MB_ICONHAND, QMessageBox::Ok, IDOK},
  };
  for (const Case& c : cases) {
    QString caption;
    // The click has to be queued before show is called, because show does not return until the box
    // is closed. The timer then fires inside the box's own event loop, where the box is the active
    // modal widget.
    QTimer::singleShot(0, &app(), [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // The title is copied while the box is open and compared after show has returned.
      caption = box->windowTitle();
      ASSERT_NE(box->button(c.click), nullptr);
      box->button(c.click)->click();
    });
    MessageBoxRequest r;
    r.caption = "Print Error";
    r.text = "Error getting HDC";
    r.style = c.style;
    EXPECT_EQ(host.show(r), c.expected) << c.style;
    EXPECT_EQ(caption, "Print Error");
  }
}

TEST_F(UiTest, ControlsAndCommandsAreFoundById) {
  QDialog dialog;
  auto* group = new QGroupBox(&dialog);
  auto* ok = new QPushButton("OK", group);
  setControlId(ok, 1);
  auto* deep = new QPushButton("Browse", group);
  setControlId(deep, 104);
  EXPECT_EQ(ok->objectName(), "id1");
  // The search has to go below direct children, since both buttons sit inside the group box.
  EXPECT_EQ(findControl(&dialog, 1), ok);
  EXPECT_EQ(findControl<QPushButton>(&dialog, 104), deep);
  // The id exists but belongs to a button, so asking for a group box gives null instead of a
  // wrongly typed pointer.
  EXPECT_EQ(findControl<QGroupBox>(&dialog, 104), nullptr);  // wrong type
  EXPECT_EQ(findControl(&dialog, 105), nullptr);
  EXPECT_EQ(findControl(nullptr, 1), nullptr);

  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu("&File");
  QAction* print = file->addAction("&Print");
  setCommandId(print, 201);
  QAction* plain = file->addAction("About");
  EXPECT_EQ(commandId(print), 201);
  // 0 stands for an action that was given no id.
  EXPECT_EQ(commandId(plain), 0);
  EXPECT_EQ(findAction(&window, 201), print);
  EXPECT_EQ(findAction(&window, 202), nullptr);
}

TEST_F(UiTest, HelpOpensThePageAtTheContextAnchor) {
  auto dir = root() / "help";
  std::filesystem::create_directories(dir);
  std::string page = "<html><body><p><a name=\"ctx0\"></a>Contents</p>";
  // The filler puts the second anchor far below the first, so the two contexts are well apart on
  // the page.
  for (int i = 0; i < 200; ++i) page += "<p>filler line</p>";
  page += "<h2><a name=\"ctx510\"></a>Satellite settings</h2></body></html>";
  writeFile(dir / "corvan.html", page);
  ::setenv("CORVAN_HELP_DIR", dir.c_str(), 1);

  EXPECT_EQ(helpDir(), dir);
  QUrl url = helpUrl(510);
  EXPECT_EQ(url.toLocalFile().toStdString(), (dir / "corvan.html").string());
  EXPECT_EQ(url.fragment(), "ctx510");
  // Context 0 opens the page without an anchor, even though this page contains one named ctx0.
  EXPECT_TRUE(helpUrl(0).fragment().isEmpty());
  // A page that is not in the help folder gives an empty URL, not one that leads nowhere.
  EXPECT_TRUE(helpUrl(1, "missing.html").isEmpty());

  HelpWindow* w = showHelp(510);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->browser()->source().fragment(), "ctx510");
  EXPECT_TRUE(w->browser()->toPlainText().contains("Satellite settings"));
  // A second call returns the window already open, so the pointer must be the same although the
  // context differs.
  EXPECT_EQ(showHelp(0), w);  // one help window per program
  ::unsetenv("CORVAN_HELP_DIR");
}

}  // namespace
}  // namespace corvan::platform
