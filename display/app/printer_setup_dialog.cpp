// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printer_setup_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <corvan/platform/ui.h>

#include "core/config.h"

namespace corvan::display {

namespace {

// Builds the Printer Setup form from the stored print settings and writes the edited values back
// on OK. Each radio button's id is the very number kept in the profile, so radioGroup can check
// the stored choice and accept can save checkedId without a translation table. A stored number
// that matches no button leaves its group unchecked, and accept then has to supply a value. The
// margins travel as text in the fixed order left, right, top, bottom.
QButtonGroup* radioGroup(QWidget* dialog, QGroupBox* box, std::initializer_list<std::pair<int, const char*>> buttons,
                         int checked) {
  auto* group = new QButtonGroup(dialog);
  group->setExclusive(true);
  auto* layout = new QVBoxLayout(box);
  for (const auto& [id, text] : buttons) {
    auto* b = new QRadioButton(QString::fromLatin1(text), box);
    platform::setControlId(b, id);
    group->addButton(b, id);
    layout->addWidget(b);
    if (id == checked) b->setChecked(true);
  }
  return group;
}

}  // namespace

PrinterSetupDialog::PrinterSetupDialog(platform::Profile ini, QWidget* parent)
    : QDialog(parent), m_ini(std::move(ini)) {
  setWindowTitle(QStringLiteral("Printer Setup"));
  platform::setControlId(this, 1);
  const PrintSettings s = readPrintSettings(m_ini);

  auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
  auto* grid = new QGridLayout(margins);
  const std::pair<int, const char*> edits[] = {{setup_id::kLeft, "Left"},
                                               {setup_id::kRight, "Right"},
                                               {setup_id::kTop, "Top"},
                                               {setup_id::kBottom, "Bottom"}};
  // Runs parallel to edits, and the index also becomes the slot in m_margins that accept reads by
  // number, so a change of order must be made in all three places. The pointers refer into s,
  // which lives until the constructor ends.
  const std::string* values[] = {&s.left, &s.right, &s.top, &s.bottom};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(edits[i].second), margins), i, 0);
    auto* e = new QLineEdit(QString::fromStdString(*values[i]), margins);
    // The profile functions keep four characters of a margin, so a longer entry would be cut when
    // stored.
    e->setMaxLength(4);
    e->setFixedWidth(60);
    platform::setControlId(e, edits[i].first);
    m_margins[i] = e;
    grid->addWidget(e, i, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), margins), i, 2);
  }

  auto* pageBox = new QGroupBox(QStringLiteral("Page numbers"), this);
  m_pageNumbers = radioGroup(this, pageBox,
                             {{print_choice::kPageTop, "Top"},
                              {print_choice::kPageBottom, "Bottom"},
                              {print_choice::kPageNone, "None"}},
                             s.pageNumbers);
  auto* headerBox = new QGroupBox(QStringLiteral("Header"), this);
  m_headers = radioGroup(this, headerBox,
                         {{print_choice::kHeaderFirst, "First page"},
                          {print_choice::kHeaderEvery, "Every page"},
                          {print_choice::kHeaderNone, "None"}},
                         s.headers);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  platform::setControlId(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  platform::setControlId(cancel, 2);
  // The clicked signal reaches the override below, which stores the settings before closing.
  // Cancel goes to the inherited reject, which leaves the profile alone.
  connect(ok, &QPushButton::clicked, this, &PrinterSetupDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &PrinterSetupDialog::reject);

  auto* choices = new QVBoxLayout;
  choices->addWidget(pageBox);
  choices->addWidget(headerBox);
  auto* top = new QHBoxLayout;
  top->addWidget(margins);
  top->addLayout(choices);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);
}

// Collects the fields into a fresh PrintSettings and stores them before the base class closes the
// dialog. The margin text is not checked here; marginMillimetres copes with odd input when a page
// is laid out.
void PrinterSetupDialog::accept() {
  PrintSettings s;
  s.left = m_margins[0]->text().toStdString();
  s.right = m_margins[1]->text().toStdString();
  s.top = m_margins[2]->text().toStdString();
  s.bottom = m_margins[3]->text().toStdString();
  // checkedId gives -1 when no button is checked, which becomes 0. That matches neither
  // kHeaderFirst nor kHeaderEvery, so layoutPages prints no header block.
  s.headers = std::max(m_headers->checkedId(), 0);
  // With no page number button checked the job prints none, so that is stored.
  s.pageNumbers = m_pageNumbers->checkedId() > 0 ? m_pageNumbers->checkedId() : print_choice::kPageNone;
  writePrintSettings(m_ini, s);
  QDialog::accept();
}

}  // namespace corvan::display
