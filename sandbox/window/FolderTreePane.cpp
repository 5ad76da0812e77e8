/*
 * Shows the store's folders as a tree control, one item per folder in store order, each item's
 * lParam holding its folder's index. Fill rebuilds the items and the parallel items_ vector;
 * ItemOf and the selection notification map between ids and items through that shared index.
 * Selection changes made while filling are ignored; any other reports its folder through
 * folderChosen_.
 */
#include "sandbox/window/FolderTreePane.h"

#include "sandbox/window/ChildWindow.h"
#include "sandbox/window/PaneFocus.h"
#include "sandbox/window/resource.h"

void FolderTreePane::Create(HWND parent, HFONT font) {
  tree_ = CreateChildWindow(parent, IDC_FOLDER_TREE, WC_TREEVIEWW,
                            WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            WS_EX_CLIENTEDGE, font);
}

void FolderTreePane::Fill() {
  filling_ = true;
  TreeView_DeleteAllItems(tree_);
  items_.clear();
  std::vector<HTREEITEM> parents;  // by depth
  const std::vector<MailFolder>& folders = store_.folders();
  for (size_t i = 0; i < folders.size(); ++i) {
    const MailFolder& folder = folders[i];
    // A folder of depth d goes under the last item kept at depth d-1: e.g. depth 2 trims the stack
    // to two entries and hangs the folder under the second.
    parents.resize(static_cast<size_t>(folder.depth));
    TVINSERTSTRUCTW insert = {};
    insert.hParent = folder.depth == 0 ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(folder.displayName.c_str());
    // The index rather than the id is stored, so the notification looks the folder up in the
    // store.
    insert.item.lParam = static_cast<LPARAM>(i);
    HTREEITEM item = TreeView_InsertItem(tree_, &insert);
    items_.push_back(item);
    parents.push_back(item);
  }
  for (HTREEITEM item : items_) TreeView_Expand(tree_, item, TVE_EXPAND);
  filling_ = false;
}

bool FolderTreePane::Select(const std::string& folderId) {
  HTREEITEM item = ItemOf(folderId);
  if (item == nullptr) return false;
  // Reselecting the current item sends no change notification, so the choice is reported directly.
  if (TreeView_GetSelection(tree_) == item) {
    folderChosen_(folderId);
  } else {
    TreeView_SelectItem(tree_, item);  // the tree's notification tells the choice
  }
  TreeView_EnsureVisible(tree_, item);
  return true;
}

HTREEITEM FolderTreePane::ItemOf(const std::string& folderId) const {
  const std::vector<MailFolder>& folders = store_.folders();
  // Both sizes bound the loop, since items_ matches the folders only as of the last Fill.
  for (size_t i = 0; i < folders.size() && i < items_.size(); ++i) {
    if (folders[i].id == folderId) return items_[i];
  }
  return nullptr;
}

void FolderTreePane::SelectItemAt(POINT onScreen) {
  TVHITTESTINFO hit = {};
  hit.pt = onScreen;
  ScreenToClient(tree_, &hit.pt);
  HTREEITEM item = TreeView_HitTest(tree_, &hit);
  // Only a hit on the item itself selects; a click on blank space or the indent leaves the
  // selection as it was.
  if (item != nullptr && (hit.flags & TVHT_ONITEM) != 0) TreeView_SelectItem(tree_, item);
}

POINT FolderTreePane::MenuPoint() const {
  RECT name = {};
  // With no selection the rectangle stays zero, so the menu opens at the tree's top-left corner.
  TreeView_GetItemRect(tree_, TreeView_GetSelection(tree_), &name, TRUE);
  POINT at{name.left, name.bottom};
  ClientToScreen(tree_, &at);
  return at;
}

LRESULT FolderTreePane::OnNotify(const NMHDR& header) {
  switch (header.code) {
    case TVN_KEYDOWN:
      // The tree takes a key it does not use for a search by name: F5 is not one to search for.
      return folderKey_(reinterpret_cast<const NMTVKEYDOWN*>(&header)->wVKey) ? 1 : 0;
    case NM_CUSTOMDRAW:
      // The selection is drawn differently depending on whether the tree has the focus.
      return DrawTreeSelection(*reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)), GetFocus() == tree_);
    case TVN_SELCHANGEDW: {
      // Clearing and inserting items in Fill changes the selection; without this guard each change
      // would report a folder as chosen.
      if (filling_) return 0;
      const NMTREEVIEWW& change = *reinterpret_cast<const NMTREEVIEWW*>(&header);
      const size_t index = static_cast<size_t>(change.itemNew.lParam);
      // A cleared selection or an index past the store's folders reports nothing.
      if (change.itemNew.hItem != nullptr && index < store_.folders().size()) {
        folderChosen_(store_.folders()[index].id);
      }
      return 0;
    }
    default:
      return 0;
  }
}
