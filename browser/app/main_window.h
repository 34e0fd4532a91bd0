// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's main window: the toolbar with its view selector, the column
// header, the list of directory lines and the two scroll bars, over the
// browser's logic (core/browser.h).
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QPrinter>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <corvan/platform/bus.h>
#include <corvan/platform/print.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>
#include <corvan/shared/toolbar.h>

#include "app/bus_link.h"
#include "core/browser.h"
#include "core/display_list.h"
#include "core/equation_views.h"
#include "core/list_layout.h"

class QComboBox;
class QDialog;
class QScrollBar;

namespace corvan::browser {

class ListArea;

struct WindowPlacement {
  int xLeft = 10, yTop = 57, cxWidth = 580, cyHeight = 288;
  bool reopen = false;
  static WindowPlacement read(const platform::Profile& ini);
  // Whether the saved rectangle may be used on a screen of that size.
  bool fits(int screenWidth, int screenHeight) const;
};

// The list font from [Cabinet]: Font Size (pixel height), Font Type
// (weight), Font Pitch, Font Name ("Terminal" is the system's fixed font).
QFont listFontFrom(const platform::Profile& ini);

class MainWindow : public QMainWindow, public BrowserHost {
  Q_OBJECT
 public:
  struct Options {
    bool registerOnBus = true;  // take the "Cabinet" endpoint of the program bus
  };
  MainWindow(platform::Profile ini, Options options);
  ~MainWindow() override;

  Browser& browser() { return *m_browser; }
  shared::Toolbar* toolbar() const { return m_toolbar; }
  QComboBox* viewSelector() const { return m_views; }
  QScrollBar* verticalBar() const { return m_vbar; }
  QScrollBar* horizontalBar() const { return m_hbar; }
  QWidget* listArea() const;
  ListCursor& cursor() { return m_cursor; }
  const DisplayList& shown() const { return m_shown; }
  const ListGeometry& listGeometry() const { return m_geometry; }
  const std::vector<EquationView>& equationViews() const { return m_equationViews; }
  const QFont& listFont() const { return m_font; }
  // The selected entry, nullptr when the list is empty.
  DirectoryEntry* selectedEntry() const { return m_shown.at(m_cursor.selected); }

  // Runs a menu, toolbar or key command by its id.
  void runCommand(int commandId);
  // The menu action (or accelerator) carrying that command id; for 150 the
  // enabled "Print Directory".
  QAction* action(int commandId) const;

  // The about box (dialog 2) is shown modally; tests look at it here instead.
  std::function<void(QDialog& box)> aboutShown;
  // The font dialog; tests replace it.
  std::function<std::optional<QFont>(const QFont& current)> fontChooser;

  // Every dialog of the browser (satellite choice, information, statistics,
  // search, find, set-up) is run modally; tests drive it here instead.
  std::function<void(QDialog& dialog)> dialogShown;
  // The printer for the directory print; tests replace it.
  std::function<platform::PrinterChoice(const std::filesystem::path& pdfDir, const QString& pdfName)> printerChooser;
  // The PDF file the last directory print wrote, empty when it went to a printer.
  const QString& lastPdf() const { return m_lastPdf; }

  // Start-up with the command line text (may be empty); true when it named a
  // configured satellite.
  bool start(const std::string& commandLine);
  // Shows the window as the saved placement and the start state say.
  void showAsPlaced();

  // BrowserHost
  void setTitle(const std::string& title) override;
  void showWarning(const std::string& text, const std::string& caption) override;
  void setBusy(bool busy) override;
  void enableViewSelector(bool enable) override;
  void enableStatusButtons() override;
  void chooseView(const std::string& name) override;
  void directoryCleared() override;
  void entryChanged(std::uint32_t fileNumber) override;
  void entryAdded(std::uint32_t fileNumber) override;

  // What a list area event does (ListArea forwards them).
  void paintList(QPainter& p);
  void keyDown(QKeyEvent* event);
  void mouseDown(QMouseEvent* event, bool doubleClick);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // main_window_commands.cpp
  void buildMenu();
  // main_window_toolbar.cpp
  void buildToolbar();
  void fillViewSelector();
  // main_window_list.cpp
  void buildListArea();
  void buildScrollBars();
  void relayout();
  void applyMove(Redraw redraw, int oldSelected);
  void syncScrollBars();
  void setStatusButtons();
  void statusCommand(int commandId);
  void viewChosenBySelector();
  bool fillView(const QString& name);
  void showView(const QString& name);
  void chooseFont();
  int runDialog(QDialog& dialog);
  void viewMessage();
  void replyToMessage();
  void newMessage();
  void deleteMessage();
  void programEnded(int pid, int status);
  void noDesktopOpener(const std::filesystem::path& file);
  void showInformation(const DirectoryEntry& entry);
  void showStatistics();
  void fileSearch();
  void findFile();
  void generalSetup();
  void selectSatellite();
  void printDirectoryList();
  void showAbout();
  void rememberPlacement();
  std::int32_t onBusMessage(const platform::BusMessage& m);
  QRect rowRect(int row) const;
  QColor textColour(const DirectoryEntry& e) const;

  platform::Profile m_ini;
  platform::SystemClock m_clock;
  BusEnginePeer m_engine;
  std::unique_ptr<Browser> m_browser;
  std::unique_ptr<platform::BusEndpoint> m_endpoint;
  ListArea* m_area = nullptr;
  shared::Toolbar* m_toolbar = nullptr;
  QComboBox* m_views = nullptr;
  QScrollBar* m_vbar = nullptr;
  QScrollBar* m_hbar = nullptr;
  std::map<int, QAction*> m_actions;
  QFont m_font;
  ListGeometry m_geometry;
  DisplayList m_shown;
  QString m_shownView;  // the view m_shown holds; empty after a search
  ListCursor m_cursor;
  std::vector<EquationView> m_equationViews;
  WindowPlacement m_placement;
  bool m_closed = false;
  QString m_lastPdf;
  // Desktop openers still running, by process id, with the file each opens.
  std::map<int, std::filesystem::path> m_desktopOpens;
};

}  // namespace corvan::browser
