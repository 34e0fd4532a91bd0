// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

namespace corvan::browser {

namespace {

// Builds the browser's modal dialogs in code from a few shared helpers for caption, buttons and
// upper-case edits. Controls carry numeric ids, and the search and set-up dialogs read their
// values by looking the controls up by id again, so the id in a constructor and the one in its
// getter must stay the same. buttonRow() connects Cancel and Help itself but leaves OK to the
// constructor, which ties it to accept() or to a check that may keep the dialog open.
constexpr int kHelpButton = 998;
constexpr int kSelectSatelliteHelpContext = 306;
constexpr int kSearchHelpContext = 501;
constexpr int kFindHelpContext = 502;

QPushButton* button(QDialog* d, int id, const QString& text) {
  auto* b = new QPushButton(text, d);
  platform::setControlId(b, id);
  // A push button in a QDialog is auto-default and would take Enter while it has the focus. With
  // that off, Enter goes to OK, the one button buttonRow() makes the default.
  b->setAutoDefault(false);
  return b;
}

// OK, Cancel and (when helpContext > 0) Help in one row.
QHBoxLayout* buttonRow(QDialog* d, bool withCancel, int helpContext, QPushButton** okOut = nullptr) {
  // Made without a parent: the caller's addLayout() takes ownership of the row.
  auto* row = new QHBoxLayout;
  auto* ok = button(d, platform::IDOK, QStringLiteral("OK"));
  ok->setDefault(true);
  row->addWidget(ok);
  if (okOut) *okOut = ok;
  if (withCancel) {
    auto* cancel = button(d, platform::IDCANCEL, QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(cancel);
  }
  if (helpContext > 0) {
    auto* help = button(d, kHelpButton, QStringLiteral("Help"));
    QObject::connect(help, &QPushButton::clicked, d, [d, helpContext] { platform::showHelp(helpContext, QStringLiteral("cabinet.html"), d); });
    row->addWidget(help);
  }
  return row;
}

void prepare(QDialog* d, int resource, const QString& caption) {
  d->setObjectName(QStringLiteral("dialog%1").arg(resource));
  d->setWindowTitle(caption);
  d->setModal(true);
}

// An edit that keeps its text in upper case.
QLineEdit* upperEdit(QDialog* d, int id, int maxLength) {
  auto* e = new QLineEdit(d);
  platform::setControlId(e, id);
  e->setMaxLength(maxLength);
  // textEdited comes only from the operator's typing, not from setText(), so the handler does not
  // call itself. setText() puts the cursor at the end, hence the position is saved and restored;
  // otherwise typing in the middle of a word would jump.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const QString upper = t.toUpper();
    if (upper != t) {
      const int at = e->cursorPosition();
      e->setText(upper);
      e->setCursorPosition(at);
    }
  });
  return e;
}

}  // namespace

