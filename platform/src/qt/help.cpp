// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/help.h>

#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdlib>
#include <system_error>

namespace corvan::platform {
namespace fs = std::filesystem;

// Finds a help page on disk and shows it in a single window that is reused from call to call. A
// request runs from showHelp through showContext and helpUrl to helpDir, which returns the first
// folder holding the page: the one from the environment, then "help" beside the program, then
// share/corvan/help one level up. A page found nowhere travels back as an empty path, an empty
// URL, false and finally a null window.
fs::path helpDir(const QString& page) {
  std::vector<fs::path> places;
  if (const char* v = std::getenv("CORVAN_HELP_DIR"); v && *v) places.emplace_back(v);
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    places.push_back(self.parent_path() / "help");
    places.push_back(self.parent_path().parent_path() / "share" / "corvan" / "help");
  }
  const std::string name = page.toStdString();
  for (const fs::path& p : places) {
    // The error_code form makes an unreadable folder count as a miss instead of throwing.
    if (fs::is_regular_file(p / name, ec)) return p;
  }
  return {};
}

QUrl helpUrl(int context, const QString& page) {
  fs::path dir = helpDir(page);
  if (dir.empty()) return {};
  QUrl url = QUrl::fromLocalFile(QString::fromStdString((dir / page.toStdString()).string()));
  // Context 12 becomes the fragment "ctx12", which the page must define as an anchor; context 0
  // adds none.
  if (context != 0) url.setFragment(QStringLiteral("ctx%1").arg(context));
  return url;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_browser);
  m_browser->setOpenExternalLinks(true);
  resize(640, 480);
}

bool HelpWindow::showContext(int context, const QString& page) {
  QUrl url = helpUrl(context, page);
  if (url.isEmpty()) return false;
  m_browser->setSearchPaths({QString::fromStdString(helpDir(page).string())});
  m_browser->setSource(url);
  if (context != 0) m_browser->scrollToAnchor(url.fragment());
  return true;
}

HelpWindow* showHelp(int context, QWidget* parent) { return showHelp(context, QStringLiteral("corvan.html"), parent); }

HelpWindow* showHelp(int context, const QString& page, QWidget* parent) {
  static QPointer<HelpWindow> window;
  // The QPointer turns null when the window is destroyed, for instance along with its parent, and
  // the next call then builds a new one. While the window lives, the parent of later calls is
  // ignored.
  if (!window) window = new HelpWindow(parent);
  // Context 0 opens corvan.html, whatever page was passed.
  if (!window->showContext(context, context == 0 ? QStringLiteral("corvan.html") : page)) return nullptr;
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace corvan::platform
