/*
 * Keeps the shown folder's rows as heap-held summaries that are appended, sorted by date, thinned
 * out and searched by file name. A row index is a position in rows_, so any sort or removal moves
 * rows to new indexes.
 */
#include "sandbox/store/MessageList.h"

#include <algorithm>

namespace {

bool ComesFirst(const std::unique_ptr<MailSummary>& a, const std::unique_ptr<MailSummary>& b) {
  // Orders by sortKey and breaks ties by file name, so equal dates come out in the same order
  // however the rows were appended.
  if (a->sortKey != b->sortKey) return a->sortKey < b->sortKey;
  return a->fileName < b->fileName;
}

}  // namespace

void MessageList::Append(std::vector<MailSummary> more) {
  rows_.reserve(rows_.size() + more.size());
  for (MailSummary& row : more) rows_.push_back(std::make_unique<MailSummary>(std::move(row)));
}

void MessageList::SortByDate() { std::stable_sort(rows_.begin(), rows_.end(), ComesFirst); }

void MessageList::RemoveRows(const std::vector<size_t>& rows) {
  if (rows.empty()) return;
  // Compacts in place, starting at the first removed row. Removing rows 2 and 4 from six rows
  // moves row 3 to 2 and row 5 to 3, and the size becomes 4.
  size_t kept = rows.front();
  size_t next = 0;  // in `rows`
  for (size_t row = rows.front(); row < rows_.size(); ++row) {
    if (next < rows.size() && rows[next] == row) {
      ++next;
      continue;
    }
    rows_[kept++] = std::move(rows_[row]);
  }
  rows_.resize(kept);
}

int MessageList::RowOf(const std::wstring& fileName) const {
  // A linear search: the cost grows with the folder's size, and the first matching row wins.
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row]->fileName == fileName) return static_cast<int>(row);
  }
  return -1;
}

std::vector<std::wstring> MessageList::FileNames() const {
  std::vector<std::wstring> names;
  names.reserve(rows_.size());
  for (const std::unique_ptr<MailSummary>& row : rows_) names.push_back(row->fileName);
  return names;
}
