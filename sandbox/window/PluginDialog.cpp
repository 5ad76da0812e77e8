/*
 * Shows a modal dialog with one row for each loaded plug-in. ShowPluginDialog hands the owner and
 * the host through DialogBoxParamW's lParam. WM_INITDIALOG reads them back, adds the columns,
 * fills the rows, fits the column widths to the texts and then places the dialog over its owner.
 * Every message passes through Guarded with FALSE as its fallback result. Each row's texts also go
 * into the transcript.
 */
#include "sandbox/window/PluginDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/window/resource.h"

namespace {

constexpr int kColumnCount = 5;
// The order matches the texts array in FillList: the file name first, then the four texts the
// plug-in gives.
constexpr const wchar_t* kColumnTitles[kColumnCount] = {L"ファイル", L"名前", L"作者", L"バージョン", L"説明"};
// Room beside a column's text: the header's edges and a cell's margins.
constexpr int kColumnPadding = 24;
// What the dialog leaves free of the owner's window on each side.
constexpr int kOwnerMargin = 16;

struct DialogStart {
  HWND owner;
  PluginHost* plugins;
};

void AddColumn(HWND list, int index, const wchar_t* title) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // A placeholder only: FitColumns sets the real width once the rows are in.
  column.cx = 60;
  column.pszText = const_cast<wchar_t*>(title);
  ListView_InsertColumn(list, index, &column);
}

void AddRow(HWND list, int row, const std::wstring (&texts)[kColumnCount]) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  // The first column's text is given with the new item; the other columns are set on the same row
  // after it.
  item.pszText = const_cast<wchar_t*>(texts[0].c_str());
  ListView_InsertItem(list, &item);
  for (int column = 1; column < kColumnCount; ++column) {
    ListView_SetItemText(list, row, column, const_cast<wchar_t*>(texts[column].c_str()));
  }
}

void FillList(HWND list, PluginHost& plugins) {
  int row = 0;
  for (const LoadedPlugin& plugin : plugins.plugins()) {
    const PluginInfo info = plugins.InfoOf(plugin);
    const std::wstring texts[kColumnCount] = {plugin.fileName, FromAnsi(info.name), FromAnsi(info.vendor),
                                              FromAnsi(info.version), FromAnsi(info.description)};
    AddRow(list, row++, texts);
    Log().Line(L"    " + texts[0] + L": \"" + texts[1] + L"\", \"" + texts[2] + L"\", \"" + texts[3] +
               L"\", \"" + texts[4] + L"\"");
  }
}

// Each column as wide as its heading and its longest cell, measured in the list's own font: the
// control's own automatic width cut the heading "バージョン" short.
void FitColumns(HWND list) {
  const int rows = ListView_GetItemCount(list);
  for (int column = 0; column < kColumnCount; ++column) {
    int width = ListView_GetStringWidth(list, kColumnTitles[column]);
    for (int row = 0; row < rows; ++row) {
      // Room for a plug-in text field or a file name, zero-filled so an empty cell measures as
      // empty.
      wchar_t cell[kPluginInfoFieldSize + MAX_PATH] = {};
      ListView_GetItemText(list, row, column, cell, static_cast<int>(std::size(cell)));
      width = std::max(width, ListView_GetStringWidth(list, cell));
    }
    ListView_SetColumnWidth(list, column, width + kColumnPadding);
  }
}

// No wider than the owner's window, centred over it; the list and the button follow the width.
void FitInsideOwner(HWND dialog, HWND owner) {
  RECT ownerRect = {}, dialogRect = {};
  GetWindowRect(owner, &ownerRect);
  GetWindowRect(dialog, &dialogRect);
  // No wider than the owner less a margin each side: with an owner 600 wide and a dialog 700 wide
  // the dialog becomes 568. The height stays as the template gave it.
  const int width = std::min<int>(dialogRect.right - dialogRect.left,
                                  ownerRect.right - ownerRect.left - 2 * kOwnerMargin);
  const int height = dialogRect.bottom - dialogRect.top;
  // Centred: an owner at left 100 and 600 wide, with a dialog 568 wide, gives 100 + 16 = 116.
  const int left = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
  const int top = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
  // No repaint: this runs in WM_INITDIALOG, and the controls are moved next.
  MoveWindow(dialog, left, top, width, height, FALSE);

  RECT client = {};
  GetClientRect(dialog, &client);
  HWND list = GetDlgItem(dialog, IDC_PLUGIN_LIST);
  HWND button = GetDlgItem(dialog, IDOK);
  RECT listRect = {}, buttonRect = {};
  GetWindowRect(list, &listRect);
  GetWindowRect(button, &buttonRect);
  // Turns the screen rectangles into the dialog's client coordinates, each RECT treated as two
  // POINTs.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&listRect), 2);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&buttonRect), 2);
  const int margin = listRect.left;  // the template's margin, kept on the right as well
  MoveWindow(list, margin, listRect.top, client.right - 2 * margin, listRect.bottom - listRect.top, FALSE);
  const int buttonWidth = buttonRect.right - buttonRect.left;
  // The button keeps its size and is right-aligned at the same margin as the list.
  MoveWindow(button, client.right - margin - buttonWidth, buttonRect.top, buttonWidth,
             buttonRect.bottom - buttonRect.top, FALSE);
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The DialogStart from ShowPluginDialog, alive on its stack because DialogBoxParamW returns
      // only after the dialog ends.
      const DialogStart& start = *reinterpret_cast<const DialogStart*>(lParam);
      HWND list = GetDlgItem(dialog, IDC_PLUGIN_LIST);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      for (int column = 0; column < kColumnCount; ++column) AddColumn(list, column, kColumnTitles[column]);
      FillList(list, *start.plugins);
      // After FillList, since the widths are measured from the cells.
      FitColumns(list);
      FitInsideOwner(dialog, start.owner);
      // TRUE lets the system give the focus to the first control.
      return TRUE;
    }
    case WM_COMMAND:
      // IDCANCEL comes with Esc and the close box; either id ends the dialog and is its result.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded(L"the plug-in dialog", INT_PTR{FALSE}, [&] { return HandleMessage(dialog, message, wParam, lParam); });
}

}  // namespace

void ShowPluginDialog(HWND owner, PluginHost& plugins) {
  Log().Line(L"  the plug-in dialog opens:");
  DialogStart start{owner, &plugins};
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLUGINS), owner, DialogProc,
                  reinterpret_cast<LPARAM>(&start));
}
