/*
 * Subclasses a virtual report list view so that its selection lives in the RowSelection ranges and
 * not in the control. Every message to the list passes through ListProc into OnListMessage, which
 * answers selection questions and orders from the ranges and forwards all else through ToList to
 * the list's own procedure. Keys and left clicks that move the selection are taken here instead of
 * by the list; each change goes through SelectOnly, SelectFromAnchorTo, Toggle or SelectAll, which
 * repaint and send the parent the list's own notifications. The focus and anchor are still read
 * and written through the list, so Attach must run before anything else reaches list_.
 */
#include "sandbox/window/ListSelection.h"

#include <windowsx.h>

#include <algorithm>

#include "sandbox/base/Boundary.h"

namespace {

// Stands for a selection of more than one row.
constexpr int kManyRows = -2;

// GetKeyState sets the high bit, which makes the SHORT negative, while the key is down.
bool IsHeld(int key) { return GetKeyState(key) < 0; }

// LVITEMA and LVITEMW agree up to the text, and only the state is read or written here.
LVITEMW& ItemAt(LPARAM lParam) { return *reinterpret_cast<LVITEMW*>(lParam); }

}  // namespace

// The object's address is the subclass data handed back to ListProc, so it must stay at this
// address for as long as the window lives.
void ListSelection::Attach(HWND list) {
  list_ = list;
  SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ListSelection::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
  // WM_NCDESTROY is the last message a window gets; the subclass is removed here so nothing calls
  // into this object afterwards, and the list still gets the message.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, ListProc, 0);
    return DefSubclassProc(list, message, wParam, lParam);
  }
  return Guarded(L"the message list", LRESULT{0}, [&] {
    return reinterpret_cast<ListSelection*>(self)->OnListMessage(message, wParam, lParam);
  });
}

LRESULT ListSelection::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Answered from the ranges, since DropListsOwnSelection keeps the list's own selection empty.
    case LVM_GETSELECTEDCOUNT:
      return selection_.Count();
    case LVM_GETNEXTITEM:
      // Only questions that ask for selected rows are answered here; the flags sit in the low
      // word, and LVNI_FOCUSED alone, for one, goes on to the list.
      if ((LOWORD(lParam) & LVNI_SELECTED) == 0) break;
      return NextSelected(static_cast<int>(wParam), LOWORD(lParam));
    case LVM_GETITEMSTATE:
      return ItemState(static_cast<int>(wParam), static_cast<UINT>(lParam));
    // Both A and W forms are forwarded under their own message, so the list fills text in the
    // caller's encoding; only the selected bit is changed afterwards.
    case LVM_GETITEMA:
    case LVM_GETITEMW:
      return GetItem(message, ItemAt(lParam), lParam);
    case LVM_SETITEMSTATE:
      return SetItemState(static_cast<int>(wParam), ItemAt(lParam));
    case LVM_SETITEMA:
    case LVM_SETITEMW:
      return SetItem(message, ItemAt(lParam), lParam);
    // The list takes the new count first, and the ranges are then cut to it.
    case LVM_SETITEMCOUNT: {
      const LRESULT done = ToList(message, wParam, lParam);
      selection_.Truncate(static_cast<int>(wParam));
      return done;
    }
    // The ranges are emptied, and break still lets the list remove its rows.
    case LVM_DELETEALLITEMS:
      selection_.Clear();
      break;
    case WM_KEYDOWN:
      // Keys that OnKey does not take go on to the list.
      if (OnKey(static_cast<WORD>(wParam))) return 0;
      break;
    // The list never sees the button go down, so its own click handling does not run;
    // OnLeftButtonUp sends the click notice instead.
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp(lParam);
      break;
    // OnRightButtonDown forwards the message itself, so it can act both before and after the
    // list's own right-click handling.
    case WM_RBUTTONDOWN:
      return OnRightButtonDown(wParam, lParam);
    default:
      break;
  }
  return ToList(message, wParam, lParam);
}

LRESULT ListSelection::ToList(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(list_, message, wParam, lParam);
}

int ListSelection::NextSelected(int after, UINT flags) {
  const bool upward = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
  // Upward from no row, the list finds nothing.
  if (upward && after < 0) return -1;
  // With LVNI_FOCUSED only the focused row can match: it is given when it lies past `after` in
  // that direction and is selected. E.g. downward after 3 with focus on a selected row 7 gives 7;
  // focus on 2 gives -1.
  if (flags & LVNI_FOCUSED) {
    const int focused = FocusedRow();
    const bool ahead = upward ? focused < after : focused > after;
    return ahead && selection_.Contains(focused) ? focused : -1;
  }
  // Cut and drop-highlight bits stay in the list, so each selected row is asked about them there
  // and skipped until one has every bit asked for.
  const UINT others = flags & (LVNI_CUT | LVNI_DROPHILITED);
  for (int row = after;;) {
    row = upward ? selection_.PreviousBefore(row) : selection_.NextAfter(row);
    if (row < 0 || others == 0 || (ToList(LVM_GETITEMSTATE, row, others) & others) == others) return row;
  }
}

