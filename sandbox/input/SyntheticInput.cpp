#include "sandbox/input/SyntheticInput.h"

#include <cstdlib>
#include <vector>

namespace {

INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

INPUT ButtonInput(MouseButton button, bool up) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  if (button == MouseButton::kRight) input.mi.dwFlags = up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN;
  else input.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
  return input;
}

void SendInputs(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A button sent together with the move can land where the pointer was before under an X server,
// so the button waits until the pointer is seen to rest on its target.
void MovePointerTo(POINT screen) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (screen.x * 65536 + width - 1) / width;
  move.mi.dy = (screen.y * 65536 + height - 1) / height;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof(INPUT));
  constexpr int kSightingsNeeded = 5, kMostTries = 100;
  int sightings = 0;
  for (int tries = 0; tries < kMostTries && sightings < kSightingsNeeded; ++tries) {
    POINT now = {};
    GetCursorPos(&now);
    if (std::abs(now.x - screen.x) <= 1 && std::abs(now.y - screen.y) <= 1) {
      ++sightings;
    } else {
      sightings = 0;
      SendInput(1, &move, sizeof(INPUT));
    }
    if (sightings < kSightingsNeeded) Sleep(10);
  }
}

}  // namespace

void PressKeys(const KeyCombination& combination) {
  std::vector<INPUT> inputs;
  for (WORD modifier : combination.modifiers) inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(combination.key, false));
  inputs.push_back(KeyInput(combination.key, true));
  for (auto modifier = combination.modifiers.rbegin(); modifier != combination.modifiers.rend(); ++modifier) {
    inputs.push_back(KeyInput(*modifier, true));
  }
  SendInputs(inputs);
}

void Mouse::Click(POINT screen, MouseButton button, int clicks, WORD heldKey) {
  // Two clicks close together in place and time make a double-click; keep separate clicks apart.
  if (std::abs(screen.x - lastClick_.x) <= 4 && std::abs(screen.y - lastClick_.y) <= 4) screen.x += 8;
  lastClick_ = screen;
  MovePointerTo(screen);
  std::vector<INPUT> inputs;
  if (heldKey != 0) inputs.push_back(KeyInput(heldKey, false));
  for (int i = 0; i < clicks; ++i) {
    inputs.push_back(ButtonInput(button, false));
    inputs.push_back(ButtonInput(button, true));
  }
  if (heldKey != 0) inputs.push_back(KeyInput(heldKey, true));
  SendInputs(inputs);
}

void Mouse::Press(POINT from) {
  // A press where the last one ended would make a double-click of it: let that time pass.
  if (std::abs(from.x - lastClick_.x) <= 4 && std::abs(from.y - lastClick_.y) <= 4) {
    Sleep(GetDoubleClickTime() + 50);
  }
  MovePointerTo(from);
  std::vector<INPUT> press{ButtonInput(MouseButton::kLeft, false)};
  SendInputs(press);
  pressedAt_ = from;
}

void Mouse::MoveAndRelease(POINT to) {
  constexpr int kSteps = 4;  // a hand's drag passes through the points between
  const POINT from = pressedAt_;
  for (int step = 1; step <= kSteps; ++step) {
    MovePointerTo(POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  std::vector<INPUT> release{ButtonInput(MouseButton::kLeft, true)};
  SendInputs(release);
  lastClick_ = to;
}
