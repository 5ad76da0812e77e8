/*
 * Turns the main window's mouse messages into moves of the shared PaneLayout's splitters. A
 * button-down over a gap captures the mouse and records where in the gap it was grabbed. Later
 * moves place the gap by the pointer less that offset, and losing the capture ends the drag.
 */
#include "sandbox/window/SplitterDrag.h"

#include <windowsx.h>

namespace {

LPCWSTR CursorFor(Splitter splitter) {
  return splitter == Splitter::kTreeList ? IDC_SIZEWE : IDC_SIZENS;
}

int Along(Splitter splitter, POINT point) { return splitter == Splitter::kTreeList ? point.x : point.y; }

}  // namespace

bool SplitterDrag::OnMouse(HWND main, UINT message, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN: {
      const Splitter splitter = layout_.SplitterAt(at.x, at.y);
      if (splitter == Splitter::kNone) return false;
      dragged_ = splitter;
      // A gap starting at 210 grabbed at x 213 gives an offset of 3; the pointer at 300 then puts
      // the gap at 297, so it does not jump under the pointer.
      grabOffset_ = Along(splitter, at) - layout_.SplitterPosition(splitter);
      SetCapture(main);
      SetCursor(LoadCursorW(nullptr, CursorFor(splitter)));
      return false;
    }
    case WM_MOUSEMOVE: {
      if (dragged_ == Splitter::kNone) return false;
      const int before = layout_.SplitterPosition(dragged_);
      layout_.MoveSplitter(dragged_, Along(dragged_, at) - grabOffset_);
      // Compares the clamped positions, so moving past a bound reports no change and causes no new
      // layout.
      return layout_.SplitterPosition(dragged_) != before;
    }
    case WM_LBUTTONUP:
      if (dragged_ != Splitter::kNone) ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
      return false;
    case WM_CAPTURECHANGED:
      dragged_ = Splitter::kNone;
      return false;
    default:
      return false;
  }
}

bool SplitterDrag::OnSetCursor(HWND main) const {
  POINT at = {};
  GetCursorPos(&at);
  ScreenToClient(main, &at);
  // While dragging, the drag's cursor stays even when the pointer has left the gap.
  const Splitter splitter = dragged_ != Splitter::kNone ? dragged_ : layout_.SplitterAt(at.x, at.y);
  if (splitter == Splitter::kNone) return false;
  SetCursor(LoadCursorW(nullptr, CursorFor(splitter)));
  return true;
}
