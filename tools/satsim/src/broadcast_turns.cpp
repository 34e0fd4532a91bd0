// SPDX-License-Identifier: GPL-3.0-or-later
// What goes on the air between the status frames: the job at the head of
// the queue, else the files and the directory in turn.
#include <corvan/satsim/simulator.h>

#include <algorithm>

#include <corvan/satsim/broadcast_frames.h>
#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"
#include "job.h"

namespace corvan::satsim {

std::uint32_t Simulator::tOld(std::size_t index) const {
  if (m_config.modern) return modern::spanStart(m_store.files(), index);
  return index == 0 ? 0 : m_store.files()[index - 1].uploadTime + 1;
}

// Each entry closes the span from just after the previous file's upload time
// up to its own, so the entries together cover all time up to the newest
// upload without overlap. What lies beyond the newest stays open: a station
// that has heard every entry keeps one hole, from the newest upload on, and
// the newest entry's span never grows, so hearing it again adds nothing.
std::uint32_t Simulator::tNew(std::size_t index) const {
  if (m_config.modern) return modern::spanEnd(m_store.files(), index);
  return m_store.files()[index].uploadTime;
}

bool Simulator::directoryFrame(std::size_t index, std::uint32_t& offset, std::size_t maxFragment,
                               std::vector<std::uint8_t>& frame) {
  const auto& files = m_store.files();
  if (index >= files.size()) return false;
  const SatFile& f = files[index];
  const auto header = f.header();
  if (offset >= header.size()) return false;
  const std::size_t len = std::min<std::size_t>(maxFragment, header.size() - offset);
  DirectoryFragment frag;
  frag.fileNumber = f.number;
  frag.offset = offset;
  frag.tOld = tOld(index);
  frag.tNew = tNew(index);
  frag.data = header.subspan(offset, len);
  if (m_config.modern) {
    frag.flags = modern::directoryFlags(offset, len, header.size());
  } else if (offset + len >= header.size()) {
    frag.flags = kDirLastFragment;
    if (index + 1 == files.size()) frag.flags |= kDirNewest;
  }
  const auto info = buildDirectoryInfo(frag);
  frame = buildUiFrame(shared::fixed_address::qst1(), m_broadcast, kPidDirectory, info);
  m_stats.broadcastBytes += static_cast<std::uint32_t>(info.size());
  ++m_stats.directoryFrames;
  offset += static_cast<std::uint32_t>(len);
  return true;
}

bool Simulator::filePieceFrame(const SatFile& file, std::uint32_t offset, std::uint32_t end, std::uint32_t& sent,
                               std::vector<std::uint8_t>& frame) {
  // `sent` carries the block size in and the bytes sent out.
  const std::uint32_t size = static_cast<std::uint32_t>(file.bytes.size());
  end = std::min(end, size);
  if (offset >= end || offset > kMaxOffset) return false;
  const std::uint32_t len = std::min(sent, end - offset);
  FilePiece piece;
  piece.fileNumber = file.number;
  piece.fileType = file.fileType;
  piece.offset = offset;
  piece.lastByte = offset + len == size;
  piece.lengthField = m_pieceCount++ % 3 == 2;  // both forms are on the air
  piece.data = std::span(file.bytes).subspan(offset, len);
  const auto info = m_config.modern ? modern::fileInfo(piece) : buildFileInfo(piece);
  frame = buildUiFrame(shared::fixed_address::qst1(), m_broadcast, kPidFile, info);
  m_stats.broadcastBytes += static_cast<std::uint32_t>(info.size());
  ++m_stats.fileFrames;
  sent = len;
  return true;
}

bool Simulator::jobFrame(Job& job, std::vector<std::uint8_t>& frame) {
  if (job.directory) {
    while (job.entryIndex < job.entries.size()) {
      const std::size_t index = job.entries[job.entryIndex];
      const bool ok = directoryFrame(index, job.fragmentOffset, job.block, frame);
      if (job.fragmentOffset >= m_store.files()[index].headerLength) {
        ++job.entryIndex;
        job.fragmentOffset = 0;
      }
      if (ok) return true;
    }
    return false;
  }
  const SatFile& file = m_store.files()[job.fileIndex];
  while (job.rangeIndex < job.ranges.size()) {
    const ByteRange& r = job.ranges[job.rangeIndex];
    std::uint32_t len = static_cast<std::uint32_t>(job.block);
    std::uint32_t end = r.end;
    if (m_config.modern) {
      // Whole pieces only, even for a shorter hole.
      job.position = modern::pieceStart(job.position);
      end = modern::pieceEnd(job.position, static_cast<std::uint32_t>(file.bytes.size()));
      len = modern::kPieceSize;
    }
    const bool ok = filePieceFrame(file, job.position, end, len, frame);
    if (ok) job.position += len;
    if (!ok || job.position >= r.end) {
      ++job.rangeIndex;
      if (job.rangeIndex < job.ranges.size()) job.position = job.ranges[job.rangeIndex].start;
    }
    if (ok) return true;
  }
  return false;
}

bool Simulator::nextBroadcastFrame(std::vector<std::uint8_t>& frame) {
  const std::size_t n = m_store.size();
  if (!m_config.broadcastOpen || n == 0) return false;
  const std::uint32_t turn = m_broadcastTurn++;
  if (!m_queue.empty() && (turn % 4 != 3 || !m_config.idleDirectory)) {
    while (!m_queue.empty()) {
      Job& job = *m_queue.front();
      const bool ok = jobFrame(job, frame);
      if (ok) job.airtime += airtimeMs(frame.size());
      const bool done = job.directory ? job.entryIndex >= job.entries.size() : job.rangeIndex >= job.ranges.size();
      // A long request gives way after its slice; the station asks again
      // for what it still lacks.
      const bool expired = !done && job.airtime >= m_config.jobSliceMs;
      if (done || expired) {
        m_log("request of " + job.call + (done ? " served" : " ended after its time slice"));
        m_queue.pop_front();
        m_queueChanged = true;
      }
      if (ok) return true;
    }
  }
  if (m_queue.empty() && m_config.idleFiles && (turn % 2 == 1 || !m_config.idleDirectory)) {
    const std::size_t index = n - 1 - (m_fileRotation.index % n);
    const SatFile& file = m_store.files()[index];
    std::uint32_t len = static_cast<std::uint32_t>(m_config.filePiece);
    if (filePieceFrame(file, m_fileRotation.offset, static_cast<std::uint32_t>(file.bytes.size()), len, frame)) {
      m_fileRotation.offset += len;
      if (m_fileRotation.offset >= file.bytes.size()) {
        ++m_fileRotation.index;
        m_fileRotation.offset = 0;
      }
      return true;
    }
    ++m_fileRotation.index;
    m_fileRotation.offset = 0;
  }
  if (!m_config.idleDirectory) return false;
  const std::size_t index = n - 1 - (m_dirRotation.index % n);
  const bool ok = directoryFrame(index, m_dirRotation.offset, m_config.dirFragment, frame);
  if (m_dirRotation.offset >= m_store.files()[index].headerLength) {
    ++m_dirRotation.index;
    m_dirRotation.offset = 0;
  }
  return ok;
}

}  // namespace corvan::satsim
