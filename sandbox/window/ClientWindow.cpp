#include "sandbox/window/ClientWindow.h"

#include <windowsx.h>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/window/PaneFocus.h"
#include "sandbox/window/PluginDialog.h"
#include "sandbox/window/resource.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SandboxMailClient";
// Posted by the folder reader when rows wait; posted to itself to show the preview once for a
// burst of selection changes (Ctrl+A on a big folder changes every row).
constexpr UINT kRowsReadMessage = WM_APP + 1;
constexpr UINT kPreviewMessage = WM_APP + 2;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly on a restart: the class is there
}

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

void ShowInStatusBar(const std::wstring& text) {
  if (ClientWindow* client = ClientWindow::Active()) client->SetStatus(text);
}

}  // namespace

ClientWindow* ClientWindow::Active() { return static_cast<ClientWindow*>(ActiveClient()); }

ClientWindow::ClientWindow(MailStore& store, PluginHost& plugins)
    : store_(store),
      plugins_(plugins),
      tree_(store, [this](const std::string& folderId) { ShowFolder(folderId); },
            [this](WORD key) { return OnFolderKey(key); }),
      list_(shown_.messages(), [this] { SchedulePreview(); }, [this](WORD key) { return OnFolderKey(key); },
            [this] { RunCommand(IDM_OPEN); }),
      mover_(store, shown_, list_, status_, [this] { ShowStoreAsOnDisk(); }, [this] { StartReadingFolder(); }),
      keys_(plugins, [this] { mover_.DeleteSelectedToTrash(); }) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, WindowProc);
  font_.reset(CreateMessageFont());
  SetActiveClient(this);
  SetCaughtNotice(ShowInStatusBar);
  CreateWindowExW(0, kWindowClass, L"Zarvik サンドボックス", WS_OVERLAPPEDWINDOW, 20, 20, 900, 600,
                  nullptr, LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU)), instance, this);
  ShowWindow(main_, SW_SHOW);
  UpdateWindow(main_);
  SetForegroundWindow(main_);
  SetFocus(list_.window());
}

ClientWindow::~ClientWindow() {
  shown_.StopReading();  // its thread posts to the window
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
                 [&] { return client->Handle(window, message, wParam, lParam); });
}

LRESULT ClientWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_CREATE, OnCreate);
    HANDLE_MSG(window, WM_SIZE, OnSize);
    HANDLE_MSG(window, WM_GETMINMAXINFO, OnGetMinMaxInfo);
    HANDLE_MSG(window, WM_SETCURSOR, OnSetCursor);
    HANDLE_MSG(window, WM_NOTIFY, OnNotify);
    HANDLE_MSG(window, WM_CONTEXTMENU, OnContextMenu);
    HANDLE_MSG(window, WM_COMMAND, OnCommand);
    HANDLE_MSG(window, WM_ACTIVATE, OnActivate);
    HANDLE_MSG(window, WM_SETFOCUS, OnSetFocus);
    HANDLE_MSG(window, WM_SYSCOMMAND, OnSysCommand);
    HANDLE_MSG(window, WM_CLOSE, OnClose);
    HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    HANDLE_MSG(window, WM_NCDESTROY, OnNCDestroy);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      OnSplitterMouse(message, lParam);
      return 0;
    case kRowsReadMessage:
      OnRowsRead();
      return 0;
    case kPreviewMessage:
      OnPreviewDue();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

BOOL ClientWindow::OnCreate(HWND, LPCREATESTRUCTW) {
  tree_.Create(main_, font_.get());
  list_.Create(main_, font_.get());
  preview_.Create(main_, font_.get());
  status_.Create(main_, font_.get());
  FillTree();
  return TRUE;
}

void ClientWindow::OnSize(HWND, UINT, int, int) { Layout(); }

// The window keeps a least size in which every pane still has room.
void ClientWindow::OnGetMinMaxInfo(HWND, LPMINMAXINFO limits) {
  RECT least = {0, 0, PaneLayout::kMinWidth, PaneLayout::kMinHeight + status_.Height()};
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongW(main_, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongW(main_, GWL_EXSTYLE)));
  limits->ptMinTrackSize.x = least.right - least.left;
  limits->ptMinTrackSize.y = least.bottom - least.top;
}

