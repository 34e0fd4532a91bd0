// SPDX-License-Identifier: GPL-3.0-or-later
// An ordered list of half-open ranges [start, end) still missing: byte ranges
// of a download or upload-time spans of the directory. Kept sorted and
// without overlaps, so the first hole touching a range is found by binary
// search and a list of thousands of holes stays cheap per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvan::engine {

inline constexpr std::uint32_t kOpenEnd = 0xFFFFFFFFu;  // "to the end"

struct Hole {
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // exclusive
  bool operator==(const Hole&) const = default;
};

class HoleList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  HoleList() = default;
  explicit HoleList(std::vector<Hole> holes) : m_holes(std::move(holes)) {}

  std::size_t size() const { return m_holes.size(); }
  bool empty() const { return m_holes.empty(); }
  const Hole& operator[](std::size_t i) const { return m_holes[i]; }
  Hole& operator[](std::size_t i) { return m_holes[i]; }
  const std::vector<Hole>& holes() const { return m_holes; }
  std::vector<Hole>::const_iterator begin() const { return m_holes.begin(); }
  std::vector<Hole>::const_iterator end() const { return m_holes.end(); }
  const Hole& back() const { return m_holes.back(); }
  Hole& back() { return m_holes.back(); }

  void clear() { m_holes.clear(); }
  void assign(std::vector<Hole> holes) { m_holes = std::move(holes); }

  // Index of the first hole with start < end and hole.end > start (the range
  // [start, end), end up to 2^32), npos when the range touches no hole.
  std::size_t firstOverlap(std::uint32_t start, std::uint64_t end) const;

  void erase(std::size_t index);
  // Puts hole right behind index (the caller keeps the order).
  void insertAfter(std::size_t index, Hole hole);

  // Marks [start, end) as held: every hole it touches is removed, cut or
  // split. Returns the number of holes it touched.
  std::size_t markHeld(std::uint32_t start, std::uint64_t end);

  // Drops every byte from `limit` on: holes starting there are removed and a
  // hole running past it is cut. For a file whose length became known.
  void truncate(std::uint32_t limit);

  // Marks [start, end) as missing too, joining the holes it meets.
  void addMissing(std::uint32_t start, std::uint32_t end);

  // Sum of the gaps between the holes (the first gap from 0), plus
  // size - end of the last hole when size reaches that end: the bytes held.
  std::uint32_t heldBytes(std::uint32_t size) const;

 private:
  std::vector<Hole> m_holes;
};

// Orders untrusted holes (from a file) into a valid list: empty ones are
// dropped, the rest sorted and overlapping or touching ones joined. Joining
// only ever claims more bytes missing, never fewer.
std::vector<Hole> normaliseHoles(std::vector<Hole> holes);

// Joins the holes across the smallest gaps until at most maxCount remain, so
// that a list fits a file format's count field. The bytes of a joined gap are
// fetched again; no byte is ever claimed that was not held.
void limitHoleCount(std::vector<Hole>& holes, std::size_t maxCount);

}  // namespace corvan::engine
