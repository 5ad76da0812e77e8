#include "sandbox/window/ClientWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/KeyState.h"
#include "sandbox/window/PaneFocus.h"
#include "sandbox/window/PaneLayout.h"
#include "sandbox/window/PluginDialog.h"
#include "sandbox/window/resource.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SandboxMailClient";
constexpr wchar_t kTrashFolder[] = L"ごみ箱";
// Posted by the folder reader when rows wait; posted to itself to show the preview once for a
// burst of selection changes (Ctrl+A on a big folder changes every row).
constexpr UINT kRowsReadMessage = WM_APP + 1;
constexpr UINT kPreviewMessage = WM_APP + 2;
// A move of more messages than this shows its progress in the status bar.
constexpr size_t kMoveStep = 200;

struct MenuEntry {
  int id;  // 0 for a separator
  const wchar_t* label;
};

// The client's own context menus. The delete item names its key after a tab.
constexpr MenuEntry kListMenu[] = {
    {IDM_OPEN, L"開く(&O)"},
    {IDM_REPLY, L"返信(&R)"},
    {IDM_REPLY_ALL, L"全員に返信(&A)"},
    {IDM_FORWARD, L"転送(&F)"},
    {0, nullptr},
    {IDM_DELETE_MAIL, L"メールを削除(&D)\tDel"},
    {IDM_FLAG, L"フラグ(&G)"},
};
constexpr MenuEntry kTreeMenu[] = {
    {IDM_NEW_FOLDER, L"新しいフォルダー(&N)"},
    {IDM_RENAME_FOLDER, L"名前の変更(&M)"},
    {IDM_DELETE_FOLDER, L"フォルダーを削除(&D)"},
    {IDM_FOLDER_PROPERTIES, L"プロパティ(&R)"},
};

// Menu types as ZVC_OnMenuInit receives them.
constexpr int kListMenuType = 1;
constexpr int kTreeMenuType = 2;

template <size_t count>
void AppendEntries(HMENU menu, const MenuEntry (&entries)[count]) {
  for (const MenuEntry& entry : entries) {
    if (entry.id == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.id), entry.label);
  }
}

// Empty for an id that is none of the menus' items; a separator's id, 0, is no item.
std::wstring OwnLabel(int id) {
  if (id == 0) return std::wstring();
  for (const MenuEntry& entry : kListMenu) {
    if (entry.id == id) return entry.label;
  }
  for (const MenuEntry& entry : kTreeMenu) {
    if (entry.id == id) return entry.label;
  }
  return std::wstring();
}

std::wstring MenuItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
  info.dwTypeData = text;
  info.cch = 255;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return L"?";
  if (info.fType & MFT_SEPARATOR) return L"----";
  std::wstring shown = text;
  std::replace(shown.begin(), shown.end(), L'\t', L' ');
  return L"\"" + shown + L"\"";
}

void LogMenu(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    Log().Line(L"    " + std::to_wstring(position) + L": " + MenuItemText(menu, position));
  }
}

// 12345 -> "12,345"
std::wstring Grouped(size_t number) {
  std::wstring digits = std::to_wstring(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), L",");
  return digits;
}

bool IsModifierKey(int key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT ||
         key == VK_RSHIFT || key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU ||
         key == VK_RMENU || key == VK_LWIN || key == VK_RWIN;
}

bool IsMouseButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN ||
         message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
}

HMENU ChildId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

void AddColumn(HWND list, int index, const wchar_t* title, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(title);
  ListView_InsertColumn(list, index, &column);
}

void ShowInStatusBar(const std::wstring& text) {
  if (ClientWindow* client = ClientWindow::Active()) client->SetStatus(text);
}

}  // namespace

ClientWindow* ClientWindow::Active() { return static_cast<ClientWindow*>(ActiveClient()); }

ClientWindow::ClientWindow(MailStore& store, PluginHost& plugins)
    : store_(store), plugins_(plugins) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly on a restart: the class is there
  font_.reset(CreateMessageFont());
  SetActiveClient(this);
  SetCaughtNotice(ShowInStatusBar);
  CreateWindowExW(0, kWindowClass, L"Zarvik サンドボックス", WS_OVERLAPPEDWINDOW, 20, 20, 900, 600,
                  nullptr, LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU)), instance, this);
  ShowWindow(main_, SW_SHOW);
  UpdateWindow(main_);
  SetForegroundWindow(main_);
  SetFocus(list_);
}

