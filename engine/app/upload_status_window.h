// SPDX-License-Identifier: GPL-3.0-or-later
// The Upload Status window (dialog 12, "Upload Status", modeless) on Qt:
// value fields 101-105 and 107, Abort (541) and Help (542), placed at the
// remembered position (beside the main window until the operator moves it),
// following the name of the file going up; minimising closes it and leaves
// "U" in the pane.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "requests/upload_status.h"

#include <QDialog>
#include <QPointer>

#include <map>

class QLabel;

namespace corvan::engine::app {

class UploadStatusDialog final : public QDialog {
  Q_OBJECT
 public:
  UploadStatusDialog(Engine& engine, QWidget* parent);
  void setField(int controlId, const QString& text);

 protected:
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void followFileName();

  Engine& m_engine;
  std::map<int, QLabel*> m_fields;
};

class UploadStatusWindow final : public UploadStatusView {
 public:
  explicit UploadStatusWindow(Engine& engine, QWidget* parent = nullptr) : m_engine(engine), m_parent(parent) {}
  ~UploadStatusWindow() override;

  void create() override;
  void destroy() override;
  bool isOpen() const override { return !m_dialog.isNull(); }
  void setField(int controlId, std::string_view text) override;

  UploadStatusDialog* dialog() const { return m_dialog.data(); }

 private:
  Engine& m_engine;
  QWidget* m_parent;
  QPointer<UploadStatusDialog> m_dialog;
};

}  // namespace corvan::engine::app
