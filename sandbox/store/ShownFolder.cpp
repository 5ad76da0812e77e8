/*
 * Keeps the shown folder's id, its rows and the reader that fills them, and looks the folder up in
 * the store on every call instead of holding it. StartReading replaces the reader and the rows,
 * TakeRowsRead drains the reader until it reports the end, and RemoveMovedRows picks the row to go
 * on with before dropping the moved ones.
 */
#include "sandbox/store/ShownFolder.h"

#include <algorithm>

std::string ShownFolder::mailboxId() const {
  const MailFolder* shown = folder();
  return shown != nullptr ? shown->mailboxId : std::string();
}

std::string ShownFolder::FolderToKeepShowing() const {
  if (store_.FindFolder(id_) != nullptr) return id_;
  const std::vector<MailFolder>& folders = store_.folders();
  if (folders.empty()) return std::string();
  // If the shown folder is gone, this prefers the top-level 受信箱 of the first folder's mailbox, and
  // falls back to the first folder itself when that mailbox has none.
  const MailFolder* inbox = store_.FindTopLevelFolder(folders[0].mailboxId, L"受信箱");
  return inbox != nullptr ? inbox->id : folders[0].id;
}

bool ShownFolder::StartReading(std::function<bool()> rowsWaiting) {
  // The old reader goes first, so nothing read from the previous folder can be appended to the
  // rows cleared next.
  reader_.reset();
  messages_.Clear();
  const MailFolder* shown = folder();
  if (shown == nullptr) return false;
  reader_ = std::make_unique<FolderReader>(shown->directory, std::move(rowsWaiting));
  return true;
}

bool ShownFolder::TakeRowsRead() {
  if (reader_ == nullptr) return false;
  // Asked before the rows are taken, so that rows handed over just before the end are not missed.
  const bool finished = reader_->finished();
  messages_.Append(reader_->TakeRead());
  if (finished) reader_.reset();
  return finished;
}

int ShownFolder::RemoveMovedRows(const std::vector<int>& selected, const std::vector<MoveOutcome>& outcomes) {
  return ::RemoveMovedRows(messages_, selected, outcomes);
}

int RemoveMovedRows(MessageList& rows, const std::vector<int>& selected, const std::vector<MoveOutcome>& outcomes) {
  if (selected.empty()) return -1;
  std::vector<size_t> moved;
  // This stops at the shorter of the two lists, so a selected row without an outcome counts as not
  // moved.
  for (size_t i = 0; i < outcomes.size() && i < selected.size(); ++i) {
    if (outcomes[i].moved) moved.push_back(static_cast<size_t>(selected[i]));
  }
  int following = selected.back() + 1;
  if (following >= static_cast<int>(rows.size())) {
    following = selected.back() - 1;
    while (following >= 0 && std::binary_search(selected.begin(), selected.end(), following)) --following;
  }
  if (following >= 0) {
    // Each moved row below the chosen one shifts it up by one. With 6 rows and {2,3} selected and
    // both moved, 4 becomes 2. With {4,5} selected, it falls back to 3, and 3 stays 3.
    following -= static_cast<int>(std::lower_bound(moved.begin(), moved.end(), static_cast<size_t>(following)) -
                                  moved.begin());
  }
  rows.RemoveRows(moved);
  return following;
}
