/*
 * Subclasses the host's message list window by swapping its window procedure, and keeps the
 * replaced one in a ListWindowHook so messages can be passed on and the chain restored later.
 * Remove restores the predecessor only while ours is still on top. AnotherProcIsOnTopOfOurs tells
 * the caller when a later procedure would be cut off by removal.
 */
#include "ui/ListWindowHook.h"

namespace {

WNDPROC CurrentProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
}

// Ours went into the window's chain at start-up, and the window is still there.
bool InstalledOnLiveWindow(const ListWindowHook& hook) {
  return hook.listWindow != nullptr && hook.previousProc != nullptr && IsWindow(hook.listWindow);
}

}  // namespace

void InstallListWindowProc(ListWindowHook& hook, HWND listWindow, WNDPROC listWindowProc) {
  // Recorded before any check, so the hook knows the window even when nothing gets installed.
  hook.listWindow = listWindow;
  if (listWindow == nullptr) return;
  const WNDPROC current = CurrentProc(listWindow);
  // A second start-up must not make our procedure its own predecessor.
  if (current == listWindowProc) return;
  hook.previousProc = current;
  // With no current procedure, previousProc stays null and InstalledOnLiveWindow then reports
  // nothing installed.
  if (current == nullptr) return;
  SetWindowLongA(listWindow, GWL_WNDPROC, reinterpret_cast<LONG>(listWindowProc));
}

void RemoveListWindowProc(const ListWindowHook& hook, WNDPROC listWindowProc) {
  // If another procedure now sits on top, putting back the saved predecessor would drop it from
  // the chain, so nothing changes.
  if (!InstalledOnLiveWindow(hook) || CurrentProc(hook.listWindow) != listWindowProc) return;
  SetWindowLongA(hook.listWindow, GWL_WNDPROC, reinterpret_cast<LONG>(hook.previousProc));
}

bool AnotherProcIsOnTopOfOurs(const ListWindowHook& hook, WNDPROC listWindowProc) {
  return InstalledOnLiveWindow(hook) && CurrentProc(hook.listWindow) != listWindowProc;
}

LRESULT CallPreviousListWindowProc(const ListWindowHook& hook, HWND window, UINT message,
                                   WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(hook.previousProc, window, message, wParam, lParam);
}
