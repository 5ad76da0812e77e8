/*
 * Turns the host's key and mouse events in the message list into archive commands. DispatchKey
 * looks a key up in a fixed table matched on both key state and key code, so a binding fires only
 * with its exact state. Alt+Delete and plain 1 archive the selection, and plain 2 opens the
 * archive folder.
 */
#include "ui/KeyDispatch.h"

namespace {

enum class KeyCommand { kNone, kArchiveSelected, kOpenArchiveFolder };

struct KeyBinding {
  int keyState;
  int keyCode;
  KeyCommand command;
};

// The digit keys of the main keyboard, not the numeric keypad.
constexpr KeyBinding kKeyBindings[] = {
    {kAltKeyState, VK_DELETE, KeyCommand::kArchiveSelected},
    {kPlainKeyState, '1', KeyCommand::kArchiveSelected},
    {kPlainKeyState, '2', KeyCommand::kOpenArchiveFolder},
};

// Linear search where the first matching row wins. An unbound key yields kNone, which DispatchKey
// ignores without touching the focus.
KeyCommand CommandForKey(int keyCode, int keyState) {
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.keyState == keyState && binding.keyCode == keyCode) return binding.command;
  }
  return KeyCommand::kNone;
}

bool AltIsDown() { return (GetKeyState(VK_MENU) & 0x80) != 0; }

}  // namespace

void DispatchKey(const CommandContext& context, HWND listWindow, HWND hostWindow, int keyCode,
                 int keyState) {
  // Keys typed while another window has the focus are left to the host.
  if (listWindow == nullptr || GetFocus() != listWindow) return;
  switch (CommandForKey(keyCode, keyState)) {
    case KeyCommand::kNone:
      return;
    case KeyCommand::kArchiveSelected:
      ArchiveSelectedMessages(context, hostWindow);
      break;
    case KeyCommand::kOpenArchiveFolder:
      OpenArchiveFolder(context, hostWindow);
      break;
  }
  // A command can move the focus, for instance when the host changes folders, so the list takes it
  // back.
  SetFocus(listWindow);
}

void ArchiveOnAltDoubleClick(const CommandContext& context, HWND window, UINT message) {
  if (message == WM_LBUTTONDBLCLK && AltIsDown()) ArchiveSelectedMessages(context, window);
}
