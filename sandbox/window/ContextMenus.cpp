/*
 * Builds the client's two context menus from fixed tables of entries, each table paired with the
 * init type plug-ins receive and a transcript line. TrackContextMenu fills a fresh popup, brackets
 * it with the host's BeginMenu and EndMenu so that plug-ins can add their items, logs every item
 * it then holds, and routes the pick: a command the host knows goes to the plug-in, anything else
 * to the caller. OwnMenuItemName searches the same tables to name an id.
 */
#include "sandbox/window/ContextMenus.h"

#include <algorithm>
#include <iterator>

#include "sandbox/base/Handles.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/window/resource.h"

namespace {

struct MenuEntry {
  int id;  // 0 for a separator
  const wchar_t* label;
};

// The client's own context menus. The delete item names its key after a tab.
constexpr MenuEntry kListMenu[] = {
    {IDM_OPEN, L"開く(&O)"},
    {IDM_REPLY, L"返信(&R)"},
    {IDM_REPLY_ALL, L"全員に返信(&A)"},
    {IDM_FORWARD, L"転送(&F)"},
    {0, nullptr},
    {IDM_DELETE_MAIL, L"メールを削除(&D)\tDel"},
    {IDM_FLAG, L"フラグ(&G)"},
};
constexpr MenuEntry kTreeMenu[] = {
    {IDM_NEW_FOLDER, L"新しいフォルダー(&N)"},
    {IDM_RENAME_FOLDER, L"名前の変更(&M)"},
    {IDM_DELETE_FOLDER, L"フォルダーを削除(&D)"},
    {IDM_FOLDER_PROPERTIES, L"プロパティ(&R)"},
};

struct MenuShape {
  const MenuEntry* begin;
  const MenuEntry* end;
  int initType;  // as ZVC_OnMenuInit receives it
  const wchar_t* prepared;
};

// Any value other than the message list gets the tree's shape.
const MenuShape& ShapeOf(ContextMenu menu) {
  static const MenuShape list{std::begin(kListMenu), std::end(kListMenu), 1, L"  the message list's menu is prepared"};
  static const MenuShape tree{std::begin(kTreeMenu), std::end(kTreeMenu), 2, L"  the folder tree's menu is prepared"};
  return menu == ContextMenu::kMessageList ? list : tree;
}

void AppendEntries(HMENU menu, const MenuShape& shape) {
  for (const MenuEntry* entry = shape.begin; entry != shape.end; ++entry) {
    if (entry->id == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry->id), entry->label);
  }
}

// Reads each item back from the finished menu, so the transcript shows plug-in items too; a tab
// becomes a space and the text is quoted, e.g. "メールを削除(&D) Del", while a failed read gives "?".
std::wstring MenuItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
  info.dwTypeData = text;
  info.cch = 255;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return L"?";
  if (info.fType & MFT_SEPARATOR) return L"----";
  std::wstring shown = text;
  std::replace(shown.begin(), shown.end(), L'\t', L' ');
  return L"\"" + shown + L"\"";
}

void LogMenu(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    Log().Line(L"    " + std::to_wstring(position) + L": " + MenuItemText(menu, position));
  }
}

}  // namespace

void TrackContextMenu(ContextMenu menu, POINT at, HWND owner, PluginHost& plugins,
                      const std::function<void(int id)>& ownCommand) {
  const MenuShape& shape = ShapeOf(menu);
  const UniqueMenu popup(CreatePopupMenu());
  AppendEntries(popup.get(), shape);
  Log().Line(shape.prepared);
  plugins.BeginMenu();
  plugins.MenuInit(owner, popup.get(), shape.initType);
  Log().Line(L"  the menu opens:");
  LogMenu(popup.get());
  // With TPM_RETURNCMD the pick comes back as the return value instead of a WM_COMMAND, so it is
  // routed here; 0 means the menu closed with nothing picked.
  const int picked = static_cast<int>(
      TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  if (picked == 0) {
    Log().Line(L"  the menu closed without a pick");
  } else if (plugins.FindCommand(picked) != nullptr) {
    plugins.RunCommand(picked, owner);
  } else {
    ownCommand(picked);
  }
  // EndMenu comes only after the pick has been routed and run, so the command is handled before
  // the menu's session ends.
  plugins.EndMenu();
}

std::wstring OwnMenuItemName(int id) {
  if (id == 0) return std::wstring();  // a separator's id is no item's
  for (ContextMenu menu : {ContextMenu::kMessageList, ContextMenu::kFolderTree}) {
    const MenuShape& shape = ShapeOf(menu);
    for (const MenuEntry* entry = shape.begin; entry != shape.end; ++entry) {
      if (entry->id == id) {
        const std::wstring label = entry->label;
        // The name is the label up to the access key's parenthesis: "返信(&R)" gives "返信"; a label
        // without one comes back whole.
        return label.substr(0, label.find(L'('));
      }
    }
  }
  return std::wstring();
}
