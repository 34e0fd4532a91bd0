// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/attach_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

namespace corvan::composer {

namespace fs = std::filesystem;

namespace {
// What an entry of the file list stands for.
enum Kind { kFile = 0, kFolder = 1, kParent = 2 };
// Lets the user browse folders and fill or empty the attachment slots, working directly on the
// Attachments and the folder path passed in by reference, so the caller has nothing to copy back
// when the dialog closes. Each entry of the file list carries its kind and its bare name under the
// item roles, and addSelected reads these to choose between moving to another folder and attaching
// a file. After a change the lists are rebuilt from m_dir and m_files instead of being edited in
// place.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kSlotRole = Qt::UserRole + 2;
}  // namespace

AttachDialog::AttachDialog(Attachments& files, fs::path& currentDir, QWidget* parent)
    : QDialog(parent), m_files(files), m_dir(currentDir) {
  setWindowTitle(QStringLiteral("Attach Files"));
  m_list = new QListWidget;
  m_attached = new QListWidget;
  m_dirText = new QLabel;
  m_add = new QPushButton(QStringLiteral("Add"));
  m_remove = new QPushButton(QStringLiteral("Remove"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  platform::setControlId(m_list, 104);
  platform::setControlId(m_attached, 105);
  platform::setControlId(m_dirText, 106);
  platform::setControlId(m_add, 201);
  platform::setControlId(m_remove, 202);
  platform::setControlId(ok, 1);
  platform::setControlId(help, 998);
  ok->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Directory")), 0, 0);
  grid->addWidget(m_dirText, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Files")), 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Files Attached")), 1, 2, 1, 2);
  grid->addWidget(m_list, 2, 0, 1, 2);
  grid->addWidget(m_attached, 2, 2, 1, 2);
  grid->addWidget(m_add, 3, 0);
  grid->addWidget(m_remove, 3, 1);
  grid->addWidget(ok, 3, 2);
  grid->addWidget(help, 3, 3);
  resize(480, 300);

  connect(m_add, &QPushButton::clicked, this, &AttachDialog::addSelected);
  // A double click takes the same path as the button, so it opens folders as well as attaching
  // files. It also reaches addSelected while Add is disabled, which is why that method checks the
  // count itself.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { addSelected(); });
  connect(m_remove, &QPushButton::clicked, this, &AttachDialog::removeSelected);
  connect(m_attached, &QListWidget::itemDoubleClicked, this, [this] { removeSelected(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { platform::showHelp(100, QStringLiteral("quill.html"), this); });

  std::error_code ec;
  // The folder kept from an earlier opening may be gone by now, so it is tested each time. The
  // error_code forms turn a failure into the fallback instead of an exception.
  if (m_dir.empty() || !fs::is_directory(m_dir, ec)) m_dir = fs::current_path(ec);
  fillFiles();
  fillAttached();
  updateButtons();
}

void AttachDialog::fillFiles() {
  m_dirText->setText(QString::fromStdString(m_dir.string()));
  m_list->clear();
  std::vector<std::string> folders, files;
  std::error_code ec;
  // A folder that cannot be read ends the loop without throwing, and the list still gets its [..]
  // entry, so the user can leave again.
  for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden, as DOS hid them
    // Kept apart from ec so that one entry whose type cannot be read does not end the loop; such
    // an entry is listed as a file.
    std::error_code e2;
    (it->is_directory(e2) ? folders : files).push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  auto add = [this](const QString& text, Kind kind, const std::string& name) {
    auto* item = new QListWidgetItem(text, m_list);
    item->setData(kKindRole, kind);
    item->setData(kNameRole, QString::fromStdString(name));
  };
  for (const std::string& f : files) add(QString::fromStdString(f), kFile, f);
  for (const std::string& d : folders) add(QString::fromStdString("[" + d + "]"), kFolder, d);
  // The root has no relative part and so gets no way up: /home/a has home/a and shows the entry, /
  // does not.
  if (m_dir.has_relative_path()) add(QStringLiteral("[..]"), kParent, "..");
}

void AttachDialog::fillAttached() {
  m_attached->clear();
  for (std::size_t i = 0; i < Attachments::kSlots; ++i) {
    // Emptying the first slot leaves the second where it is, so a free slot is skipped and does
    // not end the loop.
    if (m_files.slot(i).empty()) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(baseName(m_files.slot(i))), m_attached);
    item->setData(kSlotRole, static_cast<int>(i));
  }
}

void AttachDialog::updateButtons() {
  m_remove->setEnabled(m_files.count() > 0);
  m_add->setEnabled(m_files.count() < static_cast<int>(Attachments::kSlots));
}

void AttachDialog::addSelected() {
  if (m_files.count() >= static_cast<int>(Attachments::kSlots)) {
    m_add->setEnabled(false);
    return;
  }
  QListWidgetItem* item = m_list->currentItem();
  if (!item) return;
  const std::string name = item->data(kNameRole).toString().toStdString();
  switch (item->data(kKindRole).toInt()) {
    case kParent: m_dir = m_dir.parent_path(); break;
    case kFolder: m_dir /= name; break;
    default:
      m_files.add((m_dir / name).string());
      fillAttached();
      updateButtons();
      break;
  }
  // This deletes the items of the list, item among them, so the name had to be copied out before.
  fillFiles();
}

void AttachDialog::removeSelected() {
  if (m_files.count() == 0) {
    m_remove->setEnabled(false);
    return;
  }
  QListWidgetItem* item = m_attached->currentItem();
  if (!item) return;
  m_files.removeEndingWith(item->text().toStdString());
  fillAttached();
  updateButtons();
}

}  // namespace corvan::composer
