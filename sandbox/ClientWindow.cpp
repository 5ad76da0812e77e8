/*
 * Implements a sandbox mail client window that loads plug-ins the way the host does. WindowProc
 * binds each window to its ClientWindow and routes messages to Handle, which builds the folder
 * tree, message list, preview and status bar. Picking a tree folder refills messages_ from store_,
 * and the list draws its text from there through OnNotify. Context menus pass through plugins_ so
 * plug-ins can add items, and PreTranslate hands key presses in the list to plug-ins. Moves and
 * deletes go through store_, refill the list and report on the status bar and in the log.
 */
#include "sandbox/ClientWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "sandbox/Handles.h"
#include "sandbox/Keys.h"
#include "sandbox/TextCodec.h"
#include "sandbox/Transcript.h"
#include "sandbox/resource.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SandboxMailClient";
// The top-level folder of the current mailbox that Delete moves messages into.
constexpr wchar_t kTrashFolder[] = L"ごみ箱";
// Width of the folder tree pane in pixels; the list and preview share the rest of the width.
constexpr int kTreeWidth = 210;

// Set by the constructor, and cleared by the destructor or at WM_NCDESTROY, so Active() gives null
// once the window is gone.
ClientWindow* activeClient = nullptr;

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

// Items go in array order, so the positions LogMenu prints match the array for the client's own
// items.
template <size_t count>
void AppendEntries(HMENU menu, const MenuEntry (&entries)[count]) {
  for (const MenuEntry& entry : entries) {
    if (entry.id == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.id), entry.label);
  }
}

// Looks an id up in both of the client's menus. Any other id gives an empty string, which
// OnCommand takes as nothing to report.
const wchar_t* OwnLabel(int id) {
  for (const MenuEntry& entry : kListMenu) {
    if (entry.id == id) return entry.label;
  }
  for (const MenuEntry& entry : kTreeMenu) {
    if (entry.id == id) return entry.label;
  }
  return L"";
}

// Reads an item's text for the log. A failed read gives ?, a separator gives ----, and tabs become
// spaces so the key hint stays on one log line. cch of 255 leaves the array's last element as a
// NUL.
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

// Runs after plug-ins have had MenuInit, so the log shows the items they added too.
void LogMenu(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    Log().Line(L"    " + std::to_wstring(position) + L": " + MenuItemText(menu, position));
  }
}

// A modifier pressed alone is not dispatched to plug-ins; PreTranslate reads modifiers only as
// part of another key's state.
bool IsModifierKey(int key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT ||
         key == VK_RSHIFT || key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU ||
         key == VK_RMENU || key == VK_LWIN || key == VK_RWIN;
}

// Client and non-client button presses that, with Alt held, mark Alt as used with the mouse.
bool IsMouseButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN ||
         message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
}

// Uses the system's message-box font. The caller owns the returned handle, and font_ keeps it.
HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The list view copies the title when the column is inserted, so the const_cast only satisfies the
// structure's type.
void AddColumn(HWND list, int index, const wchar_t* title, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(title);
  ListView_InsertColumn(list, index, &column);
}

