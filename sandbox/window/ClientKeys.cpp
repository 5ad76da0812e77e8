#include "sandbox/window/ClientKeys.h"

#include "sandbox/plugins/KeyState.h"
#include "sandbox/plugins/PluginHost.h"

namespace {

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

}  // namespace

bool ClientKeys::PreTranslate(const MSG& message, HWND main, const Panes& panes) {
  if (IsMouseButtonDown(message.message) && GetKeyState(VK_MENU) < 0) altUsedWithMouse_ = true;
  const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (keyDown && message.wParam == VK_MENU && (message.lParam & (1 << 30)) == 0) {
    altUsedWithMouse_ = false;  // a fresh press of Alt
  }
  if (!keyDown || !IsPane(panes, message.hwnd)) return false;
  const int key = static_cast<int>(message.wParam);
  if (IsModifierKey(key)) return false;
  // Alt+key arrives with the context-code bit set, also as WM_KEYDOWN when Ctrl is held too.
  const bool alt = (message.lParam & (1 << 29)) != 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int state = KeyStateFor(alt, ctrl, shift);
  // Every pane's keys: each plug-in decides by the focus whether a key is its own.
  plugins_.KeyDispatch(main, key, state);
  if (IsPaneFocusKey(key, alt, ctrl)) {
    // Taken here, so that no pane sees it: the preview would take a Tab as text.
    SetFocus(NextPane(panes, message.hwnd, shift));
    return true;
  }
  if (message.hwnd == panes.list && key == VK_DELETE && state == kKeyStateAlone) deleteSelection_();
  return false;
}

bool ClientKeys::SwallowsWindowMenu(UINT command, int x, int y) {
  if ((command & 0xFFF0) != SC_KEYMENU || x != 0 || y != 0 || !altUsedWithMouse_) return false;
  altUsedWithMouse_ = false;
  return true;
}
