#pragma once
#include <windows.h>

// One of the main window's panes or its status bar, visible, in the client's font. Each has an
// id of its own (resource.h), so that no notification of theirs reads as a command.
HWND CreateChildWindow(HWND parent, int id, const wchar_t* windowClass, DWORD style, DWORD extendedStyle,
                       HFONT font);