ClientWindow::~ClientWindow() {
  reader_.reset();  // its thread posts to the window
  if (main_ != nullptr && IsWindow(main_)) DestroyWindow(main_);
  if (ActiveClient() == this) SetActiveClient(nullptr);
}

LRESULT CALLBACK ClientWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ClientWindow* client = reinterpret_cast<ClientWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    client = static_cast<ClientWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    client->main_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(client));
  }
  if (client == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded(L"the main window", LRESULT{0},
                 [&] { return client->Handle(message, wParam, lParam); });
}

LRESULT ClientWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateChildren();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      KeepMinimumSize(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (splitterDrag_.OnMouse(main_, message, lParam)) Layout();
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == main_ && LOWORD(lParam) == HTCLIENT &&
          splitterDrag_.OnSetCursor(main_)) {
        return TRUE;
      }
      break;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case kRowsReadMessage:
      OnRowsRead();
      return 0;
    case kPreviewMessage:
      previewPending_ = false;
      ShowPreview();
      return 0;
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_COMMAND:
      // A pane's notification (lParam is its window) is no command: none of them is ours.
      if (lParam == 0) OnCommand(LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_) ? focusWhenInactive_ : list_);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && altUsedWithMouse_) {
        altUsedWithMouse_ = false;
        return 0;
      }
      break;
    case WM_CLOSE:
      Log().Line(L"  the client closes: plug-ins are told and unloaded, then the window goes");
      plugins_.ExitAndUnloadAll();
      DestroyWindow(main_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND window = main_;
      main_ = nullptr;
      if (ActiveClient() == this) SetActiveClient(nullptr);
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(main_, message, wParam, lParam);
}

void ClientWindow::CreateChildren() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                              TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          0, 0, 0, 0, main_, ChildId(IDC_FOLDER_TREE), instance, nullptr);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                          0, 0, 0, 0, main_, ChildId(IDC_MESSAGE_LIST), instance, nullptr);
  preview_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOVSCROLL,
                             0, 0, 0, 0, main_, ChildId(IDC_PREVIEW), instance, nullptr);
  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                            0, 0, main_, ChildId(IDC_STATUS_BAR), instance, nullptr);
  for (HWND child : {tree_, list_, preview_, status_}) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  AddColumn(list_, 0, L"件名", 300);
  AddColumn(list_, 1, L"差出人", 140);
  AddColumn(list_, 2, L"日付", 120);
  FillTree();
}

void ClientWindow::Layout() {
  RECT client;
  GetClientRect(main_, &client);
  SendMessageW(status_, WM_SIZE, 0, 0);
  layout_.Resize(client.right, client.bottom - StatusBarHeight());
  const struct {
    HWND pane;
    PaneBox box;
  } placed[] = {{tree_, layout_.Tree()}, {list_, layout_.List()}, {preview_, layout_.Preview()}};
  for (const auto& place : placed) {
    MoveWindow(place.pane, place.box.left, place.box.top, place.box.width, place.box.height, TRUE);
  }
  // Wine repaints neither the status bar nor the list's header where a larger window uncovers
  // them, and the gaps show what the panes left there.
  RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int ClientWindow::StatusBarHeight() const {
  RECT statusRect = {};
  GetWindowRect(status_, &statusRect);
  return statusRect.bottom - statusRect.top;
}

void ClientWindow::KeepMinimumSize(MINMAXINFO& limits) const {
  RECT least = {0, 0, PaneLayout::kMinWidth, PaneLayout::kMinHeight + StatusBarHeight()};
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongW(main_, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongW(main_, GWL_EXSTYLE)));
  limits.ptMinTrackSize.x = least.right - least.left;
  limits.ptMinTrackSize.y = least.bottom - least.top;
}

