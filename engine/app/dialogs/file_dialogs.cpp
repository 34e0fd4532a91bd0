// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/dialogs/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <map>

#include <corvan/platform/bus.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>

#include "app/dialogs/setup_dialogs.h"
#include "broadcast/program_bus.h"
#include "broadcast/request_table.h"
#include "core/command_ids.h"

namespace corvan::engine::dialogs {

namespace {

// The open File Information windows by the handle the browser answers to.
std::map<std::uint32_t, FileInformationDialog*>& openInformation() {
  static std::map<std::uint32_t, FileInformationDialog*> open;
  return open;
}
std::uint32_t g_nextHandle = 0x1400;

QLabel* addValueRow(QFormLayout* form, QWidget* parent, int id, const QString& label) {
  QLabel* value = makeText(parent, id);
  form->addRow(label, value);
  return value;
}

}  // namespace

// ---- Fill File ----

FillFileDialog::FillFileDialog(Engine& engine, FillFileMemory& memory, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_memory(memory) {
  prepareDialog(*this, dialog_id::kFillFile, QStringLiteral("Fill File"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_kind = makeRadioGroup(this, QStringLiteral("Fill"),
                          {{104, QStringLiteral("Fill File")}, {105, QStringLiteral("Fill Directory")}}, {});
  row->addWidget(m_kind.box);
  auto* fileBox = new QGroupBox(QStringLiteral("File Number"), this);
  auto* fileLayout = new QVBoxLayout(fileBox);
  m_combo = new QComboBox(this);
  platform::setControlId(m_combo, 103);
  m_combo->setEditable(true);
  m_combo->setInsertPolicy(QComboBox::NoInsert);
  m_combo->lineEdit()->setMaxLength(8);
  m_combo->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), m_combo));
  for (std::uint32_t n : wantedFiles(engine)) m_combo->addItem(latin1(hexText(n)));
  fileLayout->addWidget(m_combo);
  fileLayout->addWidget(makeCheck(this, 108, QStringLiteral("Auto Override")));
  row->addWidget(fileBox);
  top->addLayout(row);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 207);

  const FillFileForm f = fillFileForm(engine, memory);
  m_kind.setValue(f.fillDirectory ? 105 : 104);
  m_combo->setEditText(latin1(f.fileNumber));
  // Before any fill the box offers the first wanted file rather than nothing.
  if (f.fileNumber.empty() && m_combo->count() > 0) m_combo->setCurrentIndex(0);
  m_combo->setEnabled(!f.fillDirectory);
  platform::findControl<QCheckBox>(this, 108)->setChecked(f.autoOverride);

  connect(platform::findControl<QRadioButton>(this, 104), &QRadioButton::toggled, m_combo, &QComboBox::setEnabled);
  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] {
    applyFillFile(m_engine, m_memory, form());
    accept();
  });
}

FillFileForm FillFileDialog::form() const {
  FillFileForm f;
  f.fillDirectory = m_kind.value() == 105;
  f.fileNumber = toLatin1(m_combo->currentText());
  f.autoOverride = platform::findControl<QCheckBox>(this, 108)->isChecked();
  return f;
}

// ---- File Information ----

FileInformationDialog::FileInformationDialog(Engine& engine, int slot, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_slot(slot), m_handle(++g_nextHandle) {
  prepareDialog(*this, dialog_id::kFileInformation, QStringLiteral("File Information"));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* download = new QGroupBox(QStringLiteral("Download"), this);
  auto* downloadForm = new QFormLayout(download);
  addValueRow(downloadForm, this, 100, QStringLiteral("File Number"));
  addValueRow(downloadForm, this, 101, QStringLiteral("File Size"));
  addValueRow(downloadForm, this, 102, QStringLiteral("% Complete"));
  addValueRow(downloadForm, this, 103, QStringLiteral("Holes"));
  columns->addWidget(download);
  auto* header = new QGroupBox(QStringLiteral("Header"), this);
  auto* headerForm = new QFormLayout(header);
  for (auto [id, label] : {std::pair{120, "To"}, {121, "From"}, {122, "Title"}, {123, "Filetype"}}) {
    QLabel* value = addValueRow(headerForm, this, id, QString::fromLatin1(label));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
  }
  columns->addWidget(header, 1);
  top->addLayout(columns);
  auto* row = new QHBoxLayout;
  m_status = makeRadioGroup(this, QStringLiteral("Status"),
                            {{kInfoNever, QStringLiteral("Never")},
                             {kInfoGrab, QStringLiteral("Grab")},
                             {kInfoAuto, QStringLiteral("Auto")},
                             {kInfoPriority, QStringLiteral("Priority")}},
                            {});
  row->addWidget(m_status.box);
  row->addWidget(makeCheck(this, 109, QStringLiteral("Send immediate fill request")), 0, Qt::AlignTop);
  top->addLayout(row);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 208);

  if (const auto view = fileInformationView(engine, slot)) {
    m_fileNumber = view->fileNumber;
    platform::findControl<QLabel>(this, 100)->setText(latin1(view->fileNumberText));
    platform::findControl<QLabel>(this, 101)->setText(latin1(view->fileSize));
    platform::findControl<QLabel>(this, 102)->setText(latin1(view->percent));
    platform::findControl<QLabel>(this, 103)->setText(latin1(view->holes));
    m_status.setValue(view->statusButton);
  }
  openInformation()[m_handle] = this;
  askBrowser();

  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] { ok(); });
}

