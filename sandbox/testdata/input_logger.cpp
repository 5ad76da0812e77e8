// Another program that comes in front of the sandbox in the middle of a run, as a window the
// person clicks would (`front`: its window takes the foreground), or a notification that covers
// the screen without taking the focus (`on-top`); it writes every key and mouse button it receives
// to a log, one line each. A run must send it nothing.
//   input_logger.exe LOG SANDBOX_PROCESS_ID front|on-top
// It ends when the sandbox's process does, after the input already queued for it, with a last
// line that says so; or after two minutes.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "sandbox/base/Handles.h"

namespace {

constexpr DWORD kLongestLife = 120 * 1000;
constexpr DWORD kLongestWaitToBeInPlace = 10 * 1000;
constexpr wchar_t kWindowClass[] = L"InputLoggerWindow";

struct WindowKind {
  using Handle = HWND;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { DestroyWindow(handle); }
};
using UniqueWindow = UniqueHandleOf<WindowKind>;

bool IsKeyOrButton(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message > WM_MOUSEMOVE && message <= WM_MOUSELAST) ||
         (message >= WM_NCLBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK);
}

void WriteLine(const UniqueFile& log, const std::string& line) {
  const std::string withEnd = line + "\n";
  DWORD written = 0;
  WriteFile(log.get(), withEnd.data(), static_cast<DWORD>(withEnd.size()), &written, nullptr);
}

std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lX", value);
  return text;
}

// Handles every message waiting; each key or button is written to the log first.
void HandleQueuedMessages(const UniqueFile& log) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (IsKeyOrButton(message.message)) {
      WriteLine(log, "received message " + Hex(message.message) + " wParam " +
                         Hex(static_cast<unsigned long>(message.wParam)));
    }
    DispatchMessageW(&message);
  }
}

bool IsInFront(HWND window) { return GetForegroundWindow() == window; }

bool IsOnTop(HWND window) {
  const POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  return WindowFromPoint(middle) == window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int count = 0;
  const UniqueLocal<wchar_t**> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
  if (count != 4) return 2;
  const bool onTop = std::wcscmp(arguments.get()[3], L"on-top") == 0;
  const UniqueFile log(CreateFileW(arguments.get()[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  const UniqueHandle sandbox(
      OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(arguments.get()[2], nullptr, 10))));
  if (!log || !sandbox) return 2;

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  const UniqueWindow window(
      onTop ? CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kWindowClass, L"input logger",
                              WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                              nullptr, instance, nullptr)
            : CreateWindowExW(0, kWindowClass, L"input logger", WS_OVERLAPPEDWINDOW, 200, 150, 400, 300, nullptr,
                              nullptr, instance, nullptr));
  if (!window) return 2;
  ShowWindow(window.get(), onTop ? SW_SHOWNOACTIVATE : SW_SHOW);

  const DWORD start = GetTickCount();
  auto inPlace = [&] { return onTop ? IsOnTop(window.get()) : IsInFront(window.get()); };
  while (!inPlace() && GetTickCount() - start < kLongestWaitToBeInPlace) {
    if (!onTop) SetForegroundWindow(window.get());
    HandleQueuedMessages(log);
    Sleep(20);
  }
  WriteLine(log, inPlace() ? "in place" : "never came in place");

  HANDLE waitedFor = sandbox.get();
  while (GetTickCount() - start < kLongestLife) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &waitedFor, FALSE, 200, QS_ALLINPUT);
    HandleQueuedMessages(log);
    if (woken == WAIT_OBJECT_0) {
      WriteLine(log, "the sandbox has ended");
      return 0;
    }
  }
  WriteLine(log, "gave up waiting for the sandbox to end");
  return 0;
}
