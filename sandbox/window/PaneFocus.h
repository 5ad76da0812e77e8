#pragma once
#include <windows.h>
#include <commctrl.h>

// The three panes of the main window, in the order Tab and F6 visit them.
struct Panes {
  HWND tree;
  HWND list;
  HWND preview;
};

bool IsPane(const Panes& panes, HWND window);

// Tab and F6 move the focus to the next pane, with Shift to the one before; with Ctrl or Alt
// they are other keys.
bool IsPaneFocusKey(int key, bool alt, bool ctrl);

// The pane after `from`, or before it going backward; from no pane, the first or the last.
HWND NextPane(const Panes& panes, HWND from, bool backward);

// The folder tree's custom draw: the current folder stays plainly marked while another pane has
// the focus, where the tree's own unfocused selection is hardly visible.
LRESULT DrawTreeSelection(NMTVCUSTOMDRAW& draw, bool treeFocused);

// The message list's custom draw, likewise: its selected rows stay marked while it lacks the focus.
// `rowSelected` tells of the row drawn: the selection is not the list's own (ListSelection).
LRESULT DrawListSelection(NMLVCUSTOMDRAW& draw, bool listFocused, bool rowSelected);
