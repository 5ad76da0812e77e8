#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sandbox/mail/MailSummary.h"

// The messages of the folder shown, in the order the list shows them: the list view is virtual
// and asks this model for row N. Knows nothing of windows.
class MessageList {
 public:
  size_t size() const { return rows_.size(); }
  const MailSummary& at(size_t row) const { return *rows_[row]; }

  void Clear() { rows_.clear(); }
  // While a folder is read, rows come in file-name order and are only appended, so that the rows
  // a user has already selected keep their places.
  void Append(std::vector<MailSummary> more);
  // Oldest first; a message whose date cannot be read goes before every dated one; equal dates
  // in file-name order.
  void SortByDate();
  // These rows (ascending) leave; the others keep their order. The rows before the first one
  // stay untouched, so that one message out of a big folder costs little.
  void RemoveRows(const std::vector<size_t>& rows);
  // -1 when no row shows that file.
  int RowOf(const std::wstring& fileName) const;
  std::vector<std::wstring> FileNames() const;

 private:
  // Each row on the heap, so that a move out of a big folder shifts pointers, not texts.
  std::vector<std::unique_ptr<MailSummary>> rows_;
};
