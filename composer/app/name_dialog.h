// SPDX-License-Identifier: GPL-3.0-or-later
// The operator-name dialog: asks for the first name of a callsign that the
// user list does not know.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace corvan::composer {

class NameDialog final : public QDialog {
  Q_OBJECT
 public:
  NameDialog(const std::string& callsign, QWidget* parent);
  // The name typed (at most 19 characters).
  std::string name() const;

 private:
  QLineEdit* m_name;
};

// Shows the dialog: the name after OK (possibly empty), nullopt after Cancel.
std::optional<std::string> askOperatorName(const std::string& callsign, QWidget* parent);

}  // namespace corvan::composer