UINT ListSelection::ItemState(int row, UINT mask) {
  const UINT others = mask & ~LVIS_SELECTED;
  // Bits other than selected come from the list in one call, and the selected bit is then added
  // from the ranges. E.g. mask SELECTED|FOCUSED on a focused, selected row: the list gives
  // FOCUSED, the ranges add SELECTED.
  UINT state = others == 0 ? 0 : static_cast<UINT>(ToList(LVM_GETITEMSTATE, static_cast<WPARAM>(row), others));
  if ((mask & LVIS_SELECTED) && selection_.Contains(row)) state |= LVIS_SELECTED;
  return state;
}

LRESULT ListSelection::GetItem(UINT message, LVITEMW& item, LPARAM lParam) {
  const LRESULT done = ToList(message, 0, lParam);
  // The list fills the item first; its selected bit is replaced from the ranges only when the
  // caller asked for state with that bit in stateMask.
  if (done && (item.mask & LVIF_STATE) && (item.stateMask & LVIS_SELECTED)) {
    item.state = (item.state & ~LVIS_SELECTED) | (selection_.Contains(item.iItem) ? LVIS_SELECTED : 0);
  }
  return done;
}

BOOL ListSelection::SetItemState(int row, const LVITEMW& item) {
  // The copy carries every bit except selected on to the list, so the list's own selection is
  // never set.
  LVITEMW rest = item;
  rest.stateMask &= ~LVIS_SELECTED;
  if (item.stateMask & LVIS_SELECTED) {
    const bool select = (item.state & LVIS_SELECTED) != 0;
    // Row -1 means every row, as with the list's own message; a row outside 0..count-1 fails
    // before any state changes.
    if (row == -1) {
      SelectAll(select);
    } else if (row >= 0 && row < RowCount()) {
      // Toggled only on a real change, so the parent hears only of rows that changed.
      if (selection_.Contains(row) != select) Toggle(row);
    } else {
      return FALSE;
    }
  }
  // Only the focused row has the focus to lose; taken from row -1, the list would walk every row.
  if (row == -1 && (rest.stateMask & LVIS_FOCUSED) && !(rest.state & LVIS_FOCUSED)) {
    const int focused = FocusedRow();
    if (focused >= 0) ToList(LVM_SETITEMSTATE, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&rest));
    rest.stateMask &= ~LVIS_FOCUSED;
  }
  // Nothing is left for the list to set, so it is not called.
  if (rest.stateMask == 0) return TRUE;
  return static_cast<BOOL>(ToList(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rest)));
}

LRESULT ListSelection::SetItem(UINT message, LVITEMW& item, LPARAM lParam) {
  // With no selected bit asked for, the whole item goes to the list unchanged.
  if (!(item.mask & LVIF_STATE) || !(item.stateMask & LVIS_SELECTED)) return ToList(message, 0, lParam);
  // The state goes as LVM_SETITEMSTATE would take it, the rest of the item as it came.
  if (!SetItemState(item.iItem, item)) return FALSE;
  const UINT mask = item.mask;
  // The state bit is taken out of the caller's struct for the forward, so the list cannot set its
  // own selection, and is put back afterwards so the caller's item ends as it came.
  item.mask &= ~LVIF_STATE;
  // When state was the only field, the list is not called.
  const LRESULT done = item.mask == 0 ? TRUE : ToList(message, 0, lParam);
  item.mask = mask;
  return done;
}

