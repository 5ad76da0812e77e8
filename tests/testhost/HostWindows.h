#pragma once
#include <windows.h>

#include <vector>

// The host's windows: a top-level main window with a folder tree, a message list and a preview
// pane as children. The message list is a Unicode window whose own procedure records every
// message it receives, so tests can see what reaches the host after the plug-in.
class HostWindows {
 public:
  HostWindows();
  ~HostWindows();
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;

  HWND main() const { return main_; }
  HWND folderTree() const { return folderTree_; }
  HWND messageList() const { return messageList_; }
  HWND preview() const { return preview_; }

  // In the order the host reports them: main window, folder tree, message list, preview pane.
  void ReportTo(HWND (&windows)[4]) const;

  // Messages the message list's own procedure received, with their wParam.
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  static std::vector<Received>& ListMessages();
  static WNDPROC ListOwnProcA();  // the list's own procedure as GetWindowLongA reports it first

 private:
  HWND main_ = nullptr;
  HWND folderTree_ = nullptr;
  HWND messageList_ = nullptr;
  HWND preview_ = nullptr;
};

// Sets the Alt key's state as GetKeyState reports it to this thread.
void SetAltKeyDown(bool down);

// The window's procedure as the ANSI functions see it.
WNDPROC WindowProcOf(HWND window);

// Delivers a double-click to a window the way a user's click arrives: through its procedure.
LRESULT SendDoubleClick(HWND window);