// lParam at WM_INITDIALOG is the PluginHost passed by ShowPluginDialog. Each loaded plug-in
// becomes one row: its file name, then its four info fields converted from ANSI, also written to
// the log.
INT_PTR CALLBACK PluginDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      PluginHost& plugins = *reinterpret_cast<PluginHost*>(lParam);
      HWND list = GetDlgItem(dialog, IDC_PLUGIN_LIST);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      const wchar_t* const titles[] = {L"ファイル", L"名前", L"作者", L"バージョン", L"説明"};
      const int widths[] = {90, 150, 70, 60, 420};
      for (int i = 0; i < 5; ++i) AddColumn(list, i, titles[i], widths[i]);
      int row = 0;
      for (const LoadedPlugin& plugin : plugins.plugins()) {
        const PluginInfo info = plugins.InfoOf(plugin);
        const std::wstring texts[] = {plugin.fileName, FromAnsi(info.name), FromAnsi(info.vendor),
                                      FromAnsi(info.version), FromAnsi(info.description)};
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        // Inserting the row sets column 0; the other four columns are set one by one below.
        item.pszText = const_cast<wchar_t*>(texts[0].c_str());
        ListView_InsertItem(list, &item);
        for (int column = 1; column < 5; ++column) {
          ListView_SetItemText(list, row, column, const_cast<wchar_t*>(texts[column].c_str()));
        }
        Log().Line(L"    " + texts[0] + L": \"" + texts[1] + L"\", \"" + texts[2] + L"\", \"" +
                   texts[3] + L"\", \"" + texts[4] + L"\"");
        ++row;
      }
      // Wide enough for what the plug-ins say about themselves, however long.
      for (int column = 0; column < 5; ++column) {
        ListView_SetColumnWidth(list, column, LVSCW_AUTOSIZE_USEHEADER);
      }
      return TRUE;
    }
    case WM_COMMAND:
      // OK and Cancel both close the dialog, and DialogBoxParamW returns the id that was pressed.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

ClientWindow* ClientWindow::Active() { return activeClient; }

// activeClient and font_ are set before CreateWindowExW, because WM_NCCREATE and WM_CREATE arrive
// during that call. WindowProc stores main_ from the creation parameter, and CreateChildren uses
// the font.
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
  activeClient = this;
  // The returned handle is not kept here; WindowProc already put it in main_ at WM_NCCREATE.
  CreateWindowExW(0, kWindowClass, L"Zarvik サンドボックス", WS_OVERLAPPEDWINDOW, 20, 20, 900, 600,
                  nullptr, LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU)), instance, this);
  ShowWindow(main_, SW_SHOW);
  UpdateWindow(main_);
  SetForegroundWindow(main_);
  // Starting in the list lets key presses reach plug-ins through PreTranslate at once.
  SetFocus(list_);
}

// The window may already be gone after WM_CLOSE, in which case WM_NCDESTROY has set main_ to null.
ClientWindow::~ClientWindow() {
  if (main_ != nullptr && IsWindow(main_)) DestroyWindow(main_);
  if (activeClient == this) activeClient = nullptr;
}

// Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
// DefWindowProcW.
LRESULT CALLBACK ClientWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ClientWindow* client = reinterpret_cast<ClientWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    client = static_cast<ClientWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    client->main_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(client));
  }
  if (client == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return client->Handle(message, wParam, lParam);
}

LRESULT ClientWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateChildren();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_) ? focusWhenInactive_ : list_);
      return 0;
    case WM_SYSCOMMAND:
      // Releasing Alt after it was used with a click would open the menu bar as SC_KEYMENU with
      // lParam 0. That one is swallowed, and the flag is cleared.
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && altUsedWithMouse_) {
        altUsedWithMouse_ = false;
        return 0;
      }
      break;
    case WM_CLOSE:
      Log().Line(L"  the client closes: plug-ins are told and unloaded, then the window goes");
      // Plug-ins are told and unloaded before DestroyWindow, while the list window they may have
      // hooked still exists.
      plugins_.ExitAndUnloadAll();
      DestroyWindow(main_);
      return 0;
    case WM_DESTROY:
      // Ends the message loop.
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      main_ = nullptr;
      if (activeClient == this) activeClient = nullptr;
      break;
  }
  return DefWindowProcW(main_, message, wParam, lParam);
}

// Children are created at zero size; Layout places them on WM_SIZE. FillTree at the end also
// selects a folder, which fills the list.
void ClientWindow::CreateChildren() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                              TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          0, 0, 0, 0, main_, nullptr, instance, nullptr);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                          0, 0, 0, 0, main_, nullptr, instance, nullptr);
  preview_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOVSCROLL,
                             0, 0, 0, 0, main_, nullptr, instance, nullptr);
  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                            0, 0, main_, nullptr, instance, nullptr);
  for (HWND child : {tree_, list_, preview_, status_}) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  AddColumn(list_, 0, L"件名", 300);
  AddColumn(list_, 1, L"差出人", 140);
  AddColumn(list_, 2, L"日付", 120);
  FillTree();
}

