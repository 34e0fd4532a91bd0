// SPDX-License-Identifier: GPL-3.0-or-later
// Building blocks of the engine's dialogs: controls that carry their
// resource id as objectName "id<number>", radio groups, and the OK / Cancel /
// Help row. A dialog itself is named "dialog<number>".
#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvan::engine::dialogs {

// What an edit field lets through (the validators stand in for a number edit).
enum class EditKind { Digits, SignedDigits, Hex, Text };

// Ids of the standard buttons.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 998;

// A modal dialog of the main window: caption, object name, fixed size.
void prepareDialog(QDialog& dialog, int dialogId, const QString& caption);

QLineEdit* makeEdit(QWidget* parent, int id, int maxLength, EditKind kind);
QCheckBox* makeCheck(QWidget* parent, int id, const QString& text);
QRadioButton* makeRadio(QWidget* parent, int id, const QString& text);
QPushButton* makeButton(QWidget* parent, int id, const QString& text);
// A static text the dialog fills (id) or a plain label (id 0).
QLabel* makeText(QWidget* parent, int id, const QString& text = {});

// A titled group of radio buttons with their values; the group's button ids
// are the values (0 for none checked).
struct RadioGroup {
  QGroupBox* box = nullptr;
  QButtonGroup* buttons = nullptr;
  int value() const;            // the checked button's value, 0 = none
  void setValue(int value);     // 0 or an unknown value: none checked
};
RadioGroup makeRadioGroup(QWidget* parent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> idsAndTexts,
                          std::initializer_list<int> values);

// "OK", "Cancel" and, for a context other than 0, "Help" in a row.
QBoxLayout* makeButtonRow(QDialog& dialog, bool cancel, bool help);

QString latin1(std::string_view text);
std::string toLatin1(const QString& text);

}  // namespace corvan::engine::dialogs
