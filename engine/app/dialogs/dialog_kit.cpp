// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/dialog_kit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <corvan/platform/ui.h>

namespace corvan::engine::dialogs {

void prepareDialog(QDialog& dialog, int dialogId, const QString& caption) {
  dialog.setObjectName(QStringLiteral("dialog%1").arg(dialogId));
  dialog.setWindowTitle(caption);
  dialog.setModal(true);
}

QLineEdit* makeEdit(QWidget* parent, int id, int maxLength, EditKind kind) {
  auto* e = new QLineEdit(parent);
  platform::setControlId(e, id);
  e->setMaxLength(maxLength);
  QString pattern;
  switch (kind) {
    case EditKind::Digits: pattern = QStringLiteral("[0-9]*"); break;
    case EditKind::SignedDigits: pattern = QStringLiteral("-?[0-9]*"); break;
    case EditKind::Hex: pattern = QStringLiteral("[0-9A-Fa-f]*"); break;
    case EditKind::Text: break;
  }
  if (!pattern.isEmpty()) e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
  // Room for the allowed characters and a little more.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 12);
  return e;
}

QCheckBox* makeCheck(QWidget* parent, int id, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  platform::setControlId(c, id);
  return c;
}

QRadioButton* makeRadio(QWidget* parent, int id, const QString& text) {
  auto* r = new QRadioButton(text, parent);
  platform::setControlId(r, id);
  return r;
}

QPushButton* makeButton(QWidget* parent, int id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  platform::setControlId(b, id);
  b->setAutoDefault(false);
  return b;
}

QLabel* makeText(QWidget* parent, int id, const QString& text) {
  auto* l = new QLabel(text, parent);
  if (id != 0) {
    platform::setControlId(l, id);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  return l;
}

int RadioGroup::value() const {
  const int id = buttons->checkedId();
  return id < 0 ? 0 : id;
}

void RadioGroup::setValue(int value) {
  if (QAbstractButton* b = value != 0 ? buttons->button(value) : nullptr) {
    b->setChecked(true);
    return;
  }
  // An exclusive group never lets its last checked button go by itself.
  buttons->setExclusive(false);
  for (QAbstractButton* b : buttons->buttons()) b->setChecked(false);
  buttons->setExclusive(true);
}

RadioGroup makeRadioGroup(QWidget* parent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> idsAndTexts,
                          std::initializer_list<int> values) {
  RadioGroup g;
  g.box = new QGroupBox(title, parent);
  g.buttons = new QButtonGroup(g.box);
  auto* layout = new QVBoxLayout(g.box);
  auto value = values.begin();
  for (const auto& [id, text] : idsAndTexts) {
    QRadioButton* r = makeRadio(g.box, id, text);
    layout->addWidget(r);
    g.buttons->addButton(r, value != values.end() ? *value++ : id);
  }
  return g;
}

QBoxLayout* makeButtonRow(QDialog& dialog, bool cancel, bool help) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* ok = makeButton(&dialog, kOk, QStringLiteral("OK"));
  ok->setDefault(true);
  row->addWidget(ok);
  if (cancel) {
    QPushButton* c = makeButton(&dialog, kCancel, QStringLiteral("Cancel"));
    QObject::connect(c, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(c);
  }
  if (help) row->addWidget(makeButton(&dialog, kHelp, QStringLiteral("Help")));
  return row;
}

QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toLatin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace corvan::engine::dialogs
