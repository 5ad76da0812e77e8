#pragma once
#include <windows.h>

#include <vector>

// A key and the modifiers held down with it, in the order they are pressed.
struct KeyCombination {
  WORD key = 0;
  std::vector<WORD> modifiers;
};

// Keys whose scan code comes with the extended flag (the arrows and the block above them).
bool IsExtendedKey(WORD key);
