/*
 * Wraps a read-only multiline edit that shows one message's text. It remembers the file name
 * shown, so ShowMessage reads from the store only when the name changes. Clear forgets that name,
 * so the next message shown is read again.
 */
#include "sandbox/window/PreviewPane.h"

#include "sandbox/window/ChildWindow.h"
#include "sandbox/window/resource.h"

void PreviewPane::Create(HWND parent, HFONT font) {
  edit_ = CreateChildWindow(parent, IDC_PREVIEW, L"EDIT", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                            WS_EX_CLIENTEDGE, font);
}

void PreviewPane::ShowMessage(const MailStore& store, const MailFolder* folder, const std::wstring& fileName) {
  // A null folder counts as no message, like an empty name.
  const std::wstring shown = folder != nullptr ? fileName : std::wstring();
  if (shown == fileName_) return;
  fileName_ = shown;
  SetWindowTextW(edit_, shown.empty() ? L"" : store.ReadMessageText(*folder, shown).c_str());
}

void PreviewPane::Clear() {
  fileName_.clear();
  SetWindowTextW(edit_, L"");
}

std::wstring PreviewPane::Text() const {
  const int length = GetWindowTextLengthW(edit_);
  // One more character for the terminator GetWindowTextW writes; the string is then cut to the
  // count it copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit_, &text[0], length + 1)));
  return text;
}