void ClientWindow::FillTree() {
  fillingTree_ = true;
  TreeView_DeleteAllItems(tree_);
  treeItems_.clear();
  std::vector<HTREEITEM> parents;  // by depth
  const std::vector<MailFolder>& folders = store_.folders();
  for (size_t i = 0; i < folders.size(); ++i) {
    const MailFolder& folder = folders[i];
    parents.resize(static_cast<size_t>(folder.depth));
    TVINSERTSTRUCTW insert = {};
    insert.hParent = folder.depth == 0 ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(folder.displayName.c_str());
    insert.item.lParam = static_cast<LPARAM>(i);
    HTREEITEM item = TreeView_InsertItem(tree_, &insert);
    treeItems_.push_back(item);
    parents.push_back(item);
  }
  for (HTREEITEM item : treeItems_) TreeView_Expand(tree_, item, TVE_EXPAND);
  fillingTree_ = false;

  // Stay in the folder shown before; else the first mailbox's inbox; else its top folder.
  std::string folderId = currentFolderId_;
  if (store_.FindFolder(folderId) == nullptr) {
    const MailFolder* inbox = folders.empty() ? nullptr
                                              : store_.FindTopLevelFolder(folders[0].mailboxId, L"受信箱");
    folderId = inbox != nullptr ? inbox->id : folders.empty() ? std::string() : folders[0].id;
  }
  currentFolderId_.clear();
  if (!folderId.empty()) SelectFolder(folderId);
}

bool ClientWindow::SelectFolder(const std::string& folderId) {
  HTREEITEM item = TreeItemOf(folderId);
  if (item == nullptr) return false;
  if (TreeView_GetSelection(tree_) == item) {
    ShowFolder(folderId);  // selected already: show it afresh
  } else {
    TreeView_SelectItem(tree_, item);  // the tree's notification shows the folder
  }
  TreeView_EnsureVisible(tree_, item);
  return currentFolderId_ == folderId;
}

HTREEITEM ClientWindow::TreeItemOf(const std::string& folderId) const {
  const std::vector<MailFolder>& folders = store_.folders();
  for (size_t i = 0; i < folders.size() && i < treeItems_.size(); ++i) {
    if (folders[i].id == folderId) return treeItems_[i];
  }
  return nullptr;
}

void ClientWindow::ShowFolder(const std::string& folderId) {
  currentFolderId_ = folderId;
  FillList();
}

// Starts reading the current folder; the rows come in while the window goes on.
void ClientWindow::FillList() {
  reader_.reset();
  messages_.Clear();
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemCountEx(list_, 0, 0);
  previewFile_.clear();
  SetWindowTextW(preview_, L"");
  const MailFolder* folder = CurrentFolder();
  if (folder == nullptr) return;
  HWND window = main_;
  reader_ = std::make_unique<FolderReader>(
      folder->directory, [window] { return PostMessageW(window, kRowsReadMessage, 0, 0) != 0; });
  ShowProgress(L"読み込み中…");
}