// The keys the list moves its focus and selection with; the list gets every other key. Shift
// spans a range from the anchor, Ctrl moves the focus alone and with Space flips the focused
// row, plain keys select the one row they reach.
bool ListSelection::OnKey(WORD key) {
  if (key != VK_SPACE && key != VK_HOME && key != VK_END && key != VK_UP && key != VK_DOWN && key != VK_PRIOR &&
      key != VK_NEXT) {
    return false;
  }
  // The parent hears LVN_KEYDOWN first, as it would from the list; if its answer destroyed the
  // window, nothing more is done.
  NMLVKEYDOWN told = {};
  told.wVKey = key;
  TellParent(told, LVN_KEYDOWN);
  if (!IsWindow(list_)) return true;
  const int focused = FocusedRow();
  const int row = RowForKey(key, focused);
  // The key is still taken when it reaches no row or stays on the focused row; Space alone acts on
  // the focused row itself.
  if (row < 0 || row >= RowCount() || (row == focused && key != VK_SPACE)) return true;
  if (IsHeld(VK_SHIFT)) {
    SelectFromAnchorTo(row, false);
  } else if (IsHeld(VK_CONTROL)) {
    if (key == VK_SPACE) {
      Toggle(row);
      // The anchor follows Ctrl+Space only when the row became selected.
      if (selection_.Contains(row)) SetAnchor(row);
    }
    FocusRow(row);
  } else {
    SelectOnly(row);
  }
  ListView_EnsureVisible(list_, row, FALSE);
  // Paints now and not at the next idle moment, so a held key shows each step.
  UpdateWindow(list_);
  return true;
}

int ListSelection::RowForKey(WORD key, int focused) {
  const int count = RowCount();
  const int top = ListView_GetTopIndex(list_);
  const int page = ListView_GetCountPerPage(list_);
  switch (key) {
    case VK_SPACE:
      return focused;
    case VK_HOME:
      return count > 0 ? 0 : -1;
    case VK_END:
      return count > 0 ? count - 1 : -1;
    case VK_UP:
      return focused > 0 ? focused - 1 : -1;
    case VK_DOWN:
      // May give count, which OnKey rejects; with no focus (-1) it gives row 0.
      return focused + 1;
    case VK_PRIOR:
      // From a row below the top, PageUp goes to the top row; from the top row, a page up, the old
      // top becoming the new bottom. E.g. top 40, page 20: focus 55 gives 40, focus 40 gives 21.
      return std::max(0, focused == top ? top - page + 1 : top);
    case VK_NEXT:
      // PageDown mirrors it: to the page's bottom row, or from there a page further, capped at
      // count-1. E.g. top 40, page 20: focus 45 gives 59, focus 59 gives 78.
      return std::min(count - 1, focused == top + page - 1 ? focused + page - 1 : top + page - 1);
    default:
      return -1;
  }
}

void ListSelection::OnLeftButtonDown(WPARAM keys, LPARAM at) {
  // The list does not see the press, so it would not take the focus itself.
  if (GetFocus() != list_) SetFocus(list_);
  const int row = RowAt(at);
  leftButtonDown_ = true;
  const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  if (row < 0) {
    // A click on no row clears the selection unless Shift or Ctrl is held.
    if (!shift && !ctrl) SelectAll(false);
    return;
  }
  if (ctrl && shift) {
    // Ctrl+Shift adds the anchor range when the last Ctrl+click selected its row, and sets the
    // selection to it when that click deselected.
    SelectFromAnchorTo(row, lastCtrlClickSelected_);
  } else if (ctrl) {
    Toggle(row);
    lastCtrlClickSelected_ = selection_.Contains(row);
    FocusRow(row);
    SetAnchor(row);
  } else if (shift) {
    SelectFromAnchorTo(row, false);
  } else {
    SelectOnly(row);
  }
}

// The list tells its parent of a click once the button is up.
void ListSelection::OnLeftButtonUp(LPARAM at) {
  // Only a press that reached OnLeftButtonDown gets a click, so a release after a press elsewhere
  // sends nothing.
  if (!leftButtonDown_) return;
  leftButtonDown_ = false;
  NotifyClick(NM_CLICK, RowAt(at), at);
}

// The list's own right-click selects the row under the pointer when it is not selected, then
// opens the menu; the ranges are set first, so that the menu's commands see them.
LRESULT ListSelection::OnRightButtonDown(WPARAM wParam, LPARAM lParam) {
  const int row = RowAt(lParam);
  // Read before anything changes, so it can be put back after the list's own handling moves it.
  const int anchor = Anchor();
  bool anchorStays = true;
  if (row < 0) {
    SelectAll(false);
  } else if (!(wParam & (MK_SHIFT | MK_CONTROL)) && !selection_.Contains(row)) {
    SelectOnly(row);
    anchorStays = false;
  }
  // The window may be gone once the list's handling returns.
  const LRESULT done = ToList(WM_RBUTTONDOWN, wParam, lParam);
  if (!IsWindow(list_)) return done;
  DropListsOwnSelection();
  // A plain click on an unselected row made that row the anchor; otherwise the old anchor returns.
  if (anchorStays) SetAnchor(anchor);
  return done;
}

