#pragma once
#include <windows.h>

#include <string>

#include "sandbox/store/MailStore.h"

// The read-only text of one message, below the list.
class PreviewPane {
 public:
  void Create(HWND parent, HFONT font);
  HWND window() const { return edit_; }

  // Shows the message `fileName` of `folder`, read from the store only when it is not the one
  // shown already; no message for an empty name or a null folder.
  void ShowMessage(const MailStore& store, const MailFolder* folder, const std::wstring& fileName);
  void Clear();
  std::wstring Text() const;

 private:
  HWND edit_ = nullptr;
  std::wstring fileName_;  // of the message shown
};
