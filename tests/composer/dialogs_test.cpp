// SPDX-License-Identifier: GPL-3.0-or-later
// Attach Files and the operator-name dialog, driven by control id, and what
// the main form does with the attach proposal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <corvan/platform/ui.h>

#include "app/attach_dialog.h"
#include "app/name_dialog.h"
#include "app/quill_window.h"
#include "composer_fixture.h"
#include "window_fixture.h"

namespace corvan::composer {
namespace {

namespace fs = std::filesystem;
using platform::findControl;

using testing::app;

// Builds the composer's windows directly and compares the texts and states of their controls with
// the data behind them. AttachDialog works on the Attachments object and folder path handed to it,
// so the tests read its results straight from those two. A row must be made current with select()
// before addSelected() or removeSelected() has anything to act on. The fixture lays out a small
// folder tree before each test.
QStringList entries(QListWidget* list) {
  QStringList s;
  for (int i = 0; i < list->count(); ++i) s << list->item(i)->text();
  return s;
}

// Takes the first row whose text matches exactly. Without a match the current row stays as it was,
// so callers assert the result: otherwise the next add or remove would act on an older choice.
bool select(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() == text) {
      list->setCurrentRow(i);
      return true;
    }
  }
  return false;
}

class QuillDialogs : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is built, so app() comes first. The
  // names are chosen for their edge cases: ba.txt ends in a.txt, .hidden must not be listed, and
  // Pic.GIF has mixed case.
  void SetUp() override {
    app();
    fs::create_directories(st.root / "files" / "sub");
    st.write(st.root / "files" / "a.txt", "a");
    st.write(st.root / "files" / "ba.txt", "ba");
    st.write(st.root / "files" / ".hidden", "h");
    st.write(st.root / "files" / "sub" / "Pic.GIF", "gif");
    dir = st.root / "files";
  }
  testing::Station st;
  // The dialog changes this path as it moves between folders, so expectations built from it mean
  // the folder shown at that moment.
  fs::path dir;
};

TEST_F(QuillDialogs, AttachBrowsesAddsAndRemoves) {
  Attachments files;
  AttachDialog d(files, dir, nullptr);
  auto* list = findControl<QListWidget>(&d, 104);
  auto* attached = findControl<QListWidget>(&d, 105);
  auto* add = findControl<QPushButton>(&d, 201);
  auto* remove = findControl<QPushButton>(&d, 202);
  ASSERT_TRUE(list && attached && add && remove);
  EXPECT_EQ(d.windowTitle(), "Attach Files");
  // Files come first, then folders in brackets, with the parent last; .hidden is left out.
  EXPECT_EQ(entries(list), (QStringList{"a.txt", "ba.txt", "[sub]", "[..]"}));
  EXPECT_EQ(findControl<QLabel>(&d, 106)->text().toStdString(), dir.string());
  EXPECT_FALSE(remove->isEnabled());

  d.addSelected();  // nothing selected: nothing happens
  EXPECT_EQ(files.count(), 0);

  ASSERT_TRUE(select(list, "[sub]"));
  // On a bracketed row addSelected() changes folder and attaches nothing.
  d.addSelected();
  EXPECT_EQ(dir, st.root / "files" / "sub");
  EXPECT_EQ(entries(list), (QStringList{"Pic.GIF", "[..]"}));
  ASSERT_TRUE(select(list, "Pic.GIF"));
  d.addSelected();
  EXPECT_EQ(files.slot(0), (st.root / "files" / "sub" / "Pic.GIF").string());
  EXPECT_TRUE(remove->isEnabled());
  ASSERT_TRUE(select(list, "[..]"));
  // Going up sets dir back to files, which the paths built from dir further down rely on.
  d.addSelected();
  ASSERT_TRUE(select(list, "ba.txt"));
  d.addSelected();
  EXPECT_EQ(entries(attached), (QStringList{"Pic.GIF", "ba.txt"}));
  EXPECT_FALSE(add->isEnabled()) << "two files are the most";
  ASSERT_TRUE(select(list, "a.txt"));
  // The call bypasses the disabled button, so addSelected() itself has to refuse a third file.
  d.addSelected();
  EXPECT_EQ(files.count(), 2);

  // Removing the first leaves the second where it is; the next file fills the first slot.
  ASSERT_TRUE(select(attached, "Pic.GIF"));
  d.removeSelected();
  EXPECT_TRUE(files.slot(0).empty());
  EXPECT_TRUE(add->isEnabled());
  ASSERT_TRUE(select(list, "a.txt"));
  d.addSelected();
  EXPECT_EQ(files.slot(0), (dir / "a.txt").string());
  EXPECT_EQ(files.slot(1), (dir / "ba.txt").string());

  // Removing a.txt does not take ba.txt.
  ASSERT_TRUE(select(attached, "a.txt"));
  d.removeSelected();
  EXPECT_EQ(files.count(), 1);
  // Slot 0 is empty by now and ba.txt sits in slot 1; first() passes over the empty slot.
  EXPECT_EQ(files.first(), (dir / "ba.txt").string());

  // There is no Cancel: closing the dialog counts as OK.
  d.reject();
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The folder and the attachments both outlive a dialog: a new one lists what was attached before,
// and Remove is enabled from the start.
TEST_F(QuillDialogs, AttachReopensInTheLastFolder) {
  Attachments files;
  files.add((dir / "a.txt").string());
  fs::path where = dir / "sub";
  AttachDialog d(files, where, nullptr);
  EXPECT_EQ(entries(findControl<QListWidget>(&d, 104)), (QStringList{"Pic.GIF", "[..]"}));
  EXPECT_EQ(entries(findControl<QListWidget>(&d, 105)), (QStringList{"a.txt"}));
  EXPECT_TRUE(findControl<QPushButton>(&d, 202)->isEnabled());
}

TEST_F(QuillDialogs, ProposalReachesTheForm) {
  QuillWindow w(st.ini(), "S~AO-16");
  w.composer().attachments().add((dir / "sub" / "Pic.GIF").string());
  // The dialog opens modally; close it as soon as it shows.
  QTimer::singleShot(0, [] {
    // The timer must be set before attach(), which does not return until the dialog is closed; the
    // dialog's own event loop then runs this.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<AttachDialog*>(top)) d->accept();
  });
  w.attach();
  EXPECT_TRUE(findControl<QRadioButton>(&w, 123)->isChecked()) << "(14) GIF File";
  EXPECT_FALSE(findControl<QRadioButton>(&w, 110)->isChecked());
  EXPECT_FALSE(findControl<QCheckBox>(&w, 115)->isChecked()) << "a GIF is not packed again";
  auto* send = findControl<QPushButton>(&w, 222);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_TRUE(send->isDefault());
}

TEST_F(QuillDialogs, OperatorName) {
  NameDialog d("N1CALL", nullptr);
  EXPECT_EQ(d.windowTitle(), "Get Operator Name [N1CALL]");
  auto* edit = findControl<QLineEdit>(&d, 101);
  ASSERT_TRUE(edit);
  edit->setText(QString(25, 'n'));
  EXPECT_EQ(d.name(), std::string(19, 'n'));
  bool text = false;
  // The label is searched for by its text among all labels of the dialog.
  for (QLabel* l : d.findChildren<QLabel*>())
    text |= l->text() == "The name for the operator of this station is unknown. Please enter it here.";
  EXPECT_TRUE(text);
  for (int id : {1, 2, 998}) EXPECT_NE(findControl<QPushButton>(&d, id), nullptr) << id;
}

}  // namespace
}  // namespace corvan::composer
