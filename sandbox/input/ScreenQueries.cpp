/*
 * Reads what this thread's windows show, for a script to check and drive. Popup menus and dialogs
 * are found by window class among the thread's top-level windows, and each enumeration callback
 * gets its search through the LPARAM as a pointer to a local struct. Labels are compared in
 * readable form with the ampersands dropped, and list views are read cell by cell. Tree items and
 * list rows are located in screen coordinates.
 */
#include "sandbox/input/ScreenQueries.h"

#include <algorithm>

#include "sandbox/base/Handles.h"

std::wstring ClassOf(HWND window) {
  // Class names longer than 63 characters come back cut short.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;

struct ClassSearch {
  const wchar_t* className;
  bool visible;
  HWND found;
};

BOOL CALLBACK FindOfClass(HWND window, LPARAM search) {
  ClassSearch& wanted = *reinterpret_cast<ClassSearch*>(search);
  // Returning FALSE stops the enumeration at the first window of the class that has the wanted
  // visibility.
  if (ClassOf(window) != wanted.className || (IsWindowVisible(window) != FALSE) != wanted.visible) return TRUE;
  wanted.found = window;
  return FALSE;
}

// The topmost window of this thread of a class, shown or hidden: "#32768" a popup menu, "#32770"
// a dialog or message box.
HWND ThreadWindowOfClass(const wchar_t* className, bool visible) {
  ClassSearch search{className, visible, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK FindShownIcon(HWND child, LPARAM found) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  // Only a shown static icon counts, and its icon handle is read with STM_GETICON.
  if ((style & SS_TYPEMASK) != SS_ICON || (style & WS_VISIBLE) == 0) return TRUE;
  *reinterpret_cast<HICON*>(found) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  return FALSE;
}

void AddListViewCells(HWND list, std::vector<std::wstring>* texts) {
  // Each row gives one text per header column, row after row, so a 3-column list with 2 rows adds
  // 6 texts.
  const int columns = Header_GetItemCount(ListView_GetHeader(list));
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    for (int column = 0; column < columns; ++column) {
      wchar_t cell[512] = {};
      ListView_GetItemText(list, row, column, cell, 512);
      texts->push_back(cell);
    }
  }
}

BOOL CALLBACK CollectTexts(HWND child, LPARAM out) {
  auto& texts = *reinterpret_cast<std::vector<std::wstring>*>(out);
  // Every child adds its window text, and a list view then adds its cells too, so the result is
  // flat and in enumeration order.
  texts.push_back(TextOf(child));
  if (ClassOf(child) == WC_LISTVIEWW) AddListViewCells(child, &texts);
  return TRUE;
}

struct ButtonSearch {
  std::wstring label;
  HWND found;
};

BOOL CALLBACK FindButtonLabelled(HWND child, LPARAM wanted) {
  auto& search = *reinterpret_cast<ButtonSearch*>(wanted);
  // The class is matched without regard to case; the label must match exactly after ReadableLabel,
  // so a button captioned "&OK" is found by "OK".
  if (lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0 && IsWindowVisible(child) &&
      ReadableLabel(TextOf(child)) == search.label) {
    search.found = child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND OpenMenuWindow() { return ThreadWindowOfClass(L"#32768", true); }

HMENU MenuShownBy(HWND menuWindow) {
  return reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
}

HWND OpenDialog() { return ThreadWindowOfClass(L"#32770", true); }

// True when this thread has a window of the dialog class that is not visible.
bool DialogAboutToShowOrGo() { return ThreadWindowOfClass(L"#32770", false) != nullptr; }

// A dialog counts as a message box when it has a child with this id, and its text is that child's
// text.
bool IsMessageBox(HWND dialog) { return GetDlgItem(dialog, kMessageBoxTextId) != nullptr; }

std::wstring MessageBoxText(HWND box) { return TextOf(GetDlgItem(box, kMessageBoxTextId)); }

std::wstring MessageBoxIcon(HWND box) {
  HICON shown = nullptr;
  EnumChildWindows(box, FindShownIcon, reinterpret_cast<LPARAM>(&shown));
  if (shown == nullptr) return L"none";
  const struct {
    LPCWSTR id;
    const wchar_t* name;
  } kIcons[] = {{IDI_WARNING, L"warning"}, {IDI_INFORMATION, L"information"},
                {IDI_ERROR, L"error"}, {IDI_QUESTION, L"question"}};
  for (const auto& icon : kIcons) {
    // Matched by handle against the shared system icon LoadIconW gives for each id; an icon with
    // any other handle is "other".
    if (LoadIconW(nullptr, icon.id) == shown) return icon.name;
  }
  return L"other";
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra unit for the terminator GetWindowTextW writes; the string is then cut to what was
  // copied, so a failed read gives an empty text.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

std::vector<std::wstring> DialogTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

namespace {

BOOL CALLBACK FindListView(HWND child, LPARAM found) {
  if (ClassOf(child) != WC_LISTVIEWW) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// A header or a cell draws its text between margins of three edges a side.
int TextWidthIn(HWND control, const std::wstring& text) {
  const WindowDc dc(control);
  // The control's own font is selected, so the width is measured as the control draws it.
  const Selection font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  // Example: with SM_CXEDGE at 2, a text 40 pixels wide measures 52.
  return size.cx + 6 * GetSystemMetrics(SM_CXEDGE);
}

}  // namespace

std::vector<ListColumn> ListColumnsOf(HWND dialog) {
  HWND list = nullptr;
  EnumChildWindows(dialog, FindListView, reinterpret_cast<LPARAM>(&list));
  std::vector<ListColumn> columns;
  if (list == nullptr) return columns;
  HWND header = ListView_GetHeader(list);
  const int count = Header_GetItemCount(header);
  for (int column = 0; column < count; ++column) {
    wchar_t heading[256] = {};
    HDITEMW item = {};
    item.mask = HDI_TEXT;
    item.pszText = heading;
    item.cchTextMax = 256;
    Header_GetItem(header, column, &item);
    int widest = TextWidthIn(header, heading);
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      wchar_t cell[512] = {};
      ListView_GetItemText(list, row, column, cell, 512);
      widest = std::max(widest, TextWidthIn(list, cell));
    }
    // Each column gives its heading, its present width, and the widest width that its heading or
    // any of its cells would need.
    columns.push_back(ListColumn{heading, ListView_GetColumnWidth(list, column), widest});
  }
  return columns;
}

HWND FindButton(HWND dialog, const std::wstring& label) {
  ButtonSearch search{label, nullptr};
  EnumChildWindows(dialog, FindButtonLabelled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring MenuLabel(HMENU menu, int position, bool* separator) {
  wchar_t text[256] = {};
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 255;
  GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  *separator = (info.fType & MFT_SEPARATOR) != 0;
  return ReadableLabel(text);
}

int FindMenuItem(HMENU menu, const std::wstring& label) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    bool separator = false;
    const std::wstring text = MenuLabel(menu, position, &separator);
    // A substring match: "Open" also finds "Open File". The first non-separator match wins, and -1
    // means none.
    if (!separator && text.find(label) != std::wstring::npos) return position;
  }
  return -1;
}

std::wstring ReadableLabel(const std::wstring& label) {
  std::wstring shown;
  for (size_t i = 0; i < label.size(); ++i) {
    // An ampersand is dropped and the character after it kept as is, so "&&" gives "&" and "&File"
    // gives "File"; a last lone "&" stays. Tabs become spaces, so "&Open\tCtrl+O" reads "Open
    // Ctrl+O".
    if (label[i] == L'&' && i + 1 < label.size()) ++i;
    shown += label[i] == L'\t' ? L' ' : label[i];
  }
  return shown;
}

// Integer halves: a rectangle from 10 to 21 has its center at 15.
POINT CenterOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

POINT FolderOnScreen(HWND tree, HTREEITEM item) {
  TreeView_EnsureVisible(tree, item);
  RECT rect = {};
  // TRUE asks for the text's rectangle only, after EnsureVisible has scrolled the item into view;
  // the center is then turned into screen coordinates.
  TreeView_GetItemRect(tree, item, &rect, TRUE);
  POINT at = CenterOf(rect);
  ClientToScreen(tree, &at);
  return at;
}

POINT RowOnScreen(HWND list, int row) {
  ListView_EnsureVisible(list, row, FALSE);
  RECT rect = {};
  ListView_GetItemRect(list, row, &rect, LVIR_LABEL);
  POINT at = CenterOf(rect);
  ClientToScreen(list, &at);
  return at;
}

ListWindowSelection SelectionAsTheListWindowTells(HWND list) {
  ListWindowSelection answer;
  // Only the first disagreement is kept.
  const auto say = [&answer](const std::wstring& text) {
    if (answer.disagreement.empty()) answer.disagreement = text;
  };
  // Walks the list window's own answer to "next selected after this row". A row that is not above
  // the last one could make the walk repeat, so it ends the walk and is reported.
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    if (!answer.rows.empty() && row <= answer.rows.back()) {
      say(L"the next selected row after " + std::to_wstring(answer.rows.back()) + L" is " + std::to_wstring(row));
      break;
    }
    answer.rows.push_back(row);
  }
  const UINT count = ListView_GetSelectedCount(list);
  if (count != answer.rows.size()) {
    say(L"it counts " + std::to_wstring(count) + L" selected rows and finds " + std::to_wstring(answer.rows.size()));
  }
  // Each row's own state, where a fault would show: the ends of every run of selected rows and
  // the rows beside them (a message each costs a trip through every procedure on the list).
  const int total = ListView_GetItemCount(list);
  // Example: rows 3, 4, 5 and 9 of 12 give the edges 0, 11, 2, 3, 5, 6, 8, 9, 9 and 10. Rows out
  // of range are skipped below, and checking a row twice does no harm.
  std::vector<int> edges{0, total - 1};
  for (size_t at = 0; at < answer.rows.size(); ++at) {
    const int row = answer.rows[at];
    const bool runStarts = at == 0 || answer.rows[at - 1] != row - 1;
    const bool runEnds = at + 1 == answer.rows.size() || answer.rows[at + 1] != row + 1;
    if (runStarts) edges.insert(edges.end(), {row - 1, row});
    if (runEnds) edges.insert(edges.end(), {row, row + 1});
  }
  for (int row : edges) {
    if (row < 0 || row >= total) continue;
    // binary_search relies on the rows rising, which the walk above ensures.
    const bool found = std::binary_search(answer.rows.begin(), answer.rows.end(), row);
    if ((ListView_GetItemState(list, row, LVIS_SELECTED) != 0) != found) {
      say(L"row " + std::to_wstring(row) + L"'s state says " + (found ? L"unselected" : L"selected"));
      break;
    }
  }
  return answer;
}
