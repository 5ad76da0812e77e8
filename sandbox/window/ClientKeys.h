#pragma once
#include <windows.h>

#include <functional>

#include "sandbox/window/PaneFocus.h"

class PluginHost;

// The keys pressed in the panes, which the message loop hands here before dispatching them: to
// every plug-in first, as the client the plug-ins are made for does, then to the client's own
// keys that no pane may see (the focus keys, Delete in the list).
class ClientKeys {
 public:
  // `deleteSelection`: Delete alone was pressed in the message list.
  ClientKeys(PluginHost& plugins, std::function<void()> deleteSelection)
      : plugins_(plugins), deleteSelection_(std::move(deleteSelection)) {}
  ClientKeys(const ClientKeys&) = delete;
  ClientKeys& operator=(const ClientKeys&) = delete;

  // Every message of the loop; true when it is used up. `main` is the window plug-ins get.
  bool PreTranslate(const MSG& message, HWND main, const Panes& panes);
  // WM_SYSCOMMAND: true for the window menu that the release of Alt would open after a click
  // with Alt held; it must not open, as on Wine it would swallow the keys that follow.
  bool SwallowsWindowMenu(UINT command, int x, int y);

 private:
  PluginHost& plugins_;
  const std::function<void()> deleteSelection_;
  // Alt went down and a mouse button was pressed before it came up.
  bool altUsedWithMouse_ = false;
};
