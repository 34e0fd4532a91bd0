// SPDX-License-Identifier: GPL-3.0-or-later
// Help in place of WinHelp: HTML pages with one anchor per context number,
// shown in one help window per program.
//
// The pages are looked up in, first match wins:
//   $CORVAN_HELP_DIR
//   <folder of the running program>/help
//   <folder of the running program>/../share/corvan/help   (an install; the
//                                     build tree stages the pages there too)
// A context number n is the anchor "ctx<n>" of the page; context 0 opens the
// page at its top (HELP_CONTENTS).
#pragma once

#include <filesystem>

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace corvan::platform {

// The help folder, empty when none of the places holds the page.
std::filesystem::path helpDir(const QString& page = QStringLiteral("corvan.html"));

// file:// URL of the page at the context's anchor; empty when there is no page.
QUrl helpUrl(int context, const QString& page = QStringLiteral("corvan.html"));

class HelpWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Opens the page at the context; false when there is no help page.
  bool showContext(int context, const QString& page = QStringLiteral("corvan.html"));
  QTextBrowser* browser() const { return m_browser; }

 private:
  QTextBrowser* m_browser;
};

// WinHelp(HELP_CONTEXT, n): the program's one help window, created on first
// use and raised; nullptr when there is no help page (the caller may say so).
HelpWindow* showHelp(int context, QWidget* parent = nullptr);
// The same on a program's own page (context 0: the index page).
HelpWindow* showHelp(int context, const QString& page, QWidget* parent);

}  // namespace corvan::platform
