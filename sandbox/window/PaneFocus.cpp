#include "sandbox/window/PaneFocus.h"

namespace {

// How much of the selection colour an unfocused selection keeps, out of 100: enough to be seen at
// a glance, little enough to tell it from the focused pane's.
constexpr int kUnfocusedSelectionShare = 35;

COLORREF Blend(COLORREF top, COLORREF bottom, int topShare) {
  const auto mix = [topShare](int a, int b) { return (a * topShare + b * (100 - topShare)) / 100; };
  return RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
             mix(GetBValue(top), GetBValue(bottom)));
}

}  // namespace

bool IsPane(const Panes& panes, HWND window) {
  return window != nullptr && (window == panes.tree || window == panes.list || window == panes.preview);
}

bool IsPaneFocusKey(int key, bool alt, bool ctrl) {
  return (key == VK_TAB || key == VK_F6) && !alt && !ctrl;
}

HWND NextPane(const Panes& panes, HWND from, bool backward) {
  const HWND order[] = {panes.tree, panes.list, panes.preview};
  constexpr int kCount = 3;
  int index = -1;
  for (int i = 0; i < kCount; ++i) {
    if (order[i] == from) index = i;
  }
  if (index < 0) return backward ? order[kCount - 1] : order[0];
  return order[(index + (backward ? kCount - 1 : 1)) % kCount];
}

LRESULT DrawTreeSelection(NMTVCUSTOMDRAW& draw, bool treeFocused) {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
  if (treeFocused || item != TreeView_GetSelection(draw.nmcd.hdr.hwndFrom)) return CDRF_DODEFAULT;
  draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
  draw.clrTextBk = Blend(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), kUnfocusedSelectionShare);
  return CDRF_NEWFONT;
}

LRESULT DrawListSelection(NMLVCUSTOMDRAW& draw, bool listFocused, bool rowSelected) {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  if (rowSelected && listFocused) {
    draw.nmcd.uItemState |= CDIS_SELECTED;
    return CDRF_DODEFAULT;
  }
  // The list's own state is not the selection (a right-click sets it on one row for a moment),
  // and unfocused the list would paint its own pale selection over these colours.
  draw.nmcd.uItemState &= ~CDIS_SELECTED;
  if (!rowSelected) return CDRF_DODEFAULT;
  draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
  draw.clrTextBk = Blend(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), kUnfocusedSelectionShare);
  return CDRF_NEWFONT;
}
