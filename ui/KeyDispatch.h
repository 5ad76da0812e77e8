#pragma once
#include <windows.h>

#include "commands/ArchiveCommands.h"

// Key states as the host reports them.
constexpr int kAltKeyState = 0xFE;
constexpr int kPlainKeyState = 0x20;

// Runs the command bound to the key while the message list has the focus, then gives the focus
// back to the list. Keys do nothing when the host named no list window.
void DispatchKey(const CommandContext& context, HWND listWindow, HWND hostWindow, int keyCode,
                 int keyState);

// Alt+double-click in the message list archives the selection; any other message is not ours.
void ArchiveOnAltDoubleClick(const CommandContext& context, HWND window, UINT message);
