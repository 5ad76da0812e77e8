#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Keys as scripts name them, and the state code the client hands plug-ins with a key. Plain of
// windows: only the virtual-key codes come from Windows.

// A key and the modifiers held down with it, in the order they are pressed.
struct KeyCombination {
  WORD key = 0;
  std::vector<WORD> modifiers;
};

// "Alt+Delete", "1", "Ctrl+Shift+F10", "Numpad1"; false for a name no key has.
bool ParseKeyCombination(const std::wstring& text, KeyCombination* combination);

// Keys whose scan code comes with the extended flag (the arrows and the block above them).
bool IsExtendedKey(WORD key);

// Key state codes handed to ZVC_OnKeyDispatch: 0x20 for a key alone, 0xFE with Alt. With Ctrl
// or Shift the client clears one bit each from 0xFF, as Alt clears bit 0: Ctrl bit 1 (0xFD),
// Shift bit 2 (0xFB); so Ctrl+Alt is 0xFC and Ctrl+Shift 0xF9.
constexpr int kKeyStateAlone = 0x20;
int KeyStateFor(bool alt, bool ctrl, bool shift);
