/*
 * Drives a single-part status bar control. Say clears the progress flag, shows the text and writes
 * it to the transcript. ShowProgress shows the text and then sets the flag, so ShowsProgress tells
 * whether progress is what shows now.
 */
#include "sandbox/window/StatusBar.h"

#include <commctrl.h>

#include "sandbox/base/Transcript.h"
#include "sandbox/window/ChildWindow.h"
#include "sandbox/window/resource.h"

void StatusBar::Create(HWND parent, HFONT font) {
  bar_ = CreateChildWindow(parent, IDC_STATUS_BAR, STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, font);
}

int StatusBar::Height() const {
  RECT bounds = {};
  GetWindowRect(bar_, &bounds);
  return bounds.bottom - bounds.top;
}

// A status bar given WM_SIZE places itself along its parent's bottom edge; the parameters are not
// needed.
void StatusBar::FitParent() { SendMessageW(bar_, WM_SIZE, 0, 0); }

void StatusBar::Say(const std::wstring& text) {
  progressShown_ = false;
  Show(text);
  Log().Line(L"  status bar: " + text);
}

void StatusBar::ShowProgress(const std::wstring& text) {
  Show(text);
  progressShown_ = true;
}

std::wstring StatusBar::Text() const {
  const LRESULT length = SendMessageW(bar_, SB_GETTEXTLENGTHW, 0, 0);
  // The low word is the length; the high word holds the drawing type.
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(bar_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(length));
  return text;
}

void StatusBar::Show(const std::wstring& text) {
  SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring Grouped(size_t number) {
  std::wstring digits = std::to_wstring(number);
  // For "1234567" a comma goes in at 4 and then at 1, giving "1,234,567"; three digits or fewer
  // give no comma, since the loop starts at 0 or below.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), L",");
  return digits;
}
