// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/first_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <corvan/platform/paths.h>

#include "config/first_run.h"

namespace corvan::engine::app {

namespace {

// Asks a first-time operator for callsign, TNC port, satellite and data folder, and writes the
// configuration from the answers. The satellite list drives three edits: choiceChanged fills and
// locks them for a known satellite and opens them for another. On OK, accept collects the edits
// through answers, which reuses the parser of the --init command line, and hands the result to
// writeConfiguration. An error from either step shows in the red label and keeps the dialog open.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// Blanks around an entry are dropped, so an edit holding only blanks counts as empty.
std::string text(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

}  // namespace

FirstSetupDialog::FirstSetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("firstSetup"));
  setWindowTitle(QStringLiteral("First Set-up"));
  auto* form = new QFormLayout;
  m_callsign = edit(this, "callsign");
  m_port = edit(this, "port", QStringLiteral("tcp:localhost:8001"));
  m_satellite = new QComboBox(this);
  m_satellite->setObjectName(QStringLiteral("satellite"));
  for (const auto& k : kKnownSatellites)
    m_satellite->addItem(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(k.name), QString::fromLatin1(k.what)));
  // Has to stay the last item: choiceChanged takes an index at or past the size of
  // kKnownSatellites to mean this one.
  m_satellite->addItem(QStringLiteral("Another satellite"));
  m_name = edit(this, "name");
  m_broadcast = edit(this, "broadcastCall");
  m_bbs = edit(this, "bbsCall");
  m_folder = edit(this, "folder", QString::fromStdString(defaultDataFolder().string()));
  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("problem"));
  m_problem->setStyleSheet(QStringLiteral("color: red"));
  form->addRow(QStringLiteral("Station &callsign:"), m_callsign);
  form->addRow(QStringLiteral("TNC &port (tcp:HOST:PORT, a pty or a serial device):"), m_port);
  form->addRow(QStringLiteral("&Satellite:"), m_satellite);
  form->addRow(QStringLiteral("&Name:"), m_name);
  form->addRow(QStringLiteral("&Broadcast callsign:"), m_broadcast);
  form->addRow(QStringLiteral("BBS ca&llsign:"), m_bbs);
  form->addRow(QStringLiteral("&Folder for the satellites' files:"), m_folder);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FirstSetupDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the list is filled, since adding the first item already changes the index and
  // choiceChanged would run before the three edits exist. The call at the end of the constructor
  // does the first fill instead.
  connect(m_satellite, &QComboBox::currentIndexChanged, this, &FirstSetupDialog::choiceChanged);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("There is no configuration yet. These answers make %1.")
                                   .arg(QString::fromStdString((platform::configDir() / "CORVAN.INI").string())),
                               this));
  layout->addLayout(form);
  layout->addWidget(m_problem);
  layout->addWidget(buttons);
  choiceChanged();
}

void FirstSetupDialog::choiceChanged() {
  const int i = m_satellite->currentIndex();
  const bool other = i >= static_cast<int>(std::size(kKnownSatellites));
  // For another satellite the edits keep the values last filled in, now open to change. Going back
  // to a known one overwrites what was typed.
  if (!other) {
    const KnownSatellite& k = kKnownSatellites[i];
    m_name->setText(QString::fromLatin1(k.name));
    m_broadcast->setText(QString::fromLatin1(k.broadcastCall));
    m_bbs->setText(QString::fromLatin1(k.bbsCall));
  }
  for (QLineEdit* e : {m_name, m_broadcast, m_bbs}) e->setEnabled(other);
}

InitAnswers FirstSetupDialog::answers(std::string& error) const {
  const CommandLine c = parseCommandLine({"--init", "--callsign", text(m_callsign), "--port", text(m_port),
                                          "--satellite", text(m_name) + "," + text(m_broadcast) + "," + text(m_bbs),
                                          "--data", text(m_folder)});
  error = c.error;
  // Tested only when the parser reported nothing, so its own message is not replaced.
  if (error.empty() && c.answers.port.empty()) error = "the TNC port is missing";
  return c.answers;
}

void FirstSetupDialog::accept() {
  std::string error;
  const InitAnswers a = answers(error);
  if (error.empty()) {
    const InitResult r = writeConfiguration(platform::configDir(), a);
    // The qualified name matters: a plain accept() would enter this override again. The dialog
    // closes only once the configuration is written.
    if (r.ok) return QDialog::accept();
    error = r.message;
  }
  m_problem->setText(QString::fromStdString(error));
}

}  // namespace corvan::engine::app
