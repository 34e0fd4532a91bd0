// SPDX-License-Identifier: GPL-3.0-or-later
// The Printer Setup dialog (resource 1): four margins in centimetres, where
// page numbers go and which pages carry the header block. OK writes them to
// [Lectern]; Cancel writes nothing.
#pragma once

#include <QDialog>

#include <corvan/platform/profile.h>

class QButtonGroup;
class QLineEdit;

namespace corvan::display {

namespace setup_id {
inline constexpr int kLeft = 102;
inline constexpr int kRight = 103;
inline constexpr int kTop = 104;
inline constexpr int kBottom = 105;
}  // namespace setup_id

class PrinterSetupDialog : public QDialog {
  Q_OBJECT
 public:
  PrinterSetupDialog(platform::Profile ini, QWidget* parent = nullptr);

  void accept() override;

 private:
  platform::Profile m_ini;
  QLineEdit* m_margins[4] = {};
  QButtonGroup* m_pageNumbers = nullptr;
  QButtonGroup* m_headers = nullptr;
};

}  // namespace corvan::display