// The status bar sizes itself first, and the tree takes the full remaining height. For a client
// area of 880 by 540 with a 20-pixel status bar: height 520, list and preview each 260 high and
// 670 wide.
void ClientWindow::Layout() {
  RECT client;
  GetClientRect(main_, &client);
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT statusRect;
  GetWindowRect(status_, &statusRect);
  const int height = client.bottom - (statusRect.bottom - statusRect.top);
  const int listHeight = height / 2;
  const int right = client.right - kTreeWidth;
  MoveWindow(tree_, 0, 0, kTreeWidth, height, TRUE);
  MoveWindow(list_, kTreeWidth, 0, right, listHeight, TRUE);
  MoveWindow(preview_, kTreeWidth, listHeight, right, height - listHeight, TRUE);
}

// store_.folders() must list each folder after its parent, one depth deeper. Each item's lParam is
// its index there, and treeItems_ keeps the same order, which TreeItemOf and OnNotify depend on.
void ClientWindow::FillTree() {
  // Keeps OnNotify from showing folders while items are deleted and inserted.
  fillingTree_ = true;
  TreeView_DeleteAllItems(tree_);
  treeItems_.clear();
  std::vector<HTREEITEM> parents;  // by depth
  const std::vector<MailFolder>& folders = store_.folders();
  for (size_t i = 0; i < folders.size(); ++i) {
    const MailFolder& folder = folders[i];
    // parents is cut to the folder's depth, so its last entry is the latest item one level up.
    // With depths 0, 1, 2, 1, the fourth folder's parent is the depth-0 item.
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
  // Cleared so that SelectFolder's result tells whether the folder was really shown again.
  currentFolderId_.clear();
  if (!folderId.empty()) SelectFolder(folderId);
}

bool ClientWindow::SelectFolder(const std::string& folderId) {
  HTREEITEM item = TreeItemOf(folderId);
  if (item == nullptr) return false;
  // Selecting the item that is already selected raises no change notification, so the folder is
  // shown directly.
  if (TreeView_GetSelection(tree_) == item) {
    ShowFolder(folderId);  // selected already: show it afresh
  } else {
    TreeView_SelectItem(tree_, item);  // the tree's notification shows the folder
  }
  TreeView_EnsureVisible(tree_, item);
  return currentFolderId_ == folderId;
}

// Both sizes bound the loop, because the store may have more folders than the tree had when it was
// last filled.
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

// Rows take their text through LPSTR_TEXTCALLBACKW, so the list asks OnNotify. Each row's lParam
// is its index in messages_, which MessageAtRow maps back. Refilling messages_ invalidates
// references into it.
void ClientWindow::FillList() {
  ListView_DeleteAllItems(list_);
  const MailFolder* folder = CurrentFolder();
  messages_ = folder != nullptr ? store_.ReadMessages(*folder) : std::vector<MailSummary>();
  for (size_t i = 0; i < messages_.size(); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.lParam = static_cast<LPARAM>(i);
    ListView_InsertItem(list_, &item);
  }
  SetWindowTextW(preview_, L"");
  // With no current folder, the status bar keeps its previous text.
  if (folder != nullptr) {
    SetStatus(FromAnsi(folder->id) + L": " + std::to_wstring(messages_.size()) + L" 通");
  }
}

void ClientWindow::ShowPreview() {
  // Only the first selected message is previewed.
  const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  const MailFolder* folder = CurrentFolder();
  if (row < 0 || folder == nullptr) {
    SetWindowTextW(preview_, L"");
    return;
  }
  SetWindowTextW(preview_, store_.ReadMessageText(*folder, MessageAtRow(row).fileName).c_str());
}

LRESULT ClientWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == list_ && header.code == LVN_GETDISPINFOW) {
    NMLVDISPINFOW& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
    const size_t index = static_cast<size_t>(info.item.lParam);
    // Subitems past 1 all show the date. lstrcpynW cuts the text to cchTextMax, counting the NUL.
    if ((info.item.mask & LVIF_TEXT) != 0 && index < messages_.size()) {
      const MailSummary& message = messages_[index];
      const std::wstring& text = info.item.iSubItem == 0   ? message.subject
                                 : info.item.iSubItem == 1 ? message.sender
                                                           : message.date;
      lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
    }
    return 0;
  }
  if (header.hwndFrom == list_ && header.code == LVN_ITEMCHANGED) {
    const NMLISTVIEW& change = *reinterpret_cast<const NMLISTVIEW*>(&header);
    // Only a change of the selection bit counts; a focus-only change leaves the preview alone.
    if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) ShowPreview();
    return 0;
  }
  if (header.hwndFrom == list_ && header.code == NM_DBLCLK) {
    OnCommand(IDM_OPEN);
    return 0;
  }
  // Ignored while FillTree runs; the item's lParam indexes store_.folders().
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
  // A context menu opened from the keyboard arrives at -1, -1 and is placed under the focused row
  // instead. With no focused row, row stays zero and the menu opens at the pane's top-left.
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
      // From the keyboard the selected folder stays current, and the menu opens under its text.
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

