// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/upload_status_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvan::engine::app {

namespace uc = upload_control;

UploadStatusDialog::UploadStatusDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
  setObjectName(QStringLiteral("dialog%1").arg(kUploadStatusDialog));
  setWindowTitle(QStringLiteral("Upload Status"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

  auto* grid = new QGridLayout;
  const std::pair<int, const char*> rows[] = {
      {uc::kFileName, "Uploading File"}, {uc::kFileSize, "File size"},     {uc::kBytesUploaded, "Bytes Uploaded"},
      {uc::kBytesToUpload, "Bytes to Upload"}, {uc::kAverageCps, "Average CPS"},
      {uc::kTimeRemaining, "Approx. time remaining"}};
  int row = 0;
  for (const auto& [id, caption] : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
    auto* value = new QLabel(this);
    value->setObjectName(QStringLiteral("id%1").arg(id));
    value->setMinimumWidth(110);
    grid->addWidget(value, row, 1);
    m_fields[id] = value;
    ++row;
  }
  auto* abort = new QPushButton(QStringLiteral("Abort"), this);
  abort->setObjectName(QStringLiteral("id%1").arg(uc::kAbort));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setObjectName(QStringLiteral("id%1").arg(uc::kHelp));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(abort);
  buttons->addWidget(help);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addLayout(buttons);

  connect(abort, &QPushButton::clicked, this, [this] { abortUpload(m_engine); });
  // The queued file is renamed while it goes up (BIG.OUT becomes 104.PUL
  // once the satellite gave it a number): the window follows its name.
  auto* follow = new QTimer(this);
  connect(follow, &QTimer::timeout, this, &UploadStatusDialog::followFileName);
  follow->start(250);
  connect(help, &QPushButton::clicked, this, [this] { m_engine.host.showHelp(kUploadStatusHelpContext); });
}

void UploadStatusDialog::followFileName() {
  const std::string& name = m_engine.requestState.upload.fileName;
  if (name.empty()) return;
  const QString upper = QString::fromStdString(name).toUpper();
  if (auto it = m_fields.find(uc::kFileName); it != m_fields.end() && it->second->text() != upper)
    it->second->setText(upper);
}

void UploadStatusDialog::setField(int id, const QString& text) {
  auto it = m_fields.find(id);
  if (it != m_fields.end()) it->second->setText(text);
}

void UploadStatusDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // The frame's corner, as the window is placed when it opens again.
  if (isVisible()) uploadWindowMoved(m_engine, frameGeometry().x(), frameGeometry().y());
}

void UploadStatusDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    // Not inside the window system's own handling of the state change.
    QTimer::singleShot(0, this, [this] { uploadWindowMinimised(m_engine); });
}

void UploadStatusDialog::closeEvent(QCloseEvent* event) {
  // Closed from its frame: as minimised, the pane keeps the way back.
  event->ignore();
  QTimer::singleShot(0, this, [this] { uploadWindowMinimised(m_engine); });
}

UploadStatusWindow::~UploadStatusWindow() { delete m_dialog.data(); }

void UploadStatusWindow::create() {
  if (m_dialog) return;
  m_dialog = new UploadStatusDialog(m_engine, m_parent);
  int w = 0, h = 0;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    w = screen->geometry().width();
    h = screen->geometry().height();
  }
  int x = 0, y = 0;
  uploadWindowPlace(m_engine, w, h, x, y);
  m_dialog->adjustSize();
  // 10, 57 is the place of a window never moved (the settings' default).
  const auto& st = m_engine.settings;
  const bool placedBefore =
      st.uploadXLeft != kUseDefault && !(st.uploadXLeft == 10 && st.uploadYTop == 57);
  // The engine's main window: the parent given, else the program's own
  // main window (the window is made before the main window exists).
  QWidget* mainWindow = m_parent ? m_parent->window() : nullptr;
  if (!mainWindow)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) mainWindow = w;
  if (!placedBefore && mainWindow && mainWindow->isVisible()) {
    // Never placed by the operator: beside the main window, not over its
    // panes; below it when the screen has no room at its side.
    const QRect main = mainWindow->frameGeometry();
    const QSize size = m_dialog->frameGeometry().size();
    x = main.right() + 8;
    y = main.top();
    if (w > 0 && x + size.width() > w) {
      x = main.left();
      y = main.bottom() + 8;
      if (h > 0 && y + size.height() > h) y = std::max(0, h - size.height());
    }
  }
  m_dialog->move(x, y);
  m_dialog->show();
}

void UploadStatusWindow::destroy() {
  if (!m_dialog) return;
  UploadStatusDialog* d = m_dialog.data();
  m_dialog.clear();
  d->hide();
  // It may be one of its own handlers that asked.
  d->deleteLater();
}

void UploadStatusWindow::setField(int id, std::string_view text) {
  if (m_dialog) m_dialog->setField(id, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

}  // namespace corvan::engine::app
