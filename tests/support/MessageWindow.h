#pragma once
#include <windows.h>

// A message-only window for a thread to be nudged through, as the client's window is by its
// folder reader; destroyed when it goes.
struct MessageWindow {
  MessageWindow()
      : handle(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
  ~MessageWindow() {
    if (handle != nullptr) DestroyWindow(handle);
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  const HWND handle;
};
