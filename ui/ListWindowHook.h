#pragma once
#include <windows.h>

// The host's message list window and the procedure that ran before ours. Set once at start-up.
struct ListWindowHook {
  HWND listWindow = nullptr;
  WNDPROC previousProc = nullptr;
};

// Records the list window and puts `listWindowProc` in front of its procedure. Installs nothing
// when the window is null, has no procedure, or already runs `listWindowProc`.
void InstallListWindowProc(ListWindowHook& hook, HWND listWindow, WNDPROC listWindowProc);

// Puts the previous procedure back, but only while ours is still on top of a live window.
void RemoveListWindowProc(const ListWindowHook& hook, WNDPROC listWindowProc);

// Whether a procedure put on the live list window after ours sits on top of it: that one goes on
// handing messages to ours, and removing ours would cut it off.
bool AnotherProcIsOnTopOfOurs(const ListWindowHook& hook, WNDPROC listWindowProc);

// Hands a message on, unchanged, to the procedure that ran before ours.
LRESULT CallPreviousListWindowProc(const ListWindowHook& hook, HWND window, UINT message,
                                   WPARAM wParam, LPARAM lParam);
