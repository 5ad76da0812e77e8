#pragma once
#include <vector>

// Which rows of the list are selected, kept as ranges: selecting or clearing every row of a big
// folder costs what one row costs. Knows nothing of windows; rows are counted from 0.
class RowSelection {
 public:
  int Count() const;
  bool Contains(int row) const;
  // The first selected row after `row` (-1 to start from the top), or -1.
  int NextAfter(int row) const;
  // The last selected row before `row`, or -1.
  int PreviousBefore(int row) const;
  // Ascending.
  std::vector<int> Rows() const;

  void Clear() { ranges_.clear(); }
  // Rows `first` to `last`, both included; nothing when `last` < `first`.
  void Select(int first, int last);
  void Deselect(int first, int last);
  // Rows in any order, added as the runs they make once sorted: a folder's worth of scattered
  // rows costs a sort, not a search and an insertion each.
  void SelectEach(std::vector<int> rows);
  // Only rows `first` to `last`.
  void SelectOnly(int first, int last);
  void Toggle(int row);
  // Rows from `count` on are no longer there.
  void Truncate(int count) { Deselect(count, kLastRow); }

  static constexpr int kLastRow = 0x7FFFFFFE;

 private:
  struct Range {
    int first;
    int last;
  };
  // Ascending, apart: a gap of at least one row lies between two ranges.
  std::vector<Range> ranges_;
};
