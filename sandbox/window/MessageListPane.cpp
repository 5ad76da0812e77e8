/*
 * Shows the folder's message summaries in an owner-data report list view, which asks for each
 * cell's text through LVN_GETDISPINFOW and reads it from the MessageList model. The selection is
 * kept by the ListSelection subclass installed in Create: ListView_SetItemState calls made here
 * pass through it, and reads go straight to its ranges. OnNotify takes the list's notices from the
 * parent and turns selection changes, keys and double clicks into the three callbacks. After the
 * model changes, the Show methods bring the list's row count in line with it.
 */
#include "sandbox/window/MessageListPane.h"

#include <algorithm>
#include <unordered_map>

#include "sandbox/window/ChildWindow.h"
#include "sandbox/window/PaneFocus.h"
#include "sandbox/window/resource.h"

namespace {

constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;

void AddColumn(HWND list, int index, const wchar_t* title, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(title);
  ListView_InsertColumn(list, index, &column);
}

bool IsHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

void MessageListPane::Create(HWND parent, HFONT font) {
  // LVS_OWNERDATA holds only a count and asks for text as it paints; LVS_SHOWSELALWAYS keeps the
  // selection drawn while the list lacks focus.
  list_ = CreateChildWindow(parent, IDC_MESSAGE_LIST, WC_LISTVIEWW,
                            WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, WS_EX_CLIENTEDGE, font);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  // Attached before any row exists, so every later selection message goes through the ranges.
  selection_.Attach(list_);
  AddColumn(list_, 0, L"件名", 300);
  AddColumn(list_, 1, L"差出人", 140);
  AddColumn(list_, 2, L"日付", 120);
}

std::vector<int> MessageListPane::SelectedRows() const {
  std::vector<int> rows = selection_.rows().Rows();
  // lower_bound takes the rows as ascending; rows at or past the model's size are dropped, e.g. a
  // model of 100 with 98 to 101 selected gives 98 and 99.
  const auto beyond = std::lower_bound(rows.begin(), rows.end(), static_cast<int>(rows_.size()));
  rows.erase(beyond, rows.end());
  return rows;
}

int MessageListPane::FirstSelectedRow() const { return selection_.rows().NextAfter(-1); }

std::vector<std::wstring> MessageListPane::FileNamesOf(const std::vector<int>& rows) const {
  std::vector<std::wstring> names;
  for (int row : rows) names.push_back(MessageAtRow(row).fileName);
  return names;
}

std::wstring MessageListPane::FocusedFileName() const {
  return FileNameAt(ListView_GetNextItem(list_, -1, LVNI_FOCUSED));
}

std::wstring MessageListPane::PreviewedFileName() const {
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  // With no focused row this is -1, and the first selected row is used.
  const bool focusedSelected = selection_.IsSelected(focused);
  return FileNameAt(focusedSelected ? focused : FirstSelectedRow());
}

std::vector<std::wstring> MessageListPane::ListedFileNames() const {
  std::vector<std::wstring> names = rows_.FileNames();
  // The model may hold rows the list has not been told of yet; only as many as the list counts are
  // given.
  names.resize(std::min(names.size(), static_cast<size_t>(ListView_GetItemCount(list_))));
  return names;
}

POINT MessageListPane::MenuPoint() const {
  RECT row = {};
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  // With no focused row the rectangle stays zero and the point is the list's top-left corner.
  if (focused >= 0) ListView_GetItemRect(list_, focused, &row, LVIR_LABEL);
  POINT at{row.left, row.bottom};
  ClientToScreen(list_, &at);
  return at;
}

void MessageListPane::ShowReorderedRows(const std::vector<std::wstring>& selected, const std::wstring& focused) {
  // LVSICF_NOSCROLL keeps the scroll position while the count changes.
  SetRowCount(LVSICF_NOSCROLL);
  if (!selected.empty() || !focused.empty()) SelectFiles(selected, focused);
  InvalidateRect(list_, nullptr, FALSE);
}

// Rows come only at the end, so those already drawn stay valid and nothing is invalidated.
void MessageListPane::ShowRowsAdded() { SetRowCount(LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL); }

void MessageListPane::ShowNoRows() {
  ClearSelection();
  ListView_SetItemCountEx(list_, 0, 0);
}

void MessageListPane::ShowRowsLeft(int selected) {
  SetRowCount(LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
  if (selected < 0) return;
  // Through ListSelection this selects the row in the ranges, tells the parent, and gives the
  // list's focus to it.
  ListView_SetItemState(list_, selected, kSelectedAndFocused, kSelectedAndFocused);
  ListView_EnsureVisible(list_, selected, FALSE);
}

// Row -1 with state 0: every row is deselected in the ranges and the focus is taken from the
// focused row alone.
void MessageListPane::ClearSelection() { ListView_SetItemState(list_, -1, 0, kSelectedAndFocused); }

LRESULT MessageListPane::OnNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW:
      ShowCell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
      return 0;
    case LVN_ITEMCHANGED: {
      const NMLISTVIEW& change = *reinterpret_cast<const NMLISTVIEW*>(&header);
      // Only a change in the selected or focused bits counts.
      if (((change.uOldState ^ change.uNewState) & kSelectedAndFocused) != 0) selectionChanged_();
      return 0;
    }
    case LVN_ODSTATECHANGED:  // a range of rows changed selection at once (Shift+click, Shift+End)
      selectionChanged_();
      return 0;
    case LVN_ODFINDITEMW:  // no type-ahead: a digit typed is a plug-in's key, not a search
      // -1 tells the list that no row matched.
      return -1;
    case LVN_KEYDOWN:
      OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(&header)->wVKey);
      return 0;
    case NM_DBLCLK:
      opened_();
      return 0;
    case NM_CUSTOMDRAW: {
      NMLVCUSTOMDRAW& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
      // Drawing asks the ranges, since the list's own selected state is kept empty.
      const bool selected = selection_.IsSelected(static_cast<int>(draw.nmcd.dwItemSpec));
      return DrawListSelection(draw, GetFocus() == list_, selected);
    }
    default:
      return 0;
  }
}

