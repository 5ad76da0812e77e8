#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct CaughtMessageBox {
  HWND owner;
  std::string caption;
  std::string text;  // the box's text bytes, in the ANSI code page
  bool hasIcon;
  bool hasCancel;
};

// While alive, every message box this thread shows is recorded and closed with OK as soon as it
// is active, so that commands showing modal boxes run without a person. One at a time.
class MessageBoxCatcher {
 public:
  MessageBoxCatcher();
  ~MessageBoxCatcher();
  MessageBoxCatcher(const MessageBoxCatcher&) = delete;
  MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

  const std::vector<CaughtMessageBox>& Boxes() const { return boxes_; }

  // Runs while each box is up, before it is closed (for looking at focus or windows then).
  std::function<void()> whileShown;

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  void Catch(HWND box);

  HHOOK hook_;
  HWND shownBox_ = nullptr;  // caught and not yet destroyed
  std::vector<CaughtMessageBox> boxes_;
};
