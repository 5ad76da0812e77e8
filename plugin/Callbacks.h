#pragma once
#include <windows.h>

#include "ui/MenuInit.h"

// Entry points the host and Windows call back without any context of ours: each works on the
// process-wide state, and no exception leaves it.
void WINAPI ArchiveSelectedMessagesCallback(HWND window, LONG parameter);
void WINAPI SetArchiveDestinationCallback(HWND window, LONG parameter);
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the host calls when one of our menu items is picked.
extern const MenuCommands kMenuCommands;
