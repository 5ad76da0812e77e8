/*
 * Builds a real Win32 popup menu from item records a test writes and reads its items back as
 * records, so a test can compare what the plug-in inserted with an expected list. PrintTo gives
 * gtest a readable form of each record when a comparison fails.
 */
#include "tests/testhost/TestMenus.h"

void PrintTo(const MenuItemRecord& item, std::ostream* out) {
  *out << "{type " << item.type << ", id " << item.id << ", \"" << item.text << "\"}";
}

PopupMenu::PopupMenu(const MenuItems& items) : menu_(CreatePopupMenu()) {
  for (const MenuItemRecord& item : items) Append(item);
}

PopupMenu::~PopupMenu() { DestroyMenu(menu_); }

void PopupMenu::Append(const MenuItemRecord& item) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
  info.fType = item.type;
  info.wID = item.id;
  info.dwTypeData = const_cast<char*>(item.text.c_str());
  // Inserting by position at the current item count appends, so the menu keeps the order of
  // `items`.
  InsertMenuItemA(menu_, GetMenuItemCount(menu_), TRUE, &info);
}

MenuItems PopupMenu::Read() const {
  MenuItems items;
  for (int position = 0; position < GetMenuItemCount(menu_); ++position) {
    char text[512] = {};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    // `cch` is the buffer size, so a label of 512 bytes or more comes back cut short.
    info.cch = sizeof text;
    GetMenuItemInfoA(menu_, position, TRUE, &info);
    items.push_back(MenuItemRecord{info.fType, info.wID, text});
  }
  return items;
}
