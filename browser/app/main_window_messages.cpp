// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's message commands: view, reply, new message and delete.
#include "app/main_window.h"
#include "app/list_area.h"

#include <corvan/platform/launch.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/ui.h>

#include "core/message_actions.h"

namespace corvan::browser {

// viewStart decides how the selected message is opened; this method only carries out the start it
// describes.
void MainWindow::viewMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const ViewStart v = viewStart(*e, m_browser->folders(), m_browser->config(), m_browser->satellite().name,
                                platform::winIni());
  // The launcher knows no maximised start; the programs open shown.
  switch (v.kind) {
    case ViewStart::Kind::Nothing: return;
    case ViewStart::Kind::Display: platform::winExec(v.commandLine, platform::ShowState::Show); return;
    case ViewStart::Kind::Associated: {
      const auto& a = v.associated;
      if (a.args.size() == 1) {
        // Through the launcher's own lookup ([Programs] included); the text
        // after the program is one argument, blanks and all.
        platform::winExec(a.program + " " + a.args.front(), platform::ShowState::Show);
      } else if (const auto exe = platform::findProgram(a.program)) {
        platform::startProgram(*exe, a.args, platform::ShowState::Show);
      }
      return;
    }
    case ViewStart::Kind::Desktop: {
      const auto r = platform::openWithDesktop(v.file);
      // Two failures lead to the same message: an opener that does not start is reported here, one
      // that ends with an error later in programEnded.
      if (!r.started()) {
        noDesktopOpener(v.file);
        return;
      }
      // The opener's exit status says whether the desktop found a program.
      m_desktopOpens[r.pid] = v.file;
      return;
    }
  }
}

// Handles the end of a started program. Only process ids noted by viewMessage for the desktop
// opener matter; others are ignored.
void MainWindow::programEnded(int pid, int status) {
  const auto it = m_desktopOpens.find(pid);
  if (it == m_desktopOpens.end()) return;
  // The path is copied before the erase, which would destroy it. The entry has to go, as the
  // system may give the same id to a later process.
  const std::filesystem::path file = it->second;
  m_desktopOpens.erase(it);
  if (status != 0) noDesktopOpener(file);
}

void MainWindow::noDesktopOpener(const std::filesystem::path& file) {
  platform::messageBox("Cabinet",
                       "No program on this desktop opens " + file.filename().string() +
                           ".\nName one for its extension under [Extensions] in WIN.INI.",
                       platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
}

void MainWindow::replyToMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  platform::winExec(replyStart(*e, m_browser->folders(), m_browser->config(), m_browser->satellite().name),
                    platform::ShowState::Normal);
}

void MainWindow::newMessage() {
  // The selection only decides whether the command runs; the command line is built from the
  // satellite's name alone.
  if (!selectedEntry()) return;
  platform::winExec(newMessageCommand(m_browser->satellite().name), platform::ShowState::Normal);
}

void MainWindow::deleteMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const int answer = platform::messageBox(
      "Delete Files", "Are you sure you want to delete the files asscoiated with this message ?????",
      platform::MB_OKCANCEL, platform::MB_ICONQUESTION, this);
  // Any answer but OK leaves the files and the selection as they are.
  if (answer != platform::IDOK) return;
  m_browser->deleteFiles(e->fileNumber);
  setStatusButtons();
  // The old index must be saved before down() moves the cursor, since applyMove needs it to find
  // the line that was left.
  const int old = m_cursor.selected;
  applyMove(m_cursor.down(), old);
  // applyMove paints nothing when the cursor did not move, yet the deleted message's line still
  // has to be drawn with its new status.
  m_area->update();
}

}  // namespace corvan::browser