void ClientWindow::OnRowsRead() {
  if (reader_ == nullptr) return;  // a reader stopped since it posted
  const bool finished = reader_->finished();
  messages_.Append(reader_->TakeRead());
  if (finished) {
    FinishReading();
    return;
  }
  ListView_SetItemCountEx(list_, static_cast<int>(messages_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  ShowProgress(L"読み込み中… " + Grouped(messages_.size()) + L" / " + Grouped(reader_->total()));
}

// Sorted by date once every row is in, so that rows never jump under the user while reading;
// what was selected stays selected.
void ClientWindow::FinishReading() {
  reader_.reset();
  const std::vector<std::wstring> selected = SelectedFileNames();
  const std::wstring focused = FocusedFileName();
  messages_.SortByDate();
  ListView_SetItemCountEx(list_, static_cast<int>(messages_.size()), LVSICF_NOSCROLL);
  if (!selected.empty() || !focused.empty()) SelectFiles(selected, focused);
  InvalidateRect(list_, nullptr, FALSE);
  const MailFolder* folder = CurrentFolder();
  // Someone spoke in the status bar meanwhile (a plug-in, the start-up): leave it to them.
  if (folder != nullptr && progressShown_) {
    SetStatus(ShownFolderText());
  }
}

// Progress is not news for the transcript: only the status bar shows it.
void ClientWindow::ShowProgress(const std::wstring& text) {
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  progressShown_ = true;
}

// F5: the disk as it is now, the folders and the messages shown.
void ClientWindow::Reread() {
  Log().Line(L"  the folders and the messages are read again from the disk");
  store_.Rescan();
  FillTree();
}

void ClientWindow::SelectFiles(const std::vector<std::wstring>& fileNames, const std::wstring& focused) {
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (fileNames.size() == messages_.size() && !fileNames.empty()) {
    ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
  } else {
    std::unordered_map<std::wstring, int> rows;
    for (size_t row = 0; row < messages_.size(); ++row) rows.emplace(messages_.at(row).fileName, static_cast<int>(row));
    for (const std::wstring& name : fileNames) {
      const auto found = rows.find(name);
      if (found != rows.end()) ListView_SetItemState(list_, found->second, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  const int focusedRow = focused.empty() ? -1 : messages_.RowOf(focused);
  if (focusedRow >= 0) {
    ListView_SetItemState(list_, focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(list_, focusedRow, FALSE);
  }
}

void ClientWindow::SchedulePreview() {
  if (previewPending_) return;
  previewPending_ = PostMessageW(main_, kPreviewMessage, 0, 0) != 0;
}

// The focused message when it is selected, else the first selected one.
void ClientWindow::ShowPreview() {
  const MailFolder* folder = CurrentFolder();
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  int row = focused >= 0 && ListView_GetItemState(list_, focused, LVIS_SELECTED) != 0
                ? focused
                : ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (row >= static_cast<int>(messages_.size())) row = -1;
  const std::wstring file = row >= 0 && folder != nullptr ? MessageAtRow(row).fileName : std::wstring();
  if (file == previewFile_) return;
  previewFile_ = file;
  SetWindowTextW(preview_, file.empty() ? L"" : store_.ReadMessageText(*folder, file).c_str());
}

LRESULT ClientWindow::OnListNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      NMLVDISPINFOW& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
      const size_t row = static_cast<size_t>(info.item.iItem);
      if ((info.item.mask & LVIF_TEXT) != 0 && row < messages_.size() && info.item.cchTextMax > 0) {
        const MailSummary& message = messages_.at(row);
        const std::wstring& text = info.item.iSubItem == 0   ? message.subject
                                   : info.item.iSubItem == 1 ? message.sender
                                                             : message.date;
        lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
      }
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const NMLISTVIEW& change = *reinterpret_cast<const NMLISTVIEW*>(&header);
      if (((change.uOldState ^ change.uNewState) & (LVIS_SELECTED | LVIS_FOCUSED)) != 0) SchedulePreview();
      return 0;
    }
    case LVN_ODSTATECHANGED:  // a range of rows changed selection at once (Shift+click, Shift+End)
      SchedulePreview();
      return 0;
    case LVN_ODFINDITEMW:  // no type-ahead: a digit typed is a plug-in's key, not a search
      return -1;
    case LVN_KEYDOWN: {
      // Wine's list tells nothing of a range that Shift with a key selects in an owner-data list:
      // the preview looks again once the key has been handled.
      SchedulePreview();
      const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(&header)->wVKey;
      const bool ctrlAlone = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
      if (key == 'A' && ctrlAlone) {
        ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
      } else {
        OnFolderKey(key);
      }
      return 0;
    }
    case NM_DBLCLK:
      OnCommand(IDM_OPEN);
      return 0;
    case NM_CUSTOMDRAW:
      return DrawListSelection(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)),
                               GetFocus() == list_);
    default:
      return 0;
  }
}

// Keys that act on the folder wherever the focus is in tree or list.
bool ClientWindow::OnFolderKey(WORD key) {
  const bool alone = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
  if (key != VK_F5 || !alone) return false;
  Reread();
  return true;
}

LRESULT ClientWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == list_) return OnListNotify(header);
  if (header.hwndFrom == tree_ && header.code == TVN_KEYDOWN) {
    // The tree takes a key it does not use for a search by name: F5 is not one to search for.
    return OnFolderKey(reinterpret_cast<const NMTVKEYDOWN*>(&header)->wVKey) ? 1 : 0;
  }
  if (header.hwndFrom == tree_ && header.code == NM_CUSTOMDRAW) {
    NMTVCUSTOMDRAW& draw = *reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
    return DrawTreeSelection(draw, GetFocus() == tree_);
  }
  if (header.hwndFrom == tree_ && header.code == TVN_SELCHANGEDW && !fillingTree_) {
    const NMTREEVIEWW& change = *reinterpret_cast<const NMTREEVIEWW*>(&header);
    const size_t index = static_cast<size_t>(change.itemNew.lParam);
    if (change.itemNew.hItem != nullptr && index < store_.folders().size()) {
      ShowFolder(store_.folders()[index].id);
    }
    return 0;
  }
  return 0;
}

