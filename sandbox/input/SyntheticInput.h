#pragma once
#include <windows.h>

#include "sandbox/input/KeyCombination.h"

// Input as the hardware would give it: keys and mouse buttons through SendInput, into whichever
// window is in front, so that the client and its plug-ins meet them as they meet a user's.

// Presses the modifiers, the key, then lets go in the reverse order.
void PressKeys(const KeyCombination& combination);

enum class MouseButton { kLeft, kRight };

class Mouse {
 public:
  // `clicks` presses of `button` at a screen point, with `heldKey` (a modifier, or 0) held down.
  void Click(POINT screen, MouseButton button, int clicks, WORD heldKey);
  // A drag in two halves: the left button pressed at `from`; then, once the window has taken
  // the press (and the mouse with it), moved to `to` in a few steps and let go there.
  void Press(POINT from);
  void MoveAndRelease(POINT to);

 private:
  POINT lastClick_ = {-100, -100};
  POINT pressedAt_ = {0, 0};
};
