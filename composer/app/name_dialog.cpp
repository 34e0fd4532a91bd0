// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

namespace corvan::composer {

// Asks for an operator's name in a modal dialog and hands back the text. askOperatorName keeps the
// dialog on the stack and reads the name before it is destroyed; Cancel or closing the window
// gives nullopt, while an empty string means OK with nothing typed.
NameDialog::NameDialog(const std::string& callsign, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString("Get Operator Name [" + callsign + "]"));
  auto* text = new QLabel(QStringLiteral(
      "The name for the operator of this station is unknown. Please enter it here."));
  text->setWordWrap(true);
  m_name = new QLineEdit;
  m_name->setMaxLength(19);
  platform::setControlId(m_name, 101);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  platform::setControlId(ok, 1);
  platform::setControlId(cancel, 2);
  platform::setControlId(help, 998);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { platform::showHelp(104, QStringLiteral("quill.html"), this); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  // Installing the layouts on the dialog makes it the parent of the widgets created above without
  // one, so they are deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(m_name);
  layout->addLayout(buttons);
}

// The limit counts UTF-16 units, so the UTF-8 result can be longer than 19 bytes.
std::string NameDialog::name() const { return m_name->text().left(19).toStdString(); }

std::optional<std::string> askOperatorName(const std::string& callsign, QWidget* parent) {
  NameDialog d(callsign, parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.name();
}

}  // namespace corvan::composer