void MessageListPane::SetRowCount(DWORD flags) {
  ListView_SetItemCountEx(list_, static_cast<int>(rows_.size()), flags);
}

void MessageListPane::SelectFiles(const std::vector<std::wstring>& fileNames, const std::wstring& focused) {
  ClearSelection();
  // When every row is named, one SelectAll stands in for a lookup of each name.
  if (fileNames.size() == rows_.size() && !fileNames.empty()) {
    SelectAll();
  } else {
    std::unordered_map<std::wstring, int> rowOf;
    // emplace keeps the first row of a file name that comes twice.
    for (size_t row = 0; row < rows_.size(); ++row) rowOf.emplace(rows_.at(row).fileName, static_cast<int>(row));
    std::vector<int> rows;
    for (const std::wstring& name : fileNames) {
      const auto found = rowOf.find(name);
      if (found != rowOf.end()) rows.push_back(found->second);
    }
    selection_.SelectRows(rows);
  }
  const int focusedRow = focused.empty() ? -1 : rows_.RowOf(focused);
  if (focusedRow >= 0) {
    // Only the focus bit goes to the list, so the selection just set stays as it is.
    ListView_SetItemState(list_, focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(list_, focusedRow, FALSE);
  }
}

// Row -1 reaches ListSelection's SelectAll, which sends a single notice for every row.
void MessageListPane::SelectAll() { ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED); }

std::wstring MessageListPane::FileNameAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? MessageAtRow(row).fileName : std::wstring();
}

void MessageListPane::OnKeyDown(WORD key) {
  const bool ctrlAlone = IsHeld(VK_CONTROL) && !IsHeld(VK_SHIFT) && !IsHeld(VK_MENU);
  // Ctrl+A selects all only with Ctrl alone; any other key, Ctrl+Shift+A included, goes to
  // folderKey_.
  if (key == 'A' && ctrlAlone) {
    SelectAll();
  } else {
    folderKey_(key);
  }
}

void MessageListPane::ShowCell(NMLVDISPINFOW& info) const {
  const size_t row = static_cast<size_t>(info.item.iItem);
  // Only text is given; a row past the model gets none.
  if ((info.item.mask & LVIF_TEXT) == 0 || row >= rows_.size() || info.item.cchTextMax <= 0) return;
  const MailSummary& message = rows_.at(row);
  const std::wstring& text = info.item.iSubItem == 0   ? message.subject
                             : info.item.iSubItem == 1 ? message.sender
                                                       : message.date;
  // lstrcpynW cuts the text to cchTextMax characters, the terminator included.
  lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
}
