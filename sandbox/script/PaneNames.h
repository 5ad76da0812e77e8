#pragma once
#include <windows.h>

#include <string>

#include "sandbox/script/ScriptLanguage.h"

// The client's panes as scripts and the transcript name them.

// The window with the keyboard focus, named for the transcript.
std::wstring FocusName();

// The client's window as a script names it: "tree", "list", "preview", or "window" for the main
// window itself; null for another name or with no client.
HWND ClientWindowNamed(const std::wstring& name);
// Fails the script before it runs when the first word names none of them (`window` allowed or not).
bool IsPaneName(const ScriptStep& step, std::wstring* problem);
bool IsPaneOrWindowName(const ScriptStep& step, std::wstring* problem);