BOOL ClientWindow::OnSetCursor(HWND window, HWND under, UINT hitTest, UINT mouseMessage) {
  if (under == main_ && hitTest == HTCLIENT && splitterDrag_.OnSetCursor(main_)) return TRUE;
  return FORWARD_WM_SETCURSOR(window, under, hitTest, mouseMessage, DefWindowProcW);
}

// Each pane answers the notifications of its own window.
LRESULT ClientWindow::OnNotify(HWND, int, LPNMHDR header) {
  if (header->hwndFrom == list_.window()) return list_.OnNotify(*header);
  if (header->hwndFrom == tree_.window()) return tree_.OnNotify(*header);
  return 0;
}

void ClientWindow::OnContextMenu(HWND, HWND control, UINT x, UINT y) {
  // The coordinates are signed: -1, -1 for a menu asked for from the keyboard.
  POINT at{static_cast<short>(x), static_cast<short>(y)};
  const bool fromKeyboard = at.x == -1 && at.y == -1;
  if (control == list_.window()) {
    if (fromKeyboard) at = list_.MenuPoint();
    OpenContextMenu(ContextMenu::kMessageList, at);
  } else if (control == tree_.window()) {
    if (fromKeyboard) at = tree_.MenuPoint();
    else tree_.SelectItemAt(at);
    OpenContextMenu(ContextMenu::kFolderTree, at);
  }
}

void ClientWindow::OnCommand(HWND, int id, HWND control, UINT) {
  // A pane's notification (it names its window) is no command: none of them is ours.
  if (control == nullptr) RunCommand(id);
}

void ClientWindow::OnActivate(HWND, UINT state, HWND, BOOL) {
  // Give the focus back to the pane that had it, as a dialog box does, so that keys reach the
  // message list again after a message box.
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(main_, focus)) focusWhenInactive_ = focus;
  } else {
    FocusPaneThatHadIt();
  }
}

void ClientWindow::OnSetFocus(HWND, HWND) { FocusPaneThatHadIt(); }

void ClientWindow::OnSysCommand(HWND window, UINT command, int x, int y) {
  if (keys_.SwallowsWindowMenu(command, x, y)) return;
  FORWARD_WM_SYSCOMMAND(window, command, x, y, DefWindowProcW);
}

void ClientWindow::OnClose(HWND) {
  Log().Line(L"  the client closes: plug-ins are told and unloaded, then the window goes");
  plugins_.ExitAndUnloadAll();
  DestroyWindow(main_);
}

void ClientWindow::OnDestroy(HWND) { PostQuitMessage(0); }

void ClientWindow::OnNCDestroy(HWND window) {
  main_ = nullptr;
  if (ActiveClient() == this) SetActiveClient(nullptr);
  FORWARD_WM_NCDESTROY(window, DefWindowProcW);
}

void ClientWindow::OnSplitterMouse(UINT message, LPARAM lParam) {
  if (splitterDrag_.OnMouse(main_, message, lParam)) Layout();
}

void ClientWindow::OnRowsRead() {
  if (!shown_.IsReading()) return;  // a reader stopped since it posted
  if (shown_.TakeRowsRead()) {
    FinishReading();
    return;
  }
  list_.ShowRowsAdded();
  status_.ShowProgress(L"読み込み中… " + Grouped(shown_.messages().size()) + L" / " + Grouped(shown_.total()));
}

void ClientWindow::OnPreviewDue() {
  previewPending_ = false;
  preview_.ShowMessage(store_, shown_.folder(), list_.PreviewedFileName());
}

// Keys that act on the folder wherever the focus is in tree or list.
bool ClientWindow::OnFolderKey(WORD key) {
  const bool alone = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
  if (key != VK_F5 || !alone) return false;
  Reread();
  return true;
}

void ClientWindow::SchedulePreview() {
  if (previewPending_) return;
  previewPending_ = PostMessageW(main_, kPreviewMessage, 0, 0) != 0;
}

