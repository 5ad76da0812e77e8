#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/store/FolderReader.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/MessageList.h"

// The folder the client shows: which one it is, its messages in the order the list shows them,
// and the reader while they come in. Knows nothing of windows: the list keeps which rows are
// selected, this keeps what the rows are.
class ShownFolder {
 public:
  explicit ShownFolder(const MailStore& store) : store_(store) {}

  // Empty while no folder is shown.
  const std::string& id() const { return id_; }
  // Null while none is shown, or once the store no longer has it.
  const MailFolder* folder() const { return store_.FindFolder(id_); }
  // Empty while no folder is shown.
  std::string mailboxId() const;
  const MessageList& messages() const { return messages_; }
  bool IsReading() const { return reader_ != nullptr; }
  // How many message files the folder being read holds; 0 until they are listed.
  size_t total() const { return reader_ != nullptr ? reader_->total() : 0; }

  // The folder to show once the store was read again: this one while the store still has it,
  // else the first mailbox's 受信箱, else the first folder; empty when the store has none.
  std::string FolderToKeepShowing() const;

  void Show(const std::string& folderId) { id_ = folderId; }
  // Names no folder until the next Show; the rows stay until the next read.
  void Forget() { id_.clear(); }

  // Stops any read and forgets the rows, then reads the folder shown afresh. `rowsWaiting` is
  // called on the reader's thread, as FolderReader says. False when there is no folder to read.
  bool StartReading(std::function<bool()> rowsWaiting);
  // Takes the rows read since the last call. True once every row is in: the reader has gone,
  // and SortByDate gives the rows their lasting order.
  bool TakeRowsRead();
  void SortByDate() { messages_.SortByDate(); }
  void StopReading() { reader_.reset(); }

  // See the free function below.
  int RemoveMovedRows(const std::vector<int>& selected, const std::vector<MoveOutcome>& outcomes);

 private:
  const MailStore& store_;
  std::string id_;
  MessageList messages_;
  std::unique_ptr<FolderReader> reader_;  // while the folder is read
};

// What a move leaves of the rows. `selected` are the rows that were to move, ascending, one for
// each of `outcomes`; the rows that moved leave, the others keep their order. Mail clients go on
// with the message that followed the selection; after the last row, with the nearest unselected
// one above it. Returns that row's number among the rows left, -1 when none is left.
int RemoveMovedRows(MessageList& rows, const std::vector<int>& selected, const std::vector<MoveOutcome>& outcomes);