void ClientWindow::OnContextMenu(HWND control, POINT at) {
  const bool fromKeyboard = at.x == -1 && at.y == -1;
  if (control == list_) {
    if (fromKeyboard) {
      RECT row = {};
      const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
      if (focused >= 0) ListView_GetItemRect(list_, focused, &row, LVIR_LABEL);
      at = POINT{row.left, row.bottom};
      ClientToScreen(list_, &at);
    }
    ShowListMenu(at);
  } else if (control == tree_) {
    // A right-click makes the folder under the mouse current, so the menu acts on it.
    if (!fromKeyboard) {
      TVHITTESTINFO hit = {};
      hit.pt = at;
      ScreenToClient(tree_, &hit.pt);
      HTREEITEM item = TreeView_HitTest(tree_, &hit);
      if (item != nullptr && (hit.flags & TVHT_ONITEM) != 0) TreeView_SelectItem(tree_, item);
    } else {
      RECT row = {};
      TreeView_GetItemRect(tree_, TreeView_GetSelection(tree_), &row, TRUE);
      at = POINT{row.left, row.bottom};
      ClientToScreen(tree_, &at);
    }
    ShowTreeMenu(at);
  }
}

void ClientWindow::ShowListMenu(POINT at) {
  const UniqueMenu menu(CreatePopupMenu());
  AppendEntries(menu.get(), kListMenu);
  TrackMenu(menu.get(), kListMenuType, at);
}

void ClientWindow::ShowTreeMenu(POINT at) {
  const UniqueMenu menu(CreatePopupMenu());
  AppendEntries(menu.get(), kTreeMenu);
  TrackMenu(menu.get(), kTreeMenuType, at);
}

void ClientWindow::TrackMenu(HMENU menu, int menuType, POINT at) {
  Log().Line(menuType == kListMenuType ? L"  the message list's menu is prepared"
                                       : L"  the folder tree's menu is prepared");
  plugins_.BeginMenu();
  plugins_.MenuInit(main_, menu, menuType);
  Log().Line(L"  the menu opens:");
  LogMenu(menu);
  const int picked = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, main_, nullptr));
  if (picked == 0) {
    Log().Line(L"  the menu closed without a pick");
  } else if (plugins_.FindCommand(picked) != nullptr) {
    plugins_.RunCommand(picked, main_);
  } else {
    OnCommand(picked);
  }
  plugins_.EndMenu();
}

void ClientWindow::OnCommand(int id) {
  switch (id) {
    case IDM_EXIT:
      PostMessageW(main_, WM_CLOSE, 0, 0);
      return;
    case IDM_PLUGINS:
      ShowPluginDialog(main_, plugins_);
      return;
    case IDM_DELETE_MAIL:
      DeleteSelectedToTrash();
      return;
    case IDM_OPEN: {
      const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
      if (row >= 0) SetStatus(L"開く: " + MessageAtRow(row).subject);
      return;
    }
    default: {
      // The items this sandbox only shows; any other id is not ours and is left alone.
      std::wstring label = OwnLabel(id);
      label = label.substr(0, label.find(L'('));
      if (!label.empty()) SetStatus(L"「" + label + L"」はこのサンドボックスにはありません");
      return;
    }
  }
}

void ClientWindow::OnActivate(bool active) {
  // Give the focus back to the pane that had it, as a dialog box does, so that keys reach the
  // message list again after a message box.
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(main_, focus)) focusWhenInactive_ = focus;
  } else {
    SetFocus(focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_) ? focusWhenInactive_ : list_);
  }
}

