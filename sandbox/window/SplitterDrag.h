#pragma once
#include <windows.h>

#include "sandbox/window/PaneLayout.h"

// The user's drag of a gap between the panes. The gaps are the main window's own client area,
// so their mouse messages and their cursor come to it; this turns them into splitter moves.
class SplitterDrag {
 public:
  explicit SplitterDrag(PaneLayout& layout) : layout_(layout) {}
  SplitterDrag(const SplitterDrag&) = delete;
  SplitterDrag& operator=(const SplitterDrag&) = delete;

  // WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED of the main window; true when
  // a splitter moved, so that the panes must be laid out again.
  bool OnMouse(HWND main, UINT message, LPARAM lParam);
  // WM_SETCURSOR over the main window's own client area: true when it showed a size cursor.
  bool OnSetCursor(HWND main) const;

 private:
  PaneLayout& layout_;
  Splitter dragged_ = Splitter::kNone;
  int grabOffset_ = 0;  // from the gap's start to the point that was grabbed
};
