/*
 * Creates a visible child of zero size, its id carried in the menu handle, and sets its font
 * without a redraw, leaving size to the layout.
 */
#include "sandbox/window/ChildWindow.h"

HWND CreateChildWindow(HWND parent, int id, const wchar_t* windowClass, DWORD style, DWORD extendedStyle,
                       HFONT font) {
  HWND child = CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}