bool ClientWindow::PreTranslate(const MSG& message) {
  if (IsMouseButtonDown(message.message) && GetKeyState(VK_MENU) < 0) altUsedWithMouse_ = true;
  const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (keyDown && message.wParam == VK_MENU && (message.lParam & (1 << 30)) == 0) {
    altUsedWithMouse_ = false;  // a fresh press of Alt
  }
  const Panes panes{tree_, list_, preview_};
  if (!keyDown || !IsPane(panes, message.hwnd)) return false;
  const int key = static_cast<int>(message.wParam);
  if (IsModifierKey(key)) return false;
  // Alt+key arrives with the context-code bit set, also as WM_KEYDOWN when Ctrl is held too.
  const bool alt = (message.lParam & (1 << 29)) != 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int state = KeyStateFor(alt, ctrl, shift);
  // Every pane's keys, as the client the plug-ins are made for hands them over: each plug-in
  // decides by the focus whether a key is its own.
  plugins_.KeyDispatch(main_, key, state);
  if (IsPaneFocusKey(key, alt, ctrl)) {
    // Taken here, so that no pane sees it: the preview would take a Tab as text.
    SetFocus(NextPane(panes, message.hwnd, shift));
    return true;
  }
  if (message.hwnd == list_ && key == VK_DELETE && state == kKeyStateAlone) DeleteSelectedToTrash();
  return false;
}

const MailFolder* ClientWindow::CurrentFolder() const { return store_.FindFolder(currentFolderId_); }

bool ClientWindow::FolderDisplayName(const std::string& folderId, std::wstring* name) const {
  const MailFolder* folder = store_.FindFolder(folderId);
  if (folder == nullptr) return false;
  *name = folder->displayName;
  return true;
}

std::string ClientWindow::CurrentMailboxId() const {
  const MailFolder* folder = CurrentFolder();
  return folder != nullptr ? folder->mailboxId : std::string();
}

const MailSummary& ClientWindow::MessageAtRow(int row) const { return messages_.at(static_cast<size_t>(row)); }

std::vector<int> ClientWindow::SelectedRows() const {
  std::vector<int> rows;
  const int count = static_cast<int>(messages_.size());
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0 && row < count;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::wstring> ClientWindow::SelectedFileNames() const {
  std::vector<std::wstring> names;
  for (int row : SelectedRows()) names.push_back(MessageAtRow(row).fileName);
  return names;
}

std::wstring ClientWindow::FocusedFileName() const {
  const int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  return row >= 0 && row < static_cast<int>(messages_.size()) ? MessageAtRow(row).fileName : std::wstring();
}

std::wstring ClientWindow::PreviewText() const {
  const int length = GetWindowTextLengthW(preview_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(preview_, &text[0], length + 1)));
  return text;
}

int ClientWindow::MoveSelectedMessages(const std::string& folderId) {
  const MailFolder* target = store_.FindFolder(folderId);
  if (target == nullptr || !store_.ExistsOnDisk(*target)) {
    Log().Line(L"  no folder " + FromAnsi(folderId) + L" on disk: nothing moved");
    if (target != nullptr) {
      store_.Rescan();  // it went behind our back: show the tree as the disk has it
      FillTree();
    }
    SetStatus(L"フォルダー " + FromAnsi(folderId) + L" が見つかりません");
    return 0;
  }
  MoveSelectedTo(*target);
  return 1;
}

void ClientWindow::DeleteSelectedToTrash() {
  const std::string mailbox = CurrentMailboxId();
  const MailFolder* trash = store_.FindTopLevelFolder(mailbox, kTrashFolder);
  if (trash == nullptr || !store_.ExistsOnDisk(*trash)) {
    SetStatus(FromAnsi(mailbox) + kTrashFolder + L" がありません");
    return;
  }
  if (trash->id == currentFolderId_) {
    SetStatus(L"ごみ箱のメールはそのままです");
    return;
  }
  MoveSelectedTo(*trash);
}

