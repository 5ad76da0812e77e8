#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "sandbox/store/RowSelection.h"

// The selection of a virtual report list, kept here as ranges instead of in the list. Wine's list
// sets a changed row's state one row at a time and invalidates each through the wineserver, so
// that Ctrl+A or Shift+End took seconds on 100,000 rows. Installed on the list window, this takes
// the list's selection keys and clicks as the list itself takes them and answers the list's
// messages about the selection from the ranges, so that whoever asks the list window (a plug-in
// may) hears the truth. The focused row, the anchor (the list's selection mark), scrolling and
// painting stay the list's own. The list's parent hears that the selection changed through the
// list's own notifications: a row, every row (-1), or the range newly selected.
class ListSelection {
 public:
  ListSelection() = default;
  ListSelection(const ListSelection&) = delete;
  ListSelection& operator=(const ListSelection&) = delete;

  // Once the list window is made; it goes with the window.
  void Attach(HWND list);

  const RowSelection& rows() const { return selection_; }
  bool IsSelected(int row) const { return selection_.Contains(row); }
  // Adds these rows, for the list's owner, which would otherwise set them one message each.
  void SelectRows(const std::vector<int>& rows);

 private:
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ToList(UINT message, WPARAM wParam, LPARAM lParam);

  // The list's own questions and orders about the selection.
  int NextSelected(int after, UINT flags);
  UINT ItemState(int row, UINT mask);
  LRESULT GetItem(UINT message, LVITEMW& item, LPARAM lParam);
  BOOL SetItemState(int row, const LVITEMW& item);
  LRESULT SetItem(UINT message, LVITEMW& item, LPARAM lParam);

  // Input, as the list takes it.
  bool OnKey(WORD key);
  void OnLeftButtonDown(WPARAM keys, LPARAM at);
  void OnLeftButtonUp(LPARAM at);
  LRESULT OnRightButtonDown(WPARAM wParam, LPARAM lParam);
  int RowAt(LPARAM at);
  // The row a key moves the focus to, -1 for none.
  int RowForKey(WORD key, int focused);

  // Selection changes, each repainted and told to the list's parent.
  void SelectOnly(int row);
  void SelectFromAnchorTo(int row, bool keepOthers);
  void Toggle(int row);
  void SelectAll(bool select);

  int RowCount();
  int FocusedRow();
  void FocusRow(int row);
  void SetAnchor(int row);
  int Anchor();
  void RepaintRow(int row);
  void RepaintAll();
  void Notify(int first, int last, bool selected);
  void NotifyClick(UINT code, int row, LPARAM at);
  // `note` begins with its NMHDR, which this fills in.
  template <typename Note>
  void TellParent(Note& note, UINT code) {
    const UINT_PTR id = static_cast<UINT_PTR>(GetDlgCtrlID(list_));
    note.hdr = NMHDR{list_, id, code};
    SendMessageW(GetParent(list_), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&note));
  }
  // The list's own selection, which a right-click sets before it opens the menu, is dropped again:
  // only the ranges hold the selection.
  void DropListsOwnSelection();

  HWND list_ = nullptr;
  RowSelection selection_;
  bool leftButtonDown_ = false;
  // Whether the last Ctrl+click selected its row: Ctrl+Shift+click then adds a range, else it
  // sets one, as the list does.
  bool lastCtrlClickSelected_ = true;
};
