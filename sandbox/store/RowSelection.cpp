/*
 * Holds the selected rows as sorted, disjoint, non-touching ranges with inclusive ends, so
 * selecting a whole big list costs a single range. Lookups use binary search over the ranges.
 * Select merges ranges and Deselect splits them, and the other setters are built on these two.
 */
#include "sandbox/store/RowSelection.h"

#include <algorithm>

int RowSelection::Count() const {
  int count = 0;
  for (const Range& range : ranges_) count += range.last - range.first + 1;
  return count;
}

bool RowSelection::Contains(int row) const {
  // Finds the first range that starts after `row`; the row is selected when the range just before
  // that one reaches it.
  const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                                      [](int value, const Range& range) { return value < range.first; });
  return after != ranges_.begin() && row <= (after - 1)->last;
}

int RowSelection::NextAfter(int row) const {
  // A negative row starts the search at 0, so NextAfter(-1) gives the first selected row. With
  // ranges [2,4] and [8,9], NextAfter(4) searches from 5 and lands on [8,9], giving 8, while
  // NextAfter(2) gives 3.
  const int from = row < 0 ? 0 : row + 1;
  const auto found = std::lower_bound(ranges_.begin(), ranges_.end(), from,
                                      [](const Range& range, int value) { return range.last < value; });
  if (found == ranges_.end()) return -1;
  return std::max(found->first, from);
}

int RowSelection::PreviousBefore(int row) const {
  // With ranges [2,4] and [8,9], PreviousBefore(8) searches from 7: the last range starting at or
  // before 7 is [2,4], and min(4, 7) gives 4. A row of 0 or less gives -1.
  const int from = row - 1;
  if (from < 0) return -1;
  const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), from,
                                      [](int value, const Range& range) { return value < range.first; });
  if (after == ranges_.begin()) return -1;
  return std::min((after - 1)->last, from);
}

std::vector<int> RowSelection::Rows() const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(Count()));
  for (const Range& range : ranges_) {
    for (int row = range.first; row <= range.last; ++row) rows.push_back(row);
  }
  return rows;
}

void RowSelection::Select(int first, int last) {
  // Negative rows are clipped to 0; a span that is empty, or lies wholly below 0, changes nothing.
  first = std::max(first, 0);
  if (last < first) return;
  // Every range that overlaps or touches [first, last] melts into one.
  auto begin = std::lower_bound(ranges_.begin(), ranges_.end(), first,
                                [](const Range& range, int value) { return range.last + 1 < value; });
  // With ranges [0,2], [5,6] and [10,12], Select(3,4) begins at [0,2] because 2 + 1 is not below
  // 3, and the end stops at [10,12]. The merged range [0,6] replaces the first two.
  auto end = begin;
  while (end != ranges_.end() && end->first <= last + 1) ++end;
  Range merged{first, last};
  if (begin != end) {
    merged.first = std::min(first, begin->first);
    merged.last = std::max(last, (end - 1)->last);
  }
  const auto at = ranges_.erase(begin, end);
  ranges_.insert(at, merged);
}

void RowSelection::SelectEach(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  for (size_t start = 0; start < rows.size();) {
    size_t end = start + 1;
    while (end < rows.size() && rows[end] <= rows[end - 1] + 1) ++end;
    Select(rows[start], rows[end - 1]);
    start = end;
  }
}

void RowSelection::Deselect(int first, int last) {
  first = std::max(first, 0);
  if (last < first) return;
  std::vector<Range> kept;
  kept.reserve(ranges_.size() + 1);
  // Each overlapping range keeps only its parts outside [first, last]: removing 3..4 from [1,6]
  // leaves [1,2] and [5,6]. The pieces are pushed in place, so the ranges stay sorted.
  for (const Range& range : ranges_) {
    if (range.last < first || range.first > last) {
      kept.push_back(range);
      continue;
    }
    if (range.first < first) kept.push_back(Range{range.first, first - 1});
    if (range.last > last) kept.push_back(Range{last + 1, range.last});
  }
  ranges_.swap(kept);
}

void RowSelection::SelectOnly(int first, int last) {
  ranges_.clear();
  Select(first, last);
}

void RowSelection::Toggle(int row) {
  if (Contains(row)) Deselect(row, row);
  else Select(row, row);
}