FileInformationDialog::~FileInformationDialog() { openInformation().erase(m_handle); }

void FileInformationDialog::askBrowser() {
  if (m_fileNumber == 0) return;
  const std::string title = browserTitle(m_engine);
  const std::uint32_t msg = shared::messages::kFileInformation;
  if (ProgramBus* bus = m_engine.broadcast.bus) {
    if (bus->exists(kBrowserClass, title))
      bus->send(kBrowserClass, title, msg, m_handle, static_cast<std::int32_t>(m_fileNumber));
    return;
  }
  // The program's reception wiring is not in place: the platform bus itself.
  if (const auto browser = platform::findWindow(kBrowserClass, title)) {
    platform::BusMessage m;
    m.msg = msg;
    m.wParam = m_handle;
    m.lParam = static_cast<std::int32_t>(m_fileNumber);
    platform::sendMessage(*browser, m);
  }
}

void FileInformationDialog::setTexts(const std::vector<std::pair<int, std::string>>& texts) {
  for (const auto& [id, text] : texts)
    if (auto* label = platform::findControl<QLabel>(this, id)) label->setText(latin1(text));
}

bool FileInformationDialog::deliver(std::uint32_t handle, std::uint32_t fileNumber,
                                    const std::vector<std::uint8_t>& payload) {
  const auto it = openInformation().find(handle);
  if (it == openInformation().end() || it->second->fileNumber() != fileNumber) return false;
  it->second->setTexts(decodeFileInformationTexts(payload));
  return true;
}

void FileInformationDialog::ok() {
  const bool immediate = platform::findControl<QCheckBox>(this, 109)->isChecked();
  if (applyFileInformation(m_engine, m_slot, m_fileNumber, m_status.value(), immediate) ==
      FileInformationOutcome::SlotClosed) {
    m_engine.host.messageBox(kSlotClosedCaption, kSlotClosedText);
    return;
  }
  accept();
}

// ---- Set State ----

SetStateDialog::SetStateDialog(Engine& engine, const DirectoryLine& line, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_fileNumber(line.fileNumber) {
  prepareDialog(*this, dialog_id::kSetState, latin1(setStateTitle(line.fileNumber)));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* header = new QGroupBox(QStringLiteral("File"), this);
  auto* form = new QFormLayout(header);
  addValueRow(form, this, 108, QStringLiteral("To"))->setText(latin1(line.to));
  addValueRow(form, this, 109, QStringLiteral("From"))->setText(latin1(line.from));
  addValueRow(form, this, 110, QStringLiteral("Title"))->setText(latin1(line.title));
  columns->addWidget(header, 1);
  m_status = makeRadioGroup(this, QStringLiteral("State"),
                            {{kStatePriority, QStringLiteral("Priority")},
                             {kStateAuto, QStringLiteral("Auto")},
                             {kStateGrab, QStringLiteral("Grab")},
                             {kStateNever, QStringLiteral("Never")}},
                            {});
  columns->addWidget(m_status.box);
  top->addLayout(columns);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 224);
  m_status.setValue(setStatePreset(engine, line.fileNumber));

  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] {
    applySetState(m_engine, m_fileNumber, m_status.value());
    accept();
  });
}

}  // namespace corvan::engine::dialogs
