#pragma once
#include <functional>
#include <string>
#include <vector>

#include "sandbox/store/MailStore.h"
#include "sandbox/store/ShownFolder.h"
#include "sandbox/window/MessageListPane.h"
#include "sandbox/window/StatusBar.h"

// The selected messages moved to another folder on disk, for a plug-in or the client's own
// Delete: the files move, the rows that moved leave the list, and the status bar says how many.
class MailMover {
 public:
  // `rereadStore`: the store is read from disk again and the tree shows it so. `rereadFolder`:
  // the folder shown is read again.
  MailMover(MailStore& store, ShownFolder& shown, MessageListPane& list, StatusBar& status,
            std::function<void()> rereadStore, std::function<void()> rereadFolder)
      : store_(store),
        shown_(shown),
        list_(list),
        status_(status),
        rereadStore_(std::move(rereadStore)),
        rereadFolder_(std::move(rereadFolder)) {}
  MailMover(const MailMover&) = delete;
  MailMover& operator=(const MailMover&) = delete;

  // 0 when no such folder exists or its directory has gone from disk, else 1.
  int MoveSelectedMessages(const std::string& folderId);
  // To the mailbox's ごみ箱, unless the folder shown is that.
  void DeleteSelectedToTrash();

 private:
  void MoveSelection(const MailFolder& target);
  std::vector<MoveOutcome> MoveShowingProgress(const MailFolder& source, const std::vector<std::wstring>& names,
                                               const MailFolder& target);

  MailStore& store_;
  ShownFolder& shown_;
  MessageListPane& list_;
  StatusBar& status_;
  const std::function<void()> rereadStore_;
  const std::function<void()> rereadFolder_;
};