// Plug-ins add their items between BeginMenu and MenuInit. TPM_RETURNCMD returns the pick instead
// of posting WM_COMMAND, and 0 when the menu closes without one. Plug-in ids go to plugins_,
// others to OnCommand, and EndMenu follows in every case.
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
      ShowPluginDialog();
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
      std::wstring label = OwnLabel(id);
      // The label is cut at its accelerator, so an item labelled 返信(&R) is named 返信. Ids in
      // neither menu give an empty label and change nothing.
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
    // Only focus inside this window is kept, so focus that was in a dialog is never restored here.
    if (focus != nullptr && IsChild(main_, focus)) focusWhenInactive_ = focus;
  } else {
    SetFocus(focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_) ? focusWhenInactive_ : list_);
  }
}

void ClientWindow::ShowPluginDialog() {
  Log().Line(L"  the plug-in dialog opens:");
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLUGINS), main_,
                  PluginDialogProc, reinterpret_cast<LPARAM>(&plugins_));
}

// Records Alt used with a mouse button, then forwards each non-modifier key pressed in the list to
// the plug-ins' key dispatch, as the host does.
void ClientWindow::PreTranslate(const MSG& message) {
  if (IsMouseButtonDown(message.message) && GetKeyState(VK_MENU) < 0) altUsedWithMouse_ = true;
  const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  // Bit 30 is the key's previous state; zero means a first press, not an auto-repeat.
  if (keyDown && message.wParam == VK_MENU && (message.lParam & (1 << 30)) == 0) {
    altUsedWithMouse_ = false;  // a fresh press of Alt
  }
  if (!keyDown || message.hwnd != list_) return;
  const int key = static_cast<int>(message.wParam);
  if (IsModifierKey(key)) return;
  // Alt+key arrives with the context-code bit set, also as WM_KEYDOWN when Ctrl is held too.
  const bool alt = (message.lParam & (1 << 29)) != 0;
  const int state = KeyStateFor(alt, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
  plugins_.KeyDispatch(main_, key, state);
  // Plug-ins see Delete first, and then Delete alone moves the selection to the trash.
  if (key == VK_DELETE && state == kKeyStateAlone) DeleteSelectedToTrash();
}

const MailFolder* ClientWindow::CurrentFolder() const { return store_.FindFolder(currentFolderId_); }

std::string ClientWindow::CurrentMailboxId() const {
  const MailFolder* folder = CurrentFolder();
  return folder != nullptr ? folder->mailboxId : std::string();
}

// The row's lParam, set in FillList, indexes messages_.
const MailSummary& ClientWindow::MessageAtRow(int row) const {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ListView_GetItem(list_, &item);
  return messages_[static_cast<size_t>(item.lParam)];
}

// Names come back in row order, following the list's selection.
std::vector<std::wstring> ClientWindow::SelectedFileNames() const {
  std::vector<std::wstring> names;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    names.push_back(MessageAtRow(row).fileName);
  }
  return names;
}

