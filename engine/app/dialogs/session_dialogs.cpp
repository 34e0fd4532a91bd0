// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/dialogs/session_dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <corvan/platform/ui.h>

#include "app/dialogs/dialog_kit.h"
#include "app/dialogs/session_forms.h"
#include "app/dialogs/setup_dialogs.h"
#include "core/command_ids.h"

namespace corvan::engine::dialogs {

// ---- Select Satellite ----

SelectSatelliteDialog::SelectSatelliteDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
  // Controls are built first and looked up by id afterwards, so the button row has to be in place
  // before connectHelp and the OK connections. The names are loaded once, here; a later change to
  // the profile does not reach an open list.
  prepareDialog(*this, dialog_id::kSelectSatellite, QStringLiteral("Select Satellite"));
  auto* top = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  platform::setControlId(m_list, 101);
  for (const std::string& name : satelliteNames(engine.ini)) m_list->addItem(latin1(name));
  top->addWidget(m_list);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 206);

  auto* ok = platform::findControl<QPushButton>(this, kOk);
  // Nothing is chosen yet, so OK stays off until a row is picked.
  ok->setEnabled(false);
  // A click on the row that is already current does not change the row, so the click is watched as
  // well as currentRowChanged.
  connect(m_list, &QListWidget::itemClicked, ok, [ok] { ok->setEnabled(true); });
  // Row -1 means that no item is current, which turns OK off again.
  connect(m_list, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
  connect(ok, &QPushButton::clicked, this, [this] { choose(); });
}

void SelectSatelliteDialog::choose() {
  const QListWidgetItem* item = m_list->currentItem();
  // Covers a call with no current row, where there is no name to look up.
  if (!item) return;
  // The dialog closes only when the name still finds a satellite; otherwise it stays open with the
  // session as it was.
  if (chooseSatellite(m_engine, toLatin1(item->text()))) accept();
}

// ---- Information ----

InformationDialog::InformationDialog(Engine& engine, QWidget* parent) : QDialog(parent) {
  prepareDialog(*this, dialog_id::kInformation, QStringLiteral("Information"));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QVBoxLayout;
  auto* download = new QGroupBox(QStringLiteral("Download Information"), this);
  auto* form = new QFormLayout(download);
  // The labels start without values and are filled by id further down. 105 and 107 both read
  // "Bytes used", for files and directory, so the id is what tells them apart.
  const std::pair<int, const char*> rows[] = {
      {102, "Overrun Errors"},     {103, "Total Bytes Received"}, {104, "Total bytes in Files"},
      {105, "Bytes used"},         {106, "Total bytes in Dir"},   {107, "Bytes used"},
      {108, "Efficiency %"}};
  for (const auto& [id, label] : rows) form->addRow(QString::fromLatin1(label), makeText(this, id));
  // Kept in a variable because this caption is shown or hidden together with its value.
  QLabel* smackLabel = makeText(this, 0, QStringLiteral("Bad SMACK Frames"));
  platform::setControlId(smackLabel, 151);
  QLabel* smack = makeText(this, 152);
  form->addRow(smackLabel, smack);
  columns->addWidget(download);
  // The upload figures live in the Upload Status window: the group holds no
  // values, only a pointer there, under the download figures.
  auto* upload = new QGroupBox(QStringLiteral("Upload Information"), this);
  upload->setObjectName(QStringLiteral("uploadInformation"));
  auto* uploadLayout = new QVBoxLayout(upload);
  auto* note = new QLabel(QStringLiteral("Uploads are shown in the Upload Status window."), upload);
  note->setWordWrap(true);
  uploadLayout->addWidget(note);
  columns->addWidget(upload);
  top->addLayout(columns);
  top->addLayout(makeButtonRow(*this, false, false));

  // One snapshot at opening: the figures do not move while the dialog is open.
  const InformationTexts t = informationTexts(engine);
  // Fields are matched by id, and an id without a label is skipped. A control missing from the
  // list, such as 108 before there is an efficiency to show, stays blank.
  for (const auto& [id, text] : t.fields)
    if (auto* l = platform::findControl<QLabel>(this, id)) l->setText(latin1(text));
  // Both halves of the row follow the same flag, so neither the caption nor the number is left
  // standing alone.
  smackLabel->setVisible(t.showBadSmack);
  smack->setVisible(t.showBadSmack);
  // Nothing can be edited here, so OK just closes the dialog.
  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, &QDialog::accept);
}

// ---- About ----

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  prepareDialog(*this, dialog_id::kAbout, QStringLiteral("About TAVO"));
  auto* top = new QVBoxLayout(this);
  auto* name = makeText(this, 0, QStringLiteral("TAVO"));
  QFont big = name->font();
  // Scaled from the label's own font to follow the desktop setting: 10 points become 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  top->addWidget(name);
  top->addWidget(makeText(this, 0, QStringLiteral("PACSAT protocol engine")), 0, Qt::AlignCenter);
  auto* version = new QLabel(latin1(kVersionText), this);
  // The id lets the version label be found like the numbered controls of the other dialogs.
  platform::setControlId(version, 102);
  version->setAlignment(Qt::AlignCenter);
  top->addWidget(version);
  top->addLayout(makeButtonRow(*this, false, false));
  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace corvan::engine::dialogs
