#include "tests/testhost/HostWindows.h"

#include "tests/testhost/TestHost.h"

namespace {

constexpr char kMainClass[] = "TestHostMain";
constexpr char kPaneClass[] = "TestHostPane";
constexpr wchar_t kListClass[] = L"TestHostMessageList";

WNDPROC listOwnProcA = nullptr;

LRESULT CALLBACK MessageListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message is logged, with its wParam and lParam, before any other handling.
  HostWindows::ListMessages().push_back({message, wParam, lParam});
  // Logged with the host's calls, so tests see it in order with what the plug-in did first; the
  // recognisable answer shows the host's result is handed back unchanged.
  if (message == WM_LBUTTONDBLCLK) {
    TestHost::Instance().calls.push_back("message list: WM_LBUTTONDBLCLK");
    return 0x1234;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
  // Classes are registered once per process; later HostWindows objects reuse them.
  static bool registered = false;
  if (registered) return;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA pane = {};
  // Main window and panes share this setup, differing only by class name, and do nothing of their
  // own.
  pane.lpfnWndProc = DefWindowProcA;
  pane.hInstance = instance;
  pane.lpszClassName = kMainClass;
  RegisterClassA(&pane);
  pane.lpszClassName = kPaneClass;
  RegisterClassA(&pane);
  WNDCLASSW list = {};
  // CS_DBLCLKS makes real clicks on the list produce WM_LBUTTONDBLCLK.
  list.style = CS_DBLCLKS;
  list.lpfnWndProc = MessageListProc;
  list.hInstance = instance;
  list.lpszClassName = kListClass;
  RegisterClassW(&list);
  registered = true;
}

HWND CreatePane(HWND parent, int x) {
  // Each pane is 100 by 100 at x: the tree at 0, the preview at 400, with the 300-wide list
  // between.
  return CreateWindowExA(0, kPaneClass, "", WS_CHILD | WS_VISIBLE, x, 0, 100, 100, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

std::vector<HostWindows::Received>& HostWindows::ListMessages() {
  static std::vector<Received> messages;
  return messages;
}

WNDPROC HostWindows::ListOwnProcA() { return listOwnProcA; }

HostWindows::HostWindows() {
  RegisterClasses();
  main_ = CreateWindowExA(0, kMainClass, "Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                          480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  folderTree_ = CreatePane(main_, 0);
  messageList_ = CreateWindowExW(0, kListClass, L"", WS_CHILD | WS_VISIBLE, 100, 0, 300, 100, main_,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  preview_ = CreatePane(main_, 400);
  // Taken through the ANSI function on a Unicode window, so the value is kept exactly as reported
  // rather than compared with MessageListProc.
  listOwnProcA = reinterpret_cast<WNDPROC>(GetWindowLongA(messageList_, GWL_WNDPROC));
  // Cleared after creation, so creation messages are dropped but the activation and focus messages
  // that follow are logged.
  ListMessages().clear();
  SetForegroundWindow(main_);
  SetFocus(messageList_);
}

HostWindows::~HostWindows() {
  if (main_ != nullptr) DestroyWindow(main_);
}

void HostWindows::ReportTo(HWND (&windows)[4]) const {
  // Same order as ZVA_GetWindowHandles' four outputs, which copy TestHost's windows array index by
  // index.
  windows[0] = main_;
  windows[1] = folderTree_;
  windows[2] = messageList_;
  windows[3] = preview_;
}

LRESULT SendDoubleClick(HWND window) {
  // Sent synchronously, so the result is whatever the procedure chain answers, e.g. 0x1234 when
  // the list's own procedure handles it; the point is 10, 10 in client coordinates.
  return SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
}

void SetAltKeyDown(bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // Both the generic and the left Alt entries are set; the high bit 0x80 means down.
  keys[VK_MENU] = down ? 0x80 : 0;
  keys[VK_LMENU] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

WNDPROC WindowProcOf(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
}
