// Cabinet's message commands: view, reply, new message and delete.
#include "app/main_window.h"
#include "app/list_area.h"

#include <corvan/platform/launch.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/ui.h>

#include "core/message_actions.h"

namespace corvan::browser {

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
  }
}

void MainWindow::replyToMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  platform::winExec(replyStart(*e, m_browser->folders(), m_browser->config(), m_browser->satellite().name),
                    platform::ShowState::Normal);
}

void MainWindow::newMessage() {
  if (!selectedEntry()) return;
  platform::winExec(newMessageCommand(m_browser->satellite().name), platform::ShowState::Normal);
}

void MainWindow::deleteMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const int answer = platform::messageBox(
      "Delete Files", "Are you sure you want to delete the files asscoiated with this message ?????",
      platform::MB_OKCANCEL, platform::MB_ICONQUESTION, this);
  if (answer != platform::IDOK) return;
  m_browser->deleteFiles(e->fileNumber);
  setStatusButtons();
  const int old = m_cursor.selected;
  applyMove(m_cursor.down(), old);
  m_area->update();
}

}  // namespace corvan::browser
