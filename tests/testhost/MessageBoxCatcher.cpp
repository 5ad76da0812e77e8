/*
 * Records and dismisses the message boxes shown on the constructing thread through a CBT hook. The
 * hook reaches the catcher through one file-level pointer that the constructor sets and the
 * destructor clears, so one catcher works at a time. When a dialog holding the text control
 * activates, Catch records it, runs whileShown and posts OK. Destroying that box clears shownBox_,
 * so a later box is caught anew.
 */
#include "tests/testhost/MessageBoxCatcher.h"

namespace {

MessageBoxCatcher* activeCatcher = nullptr;

// Control id the box's text is read from, and the control a dialog must have to count as a message
// box.
constexpr int kMessageBoxTextId = 0xFFFF;

std::string WindowText(HWND window) {
  if (window == nullptr) return std::string();
  const int length = GetWindowTextLengthA(window);
  // One extra char for the terminator; the result is trimmed to what was copied, or to empty on
  // failure.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

bool IsDialog(HWND window) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // "#32770" is the system dialog class, which message boxes use.
  return lstrcmpA(className, "#32770") == 0;
}

BOOL CALLBACK FindShownIcon(HWND child, LPARAM found) {
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  // The box is not visible yet when it activates, so judge the control by its own style and icon.
  const bool shown = (style & WS_VISIBLE) != 0;
  // Only a visible SS_ICON static that holds an icon handle counts.
  if ((style & SS_TYPEMASK) == SS_ICON && shown && SendMessageA(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(found) = true;
    // FALSE stops the enumeration at the first icon found.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher() {
  activeCatcher = this;
  hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

MessageBoxCatcher::~MessageBoxCatcher() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  activeCatcher = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (activeCatcher != nullptr) {
    HWND window = reinterpret_cast<HWND>(wParam);
    // A box loses and regains activation when another test process's window comes and goes;
    // it is still one box.
    if (code == HCBT_ACTIVATE && window != activeCatcher->shownBox_ && IsDialog(window) &&
        GetDlgItem(window, kMessageBoxTextId) != nullptr) {
      activeCatcher->Catch(window);
    }
    if (code == HCBT_DESTROYWND && window == activeCatcher->shownBox_) {
      activeCatcher->shownBox_ = nullptr;
    }
  }
  // Every code is passed on, so the hook never blocks creation or activation.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxCatcher::Catch(HWND box) {
  shownBox_ = box;
  CaughtMessageBox caught;
  caught.owner = GetWindow(box, GW_OWNER);
  caught.caption = WindowText(box);
  caught.text = WindowText(GetDlgItem(box, kMessageBoxTextId));
  caught.hasIcon = false;
  EnumChildWindows(box, FindShownIcon, reinterpret_cast<LPARAM>(&caught.hasIcon));
  caught.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
  boxes_.push_back(caught);
  // Runs while the box still exists, before it is closed.
  if (whileShown) whileShown();
  // Posted, not sent, so the box's own modal loop takes the OK click after the hook returns.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