// Returns 0 when the folder is unknown to the store or gone from disk. It returns 1 whenever a
// move was attempted, even with nothing selected or some files not moved.
int ClientWindow::MoveSelectedMessages(const std::string& folderId) {
  const MailFolder* target = store_.FindFolder(folderId);
  if (target == nullptr || !store_.ExistsOnDisk(*target)) {
    Log().Line(L"  no folder " + FromAnsi(folderId) + L" on disk: nothing moved");
    if (target != nullptr) {
      // Only a folder the store still lists triggers a rescan and a rebuilt tree.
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
  // The trash is looked up in the mailbox of the folder being shown.
  const std::string mailbox = CurrentMailboxId();
  const MailFolder* trash = store_.FindTopLevelFolder(mailbox, kTrashFolder);
  if (trash == nullptr || !store_.ExistsOnDisk(*trash)) {
    SetStatus(FromAnsi(mailbox) + kTrashFolder + L" がありません");
    return;
  }
  // Messages already in the trash are left where they are.
  if (trash->id == currentFolderId_) {
    SetStatus(L"ごみ箱のメールはそのままです");
    return;
  }
  MoveSelectedTo(*trash);
}

void ClientWindow::MoveSelectedTo(const MailFolder& target) {
  const MailFolder* source = CurrentFolder();
  const std::vector<std::wstring> names = SelectedFileNames();
  if (source == nullptr || names.empty()) {
    SetStatus(L"メールが選択されていません");
    return;
  }
  // Moving into the folder being shown does nothing and sets no status.
  if (source->id == target.id) return;
  int moved = 0;
  for (const MoveOutcome& outcome : store_.MoveMessages(*source, names, target)) {
    if (outcome.moved) {
      ++moved;
      Log().Line(L"  moved " + outcome.fileName + L": " + FromAnsi(source->id) + L" -> " +
                 FromAnsi(target.id));
    } else {
      Log().Line(L"  not moved " + outcome.fileName + L" (error " + std::to_wstring(outcome.error) +
                 L"): it stays in " + FromAnsi(source->id));
    }
  }
  const std::wstring targetId = FromAnsi(target.id);  // FillList may not keep `target` alive
  // Rereads the source folder, so moved messages leave the list.
  FillList();
  std::wstring status = std::to_wstring(moved) + L" 通を " + targetId + L" に移動しました";
  // With 3 selected and 2 moved, the status gains a note that 1 message could not be moved.
  if (moved < static_cast<int>(names.size())) {
    status += L" (" + std::to_wstring(names.size() - static_cast<size_t>(moved)) +
              L" 通は移動できませんでした)";
  }
  SetStatus(status);
}

void ClientWindow::SetStatus(const std::wstring& text) {
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Log().Line(L"  status bar: " + text);
}

std::wstring ClientWindow::StatusText() const {
  const LRESULT length = SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0);
  // SB_GETTEXTLENGTHW puts the length in the low word. The extra element holds the NUL and is
  // trimmed afterwards.
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(length));
  return text;
}

// Returns the first row with that file name, or -1 when none is listed.
int ClientWindow::RowOfMessage(const std::wstring& fileName) const {
  const std::vector<std::wstring> names = ListedFileNames();
  for (size_t row = 0; row < names.size(); ++row) {
    if (names[row] == fileName) return static_cast<int>(row);
  }
  return -1;
}

std::vector<std::wstring> ClientWindow::ListedFileNames() const {
  std::vector<std::wstring> names;
  const int rows = ListView_GetItemCount(list_);
  for (int row = 0; row < rows; ++row) names.push_back(MessageAtRow(row).fileName);
  return names;
}