void ClientWindow::MoveSelectedTo(const MailFolder& target) {
  const MailFolder* source = CurrentFolder();
  const std::vector<int> rows = SelectedRows();
  if (source == nullptr || rows.empty()) {
    SetStatus(L"メールが選択されていません");
    return;
  }
  if (source->id == target.id) return;
  std::vector<std::wstring> names;
  for (int row : rows) names.push_back(MessageAtRow(row).fileName);
  const std::wstring sourceId = FromAnsi(source->id);
  const std::wstring targetId = FromAnsi(target.id);
  const std::vector<MoveOutcome> outcomes = MoveShowingProgress(*source, names, target);
  std::vector<size_t> movedRows;
  bool diskChanged = false;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const MoveOutcome& outcome = outcomes[i];
    if (outcome.moved) {
      movedRows.push_back(static_cast<size_t>(rows[i]));
      Log().Line(L"  moved " + outcome.fileName + L": " + sourceId + L" -> " + targetId);
    } else {
      Log().Line(L"  not moved " + outcome.fileName + L" (error " + std::to_wstring(outcome.error) +
                 L"): it stays in " + sourceId);
      diskChanged = diskChanged || outcome.error == ERROR_FILE_NOT_FOUND || outcome.error == ERROR_PATH_NOT_FOUND;
    }
  }
  if (diskChanged) {
    // A message shown here is gone from the disk: the list no longer tells the truth.
    Log().Line(L"  the folder changed on disk behind the client's back: it is read again");
    FillList();
  } else {
    RemoveMovedRows(rows, movedRows);
  }
  std::wstring status = Grouped(movedRows.size()) + L" 通を " + targetId + L" に移動しました";
  if (movedRows.size() < names.size()) {
    status += L" (" + Grouped(names.size() - movedRows.size()) + L" 通は移動できませんでした)";
  }
  SetStatus(status);
}

// In steps, the status bar repainted after each, so that a move of thousands is seen to go on.
std::vector<MoveOutcome> ClientWindow::MoveShowingProgress(const MailFolder& source,
                                                           const std::vector<std::wstring>& names,
                                                           const MailFolder& target) {
  if (names.size() <= kMoveStep) return store_.MoveMessages(source, names, target);
  std::vector<MoveOutcome> outcomes;
  for (size_t start = 0; start < names.size(); start += kMoveStep) {
    ShowProgress(L"移動中… " + Grouped(start) + L" / " + Grouped(names.size()));
    UpdateWindow(status_);
    const size_t end = std::min(names.size(), start + kMoveStep);
    const std::vector<std::wstring> step(names.begin() + static_cast<std::ptrdiff_t>(start),
                                         names.begin() + static_cast<std::ptrdiff_t>(end));
    for (MoveOutcome& outcome : store_.MoveMessages(source, step, target)) outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

// The moved rows leave, the others stay where they were on the screen. Mail clients go on with
// the message that followed the selection; after the last row, with the nearest one above it.
void ClientWindow::RemoveMovedRows(const std::vector<int>& selected, const std::vector<size_t>& moved) {
  int following = selected.back() + 1;
  if (following >= static_cast<int>(messages_.size())) {
    following = selected.back() - 1;
    while (following >= 0 && std::binary_search(selected.begin(), selected.end(), following)) --following;
  }
  if (following >= 0) {
    following -= static_cast<int>(std::lower_bound(moved.begin(), moved.end(), static_cast<size_t>(following)) -
                                  moved.begin());
  }
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  messages_.RemoveRows(moved);
  ListView_SetItemCountEx(list_, static_cast<int>(messages_.size()), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
  if (following < 0) return;
  ListView_SetItemState(list_, following, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list_, following, FALSE);
}

std::wstring ClientWindow::ShownFolderText() const {
  const MailFolder* folder = CurrentFolder();
  if (folder == nullptr) return L"フォルダーが表示されていません";
  const std::wstring name = FromAnsi(folder->id);
  return reader_ != nullptr ? name : name + L": " + Grouped(messages_.size()) + L" 通";
}

void ClientWindow::SetStatus(const std::wstring& text) {
  progressShown_ = false;
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Log().Line(L"  status bar: " + text);
}

std::wstring ClientWindow::StatusText() const {
  const LRESULT length = SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0);
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(length));
  return text;
}

int ClientWindow::RowOfMessage(const std::wstring& fileName) const { return messages_.RowOf(fileName); }

std::vector<std::wstring> ClientWindow::ListedFileNames() const {
  // What the list view shows: as many rows as it counts, each from the model.
  std::vector<std::wstring> names = messages_.FileNames();
  names.resize(std::min(names.size(), static_cast<size_t>(ListView_GetItemCount(list_))));
  return names;
}
