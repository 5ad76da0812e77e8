#pragma once
#include <windows.h>

// What the plug-in does when the host calls it, on the process-wide state. The exports forward
// here through the exception boundary.

// Loads the stored destinations, then takes over the host's message list.
void StartUp();
// Adds our item to the host's context menu of the given type.
void PrepareMenu(HMENU menu, int menuType);
// Runs the command bound to a key pressed in the message list.
void PressKey(HWND owner, int keyCode, int keyState);
// The host is done with us and may unload us next. Our procedure stays on the list as it is.
void PrepareForUnload();
