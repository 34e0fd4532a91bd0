// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the engine's live feed file: inotify (through Qt's file watcher)
// says when it grew or was started anew, and the new bytes are handed on.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace corvan::web::app {

class FeedWatcher final : public QObject {
  Q_OBJECT
 public:
  using Bytes = std::function<void(std::string_view bytes)>;
  using Restarted = std::function<void()>;
  FeedWatcher(std::filesystem::path file, Bytes onBytes, Restarted onRestart, QObject* parent = nullptr);

  // Reads what is there now (at start, and whenever the watcher fires).
  void poll();

 private:
  void watch();

  std::filesystem::path m_file;
  Bytes m_onBytes;
  Restarted m_onRestart;
  QFileSystemWatcher m_watcher;
  QTimer m_fallback;  // a missed notice (the file made after the folder was watched) is caught up
  ino_t m_inode = 0;
  off_t m_offset = 0;
};

}  // namespace corvan::web::app