int ListSelection::RowAt(LPARAM at) {
  LVHITTESTINFO hit = {};
  hit.pt = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  const int row = static_cast<int>(ToList(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The hit test's -1 stays -1, and a row number the count does not reach becomes -1 too.
  return row < RowCount() ? row : -1;
}

void ListSelection::SelectOnly(int row) {
  // From one selected row to another, as arrow keys go, only those two rows change.
  const int before = selection_.Count() <= 1 ? selection_.NextAfter(-1) : kManyRows;
  selection_.SelectOnly(row, row);
  FocusRow(row);
  SetAnchor(row);
  if (before == kManyRows) {
    RepaintAll();
  } else {
    RepaintRow(before);
    RepaintRow(row);
  }
  Notify(row, row, true);
}

// From the anchor to `row`, the focus on `row`; with no anchor yet, `row` becomes it.
void ListSelection::SelectFromAnchorTo(int row, bool keepOthers) {
  int anchor = Anchor();
  // An anchor of -1, or past the last row, counts as none.
  if (anchor < 0 || anchor >= RowCount()) {
    anchor = row;
    SetAnchor(row);
  }
  // E.g. anchor 10, click on 4: rows 4 to 10 are selected and the focus goes to 4.
  const int first = std::min(anchor, row), last = std::max(anchor, row);
  if (keepOthers) selection_.Select(first, last);
  else selection_.SelectOnly(first, last);
  FocusRow(row);
  RepaintAll();
  Notify(first, last, true);
}

void ListSelection::Toggle(int row) {
  selection_.Toggle(row);
  RepaintRow(row);
  Notify(row, row, selection_.Contains(row));
}

void ListSelection::SelectAll(bool select) {
  // Clearing an empty selection repaints nothing and tells nothing.
  if (!select && selection_.Count() == 0) return;
  const int count = RowCount();
  if (select) selection_.SelectOnly(0, count - 1);
  else selection_.Clear();
  RepaintAll();
  // Row -1 tells the parent that every row changed.
  Notify(-1, -1, select);
}

int ListSelection::RowCount() { return static_cast<int>(ToList(LVM_GETITEMCOUNT, 0, 0)); }

int ListSelection::FocusedRow() {
  return static_cast<int>(ToList(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListSelection::FocusRow(int row) {
  LVITEMW item = {};
  item.state = LVIS_FOCUSED;
  item.stateMask = LVIS_FOCUSED;
  ToList(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The list's selection mark serves as the anchor.
void ListSelection::SetAnchor(int row) { ToList(LVM_SETSELECTIONMARK, 0, row); }

int ListSelection::Anchor() { return static_cast<int>(ToList(LVM_GETSELECTIONMARK, 0, 0)); }

void ListSelection::RepaintRow(int row) {
  RECT bounds = {};
  // LVM_GETITEMRECT reads from `left` which rectangle to give; LVIR_BOUNDS is the whole row.
  bounds.left = LVIR_BOUNDS;
  if (ToList(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds))) {
    InvalidateRect(list_, &bounds, FALSE);
  }
}

void ListSelection::RepaintAll() { InvalidateRect(list_, nullptr, FALSE); }

// As the list tells of its own changes: one row by LVN_ITEMCHANGED, every row as row -1, a
// range by LVN_ODSTATECHANGED.
void ListSelection::Notify(int first, int last, bool selected) {
  const UINT now = selected ? LVIS_SELECTED : 0;
  // The old state is always the opposite of the new: a row switched off reports old SELECTED, new
  // 0.
  const UINT before = selected ? 0 : LVIS_SELECTED;
  if (first == last) {
    NMLISTVIEW change = {};
    change.iItem = first;
    change.uChanged = LVIF_STATE;
    change.uNewState = now;
    change.uOldState = before;
    TellParent(change, LVN_ITEMCHANGED);
  } else {
    NMLVODSTATECHANGE change = {};
    change.iFrom = first;
    change.iTo = last;
    change.uNewState = now;
    change.uOldState = before;
    TellParent(change, LVN_ODSTATECHANGED);
  }
}

void ListSelection::NotifyClick(UINT code, int row, LPARAM at) {
  NMITEMACTIVATE click = {};
  click.iItem = row;
  click.ptAction = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  TellParent(click, code);
}

void ListSelection::DropListsOwnSelection() {
  LVITEMW off = {};
  off.stateMask = LVIS_SELECTED;
  // Starting from -1, each row the list still reports as selected is switched off in the list
  // alone; the ranges are not touched.
  for (int row = -1;;) {
    row = static_cast<int>(ToList(LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    if (row < 0) return;
    ToList(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&off));
  }
}

void ListSelection::SelectRows(const std::vector<int>& rows) {
  // Adds to the selection already there; the parent hears every row as -1.
  selection_.SelectEach(rows);
  RepaintAll();
  Notify(-1, -1, true);
}
