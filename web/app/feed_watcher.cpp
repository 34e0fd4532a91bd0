// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/feed_watcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvan::web::app {

// Tails one file by inode and offset and passes the new bytes to a callback. File and folder
// notices and a two-second timer all lead to poll, which renews the watches, detects a restarted
// file and reads on from the saved offset. The constructor itself polls, so both callbacks must be
// ready to run before it returns.
FeedWatcher::FeedWatcher(std::filesystem::path file, Bytes onBytes, Restarted onRestart, QObject* parent)
    : QObject(parent), m_file(std::move(file)), m_onBytes(std::move(onBytes)), m_onRestart(std::move(onRestart)) {
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { poll(); });
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { poll(); });
  m_fallback.setInterval(2000);
  connect(&m_fallback, &QTimer::timeout, this, [this] { poll(); });
  m_fallback.start();
  watch();
  poll();
}

void FeedWatcher::watch() {
  const QString dir = QString::fromStdString(m_file.parent_path().string());
  const QString file = QString::fromStdString(m_file.string());
  if (!m_watcher.directories().contains(dir)) m_watcher.addPath(dir);
  // A renamed file drops out of the watch: the new one is added again.
  if (!m_watcher.files().contains(file) && ::access(m_file.c_str(), F_OK) == 0) m_watcher.addPath(file);
}

void FeedWatcher::poll() {
  watch();
  const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  // Another file, or the same one shorter: the engine started a new feed.
  if (st.st_ino != m_inode || st.st_size < m_offset) {
    // With inode and offset both still 0 this is the first file seen, so no restart is reported.
    if (m_inode != 0 || m_offset != 0) m_onRestart();
    m_inode = st.st_ino;
    m_offset = 0;
  }
  char buf[16384];
  // The size is the one fstat gave; what is appended later waits for the next poll.
  while (m_offset < st.st_size) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, m_offset);
    if (n <= 0) break;
    m_offset += n;
    m_onBytes(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  ::close(fd);
}

}  // namespace corvan::web::app
