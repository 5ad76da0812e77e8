#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// What is on the screen, as the user sees it: the popup menu, message box or dialog open on the
// client's thread, their texts, icons and buttons, and where in the client's panes a folder or
// a message is to be clicked.

// The open popup menu's window, or null.
HWND OpenMenuWindow();
// The menu that popup window shows.
HMENU MenuShownBy(HWND menuWindow);
// The open dialog or message box, or null.
HWND OpenDialog();
// A dialog box is shown only once its modal loop first finds the queue empty, and a timer can
// come before that; true while a dialog of this thread exists but is hidden.
bool DialogAboutToShowOrGo();

bool IsMessageBox(HWND dialog);
std::wstring MessageBoxText(HWND box);
// "none", "warning", "information", "error", "question", or "other".
std::wstring MessageBoxIcon(HWND box);

std::wstring TextOf(HWND window);
// The window class's name: "SysListView32", "#32770", ...
std::wstring ClassOf(HWND window);
// Every text a dialog shows: its controls' texts and the cells of its list views.
std::vector<std::wstring> DialogTexts(HWND dialog);
// A column of the first list view in a dialog: its heading, its width, and the width its widest
// text (heading or cell) needs to be read whole, measured in the font each is drawn in.
struct ListColumn {
  std::wstring heading;
  int width;
  int widestText;
};
std::vector<ListColumn> ListColumnsOf(HWND dialog);
// The visible button whose readable label is `label`, or null.
HWND FindButton(HWND dialog, const std::wstring& label);

// A label as the user reads it and a script names it: access-key ampersands gone, a tab shown as
// a space.
std::wstring ReadableLabel(const std::wstring& label);

// A menu item's readable label; `separator` says whether it is one.
std::wstring MenuLabel(HMENU menu, int position, bool* separator);
// The first item whose label contains `label`, or -1.
int FindMenuItem(HMENU menu, const std::wstring& label);

POINT CenterOf(const RECT& rect);
// Where a user would click a folder of the tree or a row of the list: the middle of its label,
// scrolled into view first.
POINT FolderOnScreen(HWND tree, HTREEITEM item);
POINT RowOnScreen(HWND list, int row);

// The selected rows of a list as the list window answers whoever asks it (a plug-in may): the
// rows its next-selected walk finds, and what is wrong when its count or a row's state disagrees.
struct ListWindowSelection {
  std::vector<int> rows;
  std::wstring disagreement;
};
ListWindowSelection SelectionAsTheListWindowTells(HWND list);
