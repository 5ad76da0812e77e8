#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "sandbox/store/MessageList.h"
#include "sandbox/window/ListSelection.h"

// The messages of the folder shown, one row each: a virtual list view that asks `rows` for what
// it paints; the focus is the list's own, the selection is kept beside it (ListSelection).
class MessageListPane {
 public:
  // `selectionChanged`: the selection or the focus may have moved. `folderKey`: a key the list
  // does not use itself. `opened`: a row was double-clicked.
  MessageListPane(const MessageList& rows, std::function<void()> selectionChanged,
                  std::function<bool(WORD key)> folderKey, std::function<void()> opened)
      : rows_(rows),
        selectionChanged_(std::move(selectionChanged)),
        folderKey_(std::move(folderKey)),
        opened_(std::move(opened)) {}
  MessageListPane(const MessageListPane&) = delete;
  MessageListPane& operator=(const MessageListPane&) = delete;

  void Create(HWND parent, HFONT font);
  HWND window() const { return list_; }

  std::vector<int> SelectedRows() const;
  // -1 when none is selected.
  int FirstSelectedRow() const;
  const MailSummary& MessageAtRow(int row) const { return rows_.at(static_cast<size_t>(row)); }
  std::vector<std::wstring> FileNamesOf(const std::vector<int>& rows) const;
  std::vector<std::wstring> SelectedFileNames() const { return FileNamesOf(SelectedRows()); }
  // The message with the focus rectangle; empty when none.
  std::wstring FocusedFileName() const;
  // The message to preview: the focused one when it is selected, else the first selected one;
  // empty when none is.
  std::wstring PreviewedFileName() const;
  // As many as the list counts rows, each from the model.
  std::vector<std::wstring> ListedFileNames() const;
  // Where a menu opened from the keyboard goes: below the focused row, on the screen.
  POINT MenuPoint() const;

  // The rows as they are now, after they were all read again or put in another order: the
  // messages named stay selected and the focused one focused.
  void ShowReorderedRows(const std::vector<std::wstring>& selected, const std::wstring& focused);
  // Rows that came in while the folder is read: they only ever come at the end.
  void ShowRowsAdded();
  void ShowNoRows();
  // Once moved rows have left the model: the list keeps its scroll position, and `selected`
  // (-1 for none) is selected and focused.
  void ShowRowsLeft(int selected);
  void ClearSelection();

  LRESULT OnNotify(const NMHDR& header);

 private:
  void SetRowCount(DWORD flags);
  void SelectFiles(const std::vector<std::wstring>& fileNames, const std::wstring& focused);
  void SelectAll();
  // Empty for a row the model does not have.
  std::wstring FileNameAt(int row) const;
  void OnKeyDown(WORD key);
  void ShowCell(NMLVDISPINFOW& info) const;

  const MessageList& rows_;
  const std::function<void()> selectionChanged_;
  const std::function<bool(WORD)> folderKey_;
  const std::function<void()> opened_;
  HWND list_ = nullptr;
  ListSelection selection_;
};
