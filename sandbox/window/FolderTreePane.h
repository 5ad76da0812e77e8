#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "sandbox/store/MailStore.h"

// The store's folders as a tree on the left, every branch open. Choosing a folder here is how
// the client comes to show it.
class FolderTreePane {
 public:
  // `folderChosen`: the user or the client selected a folder. `folderKey`: a key the tree
  // would take for a search by name; true when the client used it.
  FolderTreePane(const MailStore& store, std::function<void(const std::string& folderId)> folderChosen,
                 std::function<bool(WORD key)> folderKey)
      : store_(store), folderChosen_(std::move(folderChosen)), folderKey_(std::move(folderKey)) {}
  FolderTreePane(const FolderTreePane&) = delete;
  FolderTreePane& operator=(const FolderTreePane&) = delete;

  void Create(HWND parent, HFONT font);
  HWND window() const { return tree_; }

  // Every folder of the store afresh, none selected.
  void Fill();
  // Selects the folder and tells it chosen, also when it was selected already, so that it is
  // shown afresh. False when the tree has no such folder.
  bool Select(const std::string& folderId);
  HTREEITEM ItemOf(const std::string& folderId) const;
  // A right-click makes the folder under the mouse current, so that its menu acts on it.
  void SelectItemAt(POINT onScreen);
  // Where a menu opened from the keyboard goes: below the current folder's name, on the screen.
  POINT MenuPoint() const;

  LRESULT OnNotify(const NMHDR& header);

 private:
  const MailStore& store_;
  const std::function<void(const std::string&)> folderChosen_;
  const std::function<bool(WORD)> folderKey_;
  HWND tree_ = nullptr;
  std::vector<HTREEITEM> items_;  // parallel to store_.folders()
  bool filling_ = false;
};
