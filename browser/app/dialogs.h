// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's dialogs. Each control carries its resource id as objectName
// "id<number>", each dialog "dialog<resource>".
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

#include "core/dialog_texts.h"

class QLineEdit;
class QListWidget;
class QCheckBox;

namespace corvan::browser {

// "Select Satellite" (resource 3): list 101, OK 1, Cancel 2, Help 998.
class SelectSatelliteDialog : public QDialog {
 public:
  SelectSatelliteDialog(const QStringList& names, QWidget* parent);
  // The 0-based position of the chosen name, -1 when none.
  int chosen() const;

 private:
  void choose();
  QListWidget* m_list;
};

// "Message Information" (resource 4) and "Directory Statistics" (resource
// 5): labelled static texts, OK 1.
class TextSheetDialog : public QDialog {
 public:
  struct Row {
    int id;
    const char* label;  // nullptr: no label
  };
  TextSheetDialog(int resource, const QString& caption, const std::vector<Row>& rows, const ControlTexts& texts,
                  QWidget* parent);
};
std::vector<TextSheetDialog::Row> messageInformationRows();
std::vector<TextSheetDialog::Row> statisticsRows();

// "File Search" (resource 6): edits 103 To, 104 From, 105 Title, 106
// Keywords (upper case, 10 characters), 107 Filetype (3), OK 1, Cancel 2,
// Help 998.
class SearchDialog : public QDialog {
 public:
  explicit SearchDialog(QWidget* parent);
  SearchFields fields() const;
};

// "Find File" (resource 7): edit 101 (upper case, 8 hexadecimal digits), OK
// 1, Cancel 2, Help 998. OK asks onOk with the text; the dialog closes when
// it answers true.
class FindDialog : public QDialog {
 public:
  FindDialog(QWidget* parent, std::function<bool(const QString&)> onOk);
};

// "Cabinet Setup" (resource 25): edits 100 and 101, check boxes 102 and 103,
// OK 1, Cancel 2.
class SetupDialog : public QDialog {
 public:
  SetupDialog(int maxPfhFiles, int maxMessages, bool markNever, bool loadBbs, QWidget* parent);
  // The values on OK: an empty edit keeps the value shown at the start.
  int maxPfhFiles() const;
  int maxMessages() const;
  bool markNever() const;
  bool loadBbs() const;

 private:
  int m_startPfh, m_startMessages;
};

}  // namespace corvan::browser
