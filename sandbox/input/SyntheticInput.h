#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "sandbox/input/KeyCombination.h"

// Input as the hardware would give it: keys and mouse buttons through SendInput, so that the
// client and its plug-ins meet them as they meet a user's. SendInput delivers to whichever window
// is in front, so nothing is sent unless it can only reach this process: before each key or
// button press one of its windows must be in front (its menus, message boxes and dialogs count)
// and, for a button, under the pointer; during a drag one of them must still hold the mouse.
// Otherwise the input is refused, and so is every later input of the process: a person who
// brought another window to the front has said "stop", and a Delete meant for the client would
// delete files in whatever took its place.

// Who owns the window in front.
enum class Foreground { kThisProcess, kNoWindow, kAnotherProcess };
Foreground WindowInFront();

// False for no window.
bool BelongsToProcess(HWND window, DWORD processId);

// Hears why input was refused; the script runner ends the run there.
using InputRefused = std::function<void(const std::wstring& why)>;

class Keyboard {
 public:
  explicit Keyboard(InputRefused refused) : refused_(std::move(refused)) {}
  // Presses the modifiers, the key, then lets go in the reverse order.
  void Press(const KeyCombination& combination);

 private:
  InputRefused refused_;
};

enum class MouseButton { kLeft, kRight };

class Mouse {
 public:
  explicit Mouse(InputRefused refused) : refused_(std::move(refused)) {}
  // `clicks` presses of `button` at a screen point, with `heldKey` (a modifier, or 0) held down.
  void Click(POINT screen, MouseButton button, int clicks, WORD heldKey);
  // One left click where the pointer rests, with `heldKey` held: sent in one go, checked as
  // every click is, so that a benchmark can time the click alone.
  void ClickWhereItRests(WORD heldKey);
  // A drag in two halves: the left button pressed at `from`; then, once the window has taken
  // the press (and the mouse with it), moved to `to` in a few steps and let go there.
  void Press(POINT from);
  void MoveAndRelease(POINT to);

 private:
  InputRefused refused_;
  POINT lastClick_ = {-100, -100};
  POINT pressedAt_ = {0, 0};
};