// The menu bar's commands, the client's own context menu items, a double-click on a row.
void ClientWindow::RunCommand(int id) {
  switch (id) {
    case IDM_EXIT:
      PostMessageW(main_, WM_CLOSE, 0, 0);
      return;
    case IDM_PLUGINS:
      ShowPluginDialog(main_, plugins_);
      return;
    case IDM_DELETE_MAIL:
      mover_.DeleteSelectedToTrash();
      return;
    case IDM_OPEN: {
      const int row = list_.FirstSelectedRow();
      if (row >= 0) SetStatus(L"開く: " + list_.MessageAtRow(row).subject);
      return;
    }
    default: {
      // The items this sandbox only shows; any other id is not ours and is left alone.
      const std::wstring name = OwnMenuItemName(id);
      if (!name.empty()) SetStatus(L"「" + name + L"」はこのサンドボックスにはありません");
      return;
    }
  }
}

void ClientWindow::Layout() {
  RECT client;
  GetClientRect(main_, &client);
  status_.FitParent();
  layout_.Resize(client.right, client.bottom - status_.Height());
  const struct {
    HWND pane;
    PaneBox box;
  } placed[] = {{tree(), layout_.Tree()}, {list(), layout_.List()}, {preview(), layout_.Preview()}};
  for (const auto& place : placed) {
    MoveWindow(place.pane, place.box.left, place.box.top, place.box.width, place.box.height, TRUE);
  }
  // Wine repaints neither the status bar nor the list's header where a larger window uncovers
  // them, and the gaps show what the panes left there.
  RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ClientWindow::FillTree() {
  tree_.Fill();
  const std::string folderId = shown_.FolderToKeepShowing();
  shown_.Forget();
  if (!folderId.empty()) SelectFolder(folderId);
}

bool ClientWindow::SelectFolder(const std::string& folderId) {
  return tree_.Select(folderId) && shown_.id() == folderId;
}

bool ClientWindow::FolderDisplayName(const std::string& folderId, std::wstring* name) const {
  const MailFolder* folder = store_.FindFolder(folderId);
  if (folder == nullptr) return false;
  *name = folder->displayName;
  return true;
}

void ClientWindow::ShowFolder(const std::string& folderId) {
  shown_.Show(folderId);
  StartReadingFolder();
}

// The rows come in while the window goes on.
void ClientWindow::StartReadingFolder() {
  HWND window = main_;
  const bool reading =
      shown_.StartReading([window] { return PostMessageW(window, kRowsReadMessage, 0, 0) != 0; });
  list_.ShowNoRows();
  preview_.Clear();
  if (reading) status_.ShowProgress(L"読み込み中…");
}

// Sorted by date once every row is in, so that rows never jump under the user while reading;
// what was selected stays selected.
void ClientWindow::FinishReading() {
  const std::vector<std::wstring> selected = list_.SelectedFileNames();
  const std::wstring focused = list_.FocusedFileName();
  shown_.SortByDate();
  list_.ShowReorderedRows(selected, focused);
  // Someone spoke in the status bar meanwhile (a plug-in, the start-up): leave it to them.
  if (shown_.folder() != nullptr && status_.ShowsProgress()) SetStatus(ShownFolderText());
}

std::wstring ClientWindow::ShownFolderText() const {
  const MailFolder* folder = shown_.folder();
  if (folder == nullptr) return L"フォルダーが表示されていません";
  const std::wstring name = FromAnsi(folder->id);
  return shown_.IsReading() ? name : name + L": " + Grouped(shown_.messages().size()) + L" 通";
}

void ClientWindow::ShowStoreAsOnDisk() {
  store_.Rescan();
  FillTree();
}

// F5: the disk as it is now, the folders and the messages shown.
void ClientWindow::Reread() {
  Log().Line(L"  the folders and the messages are read again from the disk");
  ShowStoreAsOnDisk();
}

void ClientWindow::OpenContextMenu(ContextMenu menu, POINT at) {
  TrackContextMenu(menu, at, main_, plugins_, [this](int id) { RunCommand(id); });
}

void ClientWindow::FocusPaneThatHadIt() {
  SetFocus(focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_) ? focusWhenInactive_ : list());
}

bool ClientWindow::PreTranslate(const MSG& message) {
  return keys_.PreTranslate(message, main_, Panes{tree(), list(), preview()});
}
