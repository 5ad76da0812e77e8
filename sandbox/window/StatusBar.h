#pragma once
#include <windows.h>

#include <string>

// The strip below the panes. What the client says there goes into the transcript too; progress
// does not, being no news.
class StatusBar {
 public:
  void Create(HWND parent, HFONT font);
  HWND window() const { return bar_; }
  int Height() const;
  // Puts the bar along the parent's bottom edge, after the parent changed size.
  void FitParent();

  void Say(const std::wstring& text);
  void ShowProgress(const std::wstring& text);
  // Progress shows, and nothing was said since.
  bool ShowsProgress() const { return progressShown_; }
  std::wstring Text() const;

 private:
  void Show(const std::wstring& text);

  HWND bar_ = nullptr;
  bool progressShown_ = false;
};

// Numbers as the status bar shows them: 12345 -> "12,345".
std::wstring Grouped(size_t number);
