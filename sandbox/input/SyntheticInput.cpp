#include "sandbox/input/SyntheticInput.h"

#include <cstdlib>
#include <vector>

namespace {

// Set by the first refusal; nothing is sent after it.
const wchar_t* stopReason = nullptr;

bool BelongsToThisProcess(HWND window) { return BelongsToProcess(window, GetCurrentProcessId()); }

// Why a press sent now could reach another program (`at`: where a button goes down), or null.
const wchar_t* PressRefusal(const POINT* at) {
  switch (WindowInFront()) {
    case Foreground::kAnotherProcess:
      return L"another window took the focus; no more input was sent";
    case Foreground::kNoWindow:
      return L"no window is in front; no more input was sent";
    case Foreground::kThisProcess:
      break;
  }
  if (at != nullptr && !BelongsToThisProcess(WindowFromPoint(*at))) {
    return L"another window lies under the pointer; no more input was sent";
  }
  return nullptr;
}

// A drag's moves and its release go to the window that holds the mouse, wherever the pointer is.
const wchar_t* DragRefusal() {
  if (BelongsToThisProcess(GetCapture())) return nullptr;
  return L"the client let go of the mouse during a drag; no more input was sent";
}

// True when the input may go; otherwise it is refused, now and from then on.
bool MaySend(const wchar_t* refusal, const InputRefused& refused) {
  if (stopReason == nullptr && refusal == nullptr) return true;
  if (stopReason == nullptr) stopReason = refusal;
  refused(stopReason);
  return false;
}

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

// `clicks` presses of `button`, with `heldKey` (or none) held around them.
std::vector<INPUT> ClickInputs(MouseButton button, int clicks, WORD heldKey) {
  std::vector<INPUT> inputs;
  if (heldKey != 0) inputs.push_back(KeyInput(heldKey, false));
  for (int i = 0; i < clicks; ++i) {
    inputs.push_back(ButtonInput(button, false));
    inputs.push_back(ButtonInput(button, true));
  }
  if (heldKey != 0) inputs.push_back(KeyInput(heldKey, true));
  return inputs;
}

void SendInputs(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A button sent together with the move can land where the pointer was before under an X server,
// so the button waits until the pointer is seen to rest on its target. During a drag each move
// goes only while the client holds the mouse.
bool MovePointerTo(POINT screen, bool dragging, const InputRefused& refused) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (screen.x * 65536 + width - 1) / width;
  move.mi.dy = (screen.y * 65536 + height - 1) / height;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  auto sendMove = [&] {
    if (!MaySend(dragging ? DragRefusal() : nullptr, refused)) return false;
    SendInput(1, &move, sizeof(INPUT));
    return true;
  };
  if (!sendMove()) return false;
  constexpr int kSightingsNeeded = 5, kMostTries = 100;
  int sightings = 0;
  for (int tries = 0; tries < kMostTries && sightings < kSightingsNeeded; ++tries) {
    POINT now = {};
    GetCursorPos(&now);
    if (std::abs(now.x - screen.x) <= 1 && std::abs(now.y - screen.y) <= 1) {
      ++sightings;
    } else {
      sightings = 0;
      if (!sendMove()) return false;
    }
    if (sightings < kSightingsNeeded) Sleep(10);
  }
  return true;
}

}  // namespace

bool BelongsToProcess(HWND window, DWORD processId) {
  DWORD owner = 0;
  return window != nullptr && GetWindowThreadProcessId(window, &owner) != 0 && owner == processId;
}

Foreground WindowInFront() {
  HWND front = GetForegroundWindow();
  if (front == nullptr) return Foreground::kNoWindow;
  return BelongsToThisProcess(front) ? Foreground::kThisProcess : Foreground::kAnotherProcess;
}

void Keyboard::Press(const KeyCombination& combination) {
  std::vector<INPUT> inputs;
  for (WORD modifier : combination.modifiers) inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(combination.key, false));
  inputs.push_back(KeyInput(combination.key, true));
  for (auto modifier = combination.modifiers.rbegin(); modifier != combination.modifiers.rend(); ++modifier) {
    inputs.push_back(KeyInput(*modifier, true));
  }
  if (MaySend(PressRefusal(nullptr), refused_)) SendInputs(inputs);
}

void Mouse::Click(POINT screen, MouseButton button, int clicks, WORD heldKey) {
  // Two clicks close together in place and time make a double-click; keep separate clicks apart.
  if (std::abs(screen.x - lastClick_.x) <= 4 && std::abs(screen.y - lastClick_.y) <= 4) screen.x += 8;
  lastClick_ = screen;
  if (!MovePointerTo(screen, false, refused_)) return;
  std::vector<INPUT> inputs = ClickInputs(button, clicks, heldKey);
  if (MaySend(PressRefusal(&screen), refused_)) SendInputs(inputs);
}

void Mouse::ClickWhereItRests(WORD heldKey) {
  POINT at = {};
  GetCursorPos(&at);
  std::vector<INPUT> inputs = ClickInputs(MouseButton::kLeft, 1, heldKey);
  if (MaySend(PressRefusal(&at), refused_)) SendInputs(inputs);
}

void Mouse::Press(POINT from) {
  // A press where the last one ended would make a double-click of it: let that time pass.
  if (std::abs(from.x - lastClick_.x) <= 4 && std::abs(from.y - lastClick_.y) <= 4) {
    Sleep(GetDoubleClickTime() + 50);
  }
  if (!MovePointerTo(from, false, refused_)) return;
  std::vector<INPUT> press{ButtonInput(MouseButton::kLeft, false)};
  if (MaySend(PressRefusal(&from), refused_)) SendInputs(press);
  pressedAt_ = from;
}

void Mouse::MoveAndRelease(POINT to) {
  constexpr int kSteps = 4;  // a hand's drag passes through the points between
  const POINT from = pressedAt_;
  for (int step = 1; step <= kSteps; ++step) {
    const POINT on{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps};
    if (!MovePointerTo(on, true, refused_)) return;
  }
  std::vector<INPUT> release{ButtonInput(MouseButton::kLeft, true)};
  if (MaySend(DragRefusal(), refused_)) SendInputs(release);
  lastClick_ = to;
}