SelectSatelliteDialog::SelectSatelliteDialog(const QStringList& names, QWidget* parent) : QDialog(parent) {
  prepare(this, 3, QStringLiteral("Select Satellite"));
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  platform::setControlId(m_list, 101);
  m_list->addItems(names);
  layout->addWidget(m_list);
  QPushButton* ok = nullptr;
  layout->addLayout(buttonRow(this, true, kSelectSatelliteHelpContext, &ok));
  ok->setEnabled(false);
  // Only a name the operator selected enables OK; the list's focus alone
  // selects nothing.
  connect(m_list, &QListWidget::itemSelectionChanged, ok,
          [this, ok] { ok->setEnabled(!m_list->selectedItems().isEmpty()); });
  connect(ok, &QPushButton::clicked, this, [this] { choose(); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
}

// Shared by OK and a double click. The selection is tested again because a double click does not
// pass through the OK button and its enabled state.
void SelectSatelliteDialog::choose() {
  if (!m_list->selectedItems().isEmpty()) accept();
}

// The row equals the position in the names given to the constructor, since the list is filled in
// that order and not sorted. After Cancel the answer is -1 even if a name is still selected.
int SelectSatelliteDialog::chosen() const {
  if (result() != QDialog::Accepted || m_list->selectedItems().isEmpty()) return -1;
  return m_list->row(m_list->selectedItems().front());
}

TextSheetDialog::TextSheetDialog(int resource, const QString& caption, const std::vector<Row>& rows,
                                 const ControlTexts& texts, QWidget* parent)
    : QDialog(parent) {
  prepare(this, resource, caption);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  int line = 0;
  for (const Row& r : rows) {
    auto* value = new QLabel(this);
    platform::setControlId(value, r.id);
    value->setFont(fixed);
    // Left to itself a QLabel guesses the format and would draw text that looks like HTML as
    // markup.
    value->setTextFormat(Qt::PlainText);
    // Texts are matched to rows by id, not by position, and taken as Latin-1, one character per
    // byte. A row whose id has no text stays blank; if an id came twice, the last text would
    // stand.
    for (const auto& [id, text] : texts)
      if (id == r.id) value->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    if (r.label) {
      grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), line, 0);
      grid->addWidget(value, line, 1);
    } else {
      // A row without a label lets its value span both columns.
      grid->addWidget(value, line, 0, 1, 2);
    }
    ++line;
  }
  layout->addLayout(grid);
  QPushButton* ok = nullptr;
  layout->addLayout(buttonRow(this, false, 0, &ok));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The order here is the order on the screen. The ids only pick the texts, so the step from 12 to
// 15 leaves no empty row.
std::vector<TextSheetDialog::Row> messageInformationRows() {
  return {{101, "File Number"}, {2, "From"},        {3, "To"},          {4, "Title"},        {5, "Keywords"},
          {6, "Uploaded at"},   {7, "Filetype"},    {8, "Filename"},    {9, "Filesize"},     {10, "File status"},
          {11, "% complete"},   {12, "Compressed by"}, {15, "Uploader"}, {102, nullptr}};
}

std::vector<TextSheetDialog::Row> statisticsRows() {
  return {{101, "Number of files loaded"},     {2, "Number of USER files"},    {3, "Number of BBS files"},
          {4, "Number of LOG files"},          {5, "Number of compressed files"},
          {6, "Number of PKPAKed files"},      {7, "Number of PKZIPed files"}, {8, "Number of LHAed files"},
          {9, "Number of other types"},        {10, "Files marked for download"},
          {102, "Files currently displayed"}};
}

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent) {
  prepare(this, 6, QStringLiteral("File Search"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The ids are the ones fields() asks for; the length is the most characters the edit takes.
  const struct {
    int id;
    const char* label;
    int length;
  } kFields[] = {{103, "To", 10}, {104, "From", 10}, {105, "Title", 10}, {106, "Keywords", 10}, {107, "Filetype", 3}};
  int line = 0;
  for (const auto& f : kFields) {
    grid->addWidget(new QLabel(QString::fromUtf8(f.label), this), line, 0);
    grid->addWidget(upperEdit(this, f.id, f.length), line, 1);
    ++line;
  }
  layout->addLayout(grid);
  QPushButton* ok = nullptr;
  layout->addLayout(buttonRow(this, true, kSearchHelpContext, &ok));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The values are passed by position: To, From, Title, Keywords, Filetype. Upper case is applied
// once more because text set by the program does not pass through the textEdited handler of
// upperEdit(). A control that is not found counts as an empty field.
SearchFields SearchDialog::fields() const {
  auto text = [this](int id) {
    auto* e = platform::findControl<QLineEdit>(this, id);
    return e ? e->text().toUpper().toStdString() : std::string();
  };
  return SearchFields{text(103), text(104), text(105), text(106), text(107)};
}

FindDialog::FindDialog(QWidget* parent, std::function<bool(const QString&)> onOk) : QDialog(parent) {
  prepare(this, 7, QStringLiteral("Find File"));
  auto* layout = new QVBoxLayout(this);
  auto* edit = upperEdit(this, 101, 8);
  // Small letters are let through because the validator sees a key before upperEdit() raises it:
  // typing "a" is accepted first and then becomes "A".
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), edit));
  layout->addWidget(edit);
  QPushButton* ok = nullptr;
  layout->addLayout(buttonRow(this, true, kFindHelpContext, &ok));
  // OK is not disabled for an empty edit, so onOk must cope with an empty text. When it answers
  // false the dialog stays open with the text as typed, for another try.
  connect(ok, &QPushButton::clicked, this, [this, edit, onOk = std::move(onOk)] {
    if (onOk(edit->text())) accept();
  });
}

SetupDialog::SetupDialog(int maxPfhFiles, int maxMessages, bool markNever, bool loadBbs, QWidget* parent)
    : QDialog(parent), m_startPfh(maxPfhFiles), m_startMessages(maxMessages) {
  prepare(this, 25, QStringLiteral("Cabinet Setup"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Typed text is digits only and at most 3 or 4 of them, so it stays within 999 or 9999 and
  // toInt() in the getters cannot overflow.
  auto number = [this](int id, int digits, int value) {
    auto* e = new QLineEdit(QString::number(value), this);
    platform::setControlId(e, id);
    e->setMaxLength(digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
  };
  grid->addWidget(new QLabel(QStringLiteral("Maximum PFH Files"), this), 0, 0);
  grid->addWidget(number(100, 3, maxPfhFiles), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Maximum Messages"), this), 1, 0);
  grid->addWidget(number(101, 4, maxMessages), 1, 1);
  layout->addLayout(grid);
  auto check = [this, layout](int id, const char* text, bool on) {
    auto* c = new QCheckBox(QString::fromUtf8(text), this);
    platform::setControlId(c, id);
    c->setChecked(on);
    layout->addWidget(c);
  };
  check(102, "Mark files NEVER after deleting", markNever);
  check(103, "Load BBS messages into Cabinet", loadBbs);
  QPushButton* ok = nullptr;
  layout->addLayout(buttonRow(this, true, 0, &ok));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Only an empty edit falls back to the starting value: with a start of 300, clearing the edit
// gives 300, while typing 0 gives 0.
int SetupDialog::maxPfhFiles() const {
  const QString t = platform::findControl<QLineEdit>(this, 100)->text();
  return t.isEmpty() ? m_startPfh : t.toInt();
}

int SetupDialog::maxMessages() const {
  const QString t = platform::findControl<QLineEdit>(this, 101)->text();
  return t.isEmpty() ? m_startMessages : t.toInt();
}

bool SetupDialog::markNever() const { return platform::findControl<QCheckBox>(this, 102)->isChecked(); }
bool SetupDialog::loadBbs() const { return platform::findControl<QCheckBox>(this, 103)->isChecked(); }

}  // namespace corvan::browser
