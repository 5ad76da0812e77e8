#pragma once
#include <windows.h>

#include <string>

#include "sandbox/input/KeyCombination.h"

// Keys as scripts name them: "Alt+Delete", "1", "Ctrl+Shift+F10", "Numpad1"; false for a name no
// key has.
bool ParseKeyCombination(const std::wstring& text, KeyCombination* combination);
