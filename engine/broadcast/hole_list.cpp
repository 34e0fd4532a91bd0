// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/hole_list.h"

#include <algorithm>
#include <numeric>

namespace corvan::engine {

// Keeps track of missing ranges by binary search over sorted, disjoint holes. markHeld starts at
// the hole found by firstOverlap and shrinks the list as data arrives, while addMissing grows it
// and restores the order through normaliseHoles. The constructor, assign and the mutable accessors
// check nothing, so whoever uses them must keep the holes ordered. limitHoleCount works on a plain
// vector that is already normalised.
std::size_t HoleList::firstOverlap(std::uint32_t start, std::uint64_t end) const {
  // Ends are strictly increasing: the first hole ending after start is the
  // only candidate.
  auto it = std::upper_bound(m_holes.begin(), m_holes.end(), start,
                             [](std::uint32_t s, const Hole& h) { return s < h.end; });
  // Touching is not overlapping: with holes [10,20) and [40,50), the range [20,40) selects the
  // second hole, whose start equals end, and gives npos.
  if (it == m_holes.end() || static_cast<std::uint64_t>(it->start) >= end) return npos;
  return static_cast<std::size_t>(it - m_holes.begin());
}

void HoleList::erase(std::size_t index) { m_holes.erase(m_holes.begin() + static_cast<std::ptrdiff_t>(index)); }

void HoleList::insertAfter(std::size_t index, Hole hole) {
  m_holes.insert(m_holes.begin() + static_cast<std::ptrdiff_t>(index + 1), hole);
}

std::size_t HoleList::markHeld(std::uint32_t start, std::uint64_t end) {
  std::size_t i = firstOverlap(start, end);
  if (i == npos) return 0;
  std::size_t touched = 0;
  // The first hole may be cut at its back or split; those after it lose their
  // front or go; the walk stops at the first hole beyond the range.
  while (i < m_holes.size() && static_cast<std::uint64_t>(m_holes[i].start) < end) {
    Hole& h = m_holes[i];
    ++touched;
    const bool coversFront = h.start >= start;
    const bool coversBack = static_cast<std::uint64_t>(h.end) <= end;
    if (coversFront && coversBack) {
      // The next hole slides into index i, so i must not advance. The reference h no longer means
      // this hole afterwards.
      erase(i);
    } else if (coversFront) {
      // Here end lies below h.end, so it fits in 32 bits.
      h.start = static_cast<std::uint32_t>(end);
      break;
    } else if (coversBack) {
      h.end = start;
      ++i;
    } else {
      // The back part is copied before h is cut, and h is not used after the insert, which may
      // reallocate. Marking [40,60) in [0,100) leaves [0,40) and [60,100).
      const Hole back{static_cast<std::uint32_t>(end), h.end};
      h.end = start;
      insertAfter(i, back);
      break;
    }
  }
  return touched;
}

void HoleList::truncate(std::uint32_t limit) {
  auto it = std::lower_bound(m_holes.begin(), m_holes.end(), limit,
                             [](const Hole& h, std::uint32_t l) { return h.start < l; });
  m_holes.erase(it, m_holes.end());
  // Ends rise with starts, so only the last remaining hole can cross the limit: [0,100), [200,300)
  // cut at 250 become [0,100), [200,250).
  if (!m_holes.empty() && m_holes.back().end > limit) m_holes.back().end = limit;
}

void HoleList::addMissing(std::uint32_t start, std::uint32_t end) {
  if (start >= end) return;
  m_holes.push_back({start, end});
  m_holes = normaliseHoles(std::move(m_holes));
}

std::uint32_t HoleList::heldBytes(std::uint32_t size) const {
  std::uint64_t held = 0;
  std::uint32_t previousEnd = 0;
  for (const Hole& h : m_holes) {
    if (h.start > previousEnd) held += h.start - previousEnd;
    previousEnd = h.end;
  }
  // Holes [100,200) and [300,400) with size 500 give 100 + 100 + 100 = 300. With no holes the
  // result is 0 whatever the size, so 0 alone does not mean that nothing is held.
  if (!m_holes.empty() && size >= previousEnd) held += size - previousEnd;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(held, 0xFFFFFFFFu));
}

std::vector<Hole> normaliseHoles(std::vector<Hole> holes) {
  std::erase_if(holes, [](const Hole& h) { return h.start >= h.end; });
  bool ordered = true;
  // The strict comparison sends touching holes to the merge below, so [0,10) and [10,20) become
  // [0,20).
  for (std::size_t i = 1; i < holes.size() && ordered; ++i) ordered = holes[i - 1].end < holes[i].start;
  if (ordered) return holes;
  std::sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) { return a.start < b.start; });
  std::vector<Hole> out;
  out.reserve(holes.size());
  for (const Hole& h : holes) {
    if (!out.empty() && h.start <= out.back().end)
      out.back().end = std::max(out.back().end, h.end);
    else
      out.push_back(h);
  }
  return out;
}

void limitHoleCount(std::vector<Hole>& holes, std::size_t maxCount) {
  // At least one hole must remain to cover the missing bytes, so a maximum of 0 leaves the list
  // alone.
  if (maxCount == 0 || holes.size() <= maxCount) return;
  // Gap i lies between hole i and hole i + 1; join the smallest ones.
  const std::size_t gaps = holes.size() - 1;
  const std::size_t toJoin = holes.size() - maxCount;
  std::vector<std::size_t> order(gaps);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Needs sorted, disjoint holes; otherwise the unsigned difference wraps.
  auto gapSize = [&](std::size_t i) { return holes[i + 1].start - holes[i].end; };
  // Only the toJoin smallest gaps have to come first, so a full sort is unnecessary. Ties go to
  // the lower index, which keeps the choice deterministic. For [0,10), [12,20), [50,60) and a
  // maximum of 2, the gap of 2 is joined, giving [0,20), [50,60).
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(toJoin - 1), order.end(),
                   [&](std::size_t a, std::size_t b) { return gapSize(a) != gapSize(b) ? gapSize(a) < gapSize(b) : a < b; });
  std::vector<bool> join(gaps, false);
  for (std::size_t k = 0; k < toJoin; ++k) join[order[k]] = true;
  std::vector<Hole> out;
  out.reserve(maxCount);
  out.push_back(holes[0]);
  for (std::size_t i = 0; i < gaps; ++i) {
    if (join[i])
      out.back().end = holes[i + 1].end;
    else
      out.push_back(holes[i + 1]);
  }
  holes = std::move(out);
}

}  // namespace corvan::engine
