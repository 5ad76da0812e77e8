#pragma once
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

// One item of a popup menu as a test writes it and reads it back.
struct MenuItemRecord {
  UINT type;
  UINT id;
  std::string text;
  bool operator==(const MenuItemRecord& other) const {
    return type == other.type && id == other.id && text == other.text;
  }
};
using MenuItems = std::vector<MenuItemRecord>;

void PrintTo(const MenuItemRecord& item, std::ostream* out);

inline MenuItemRecord Text(const std::string& text, UINT id = 0) {
  return MenuItemRecord{MFT_STRING, id, text};
}
inline MenuItemRecord Separator() { return MenuItemRecord{MFT_SEPARATOR, 0, ""}; }

// Owns a real popup menu built from `items`, as the host would prepare one.
class PopupMenu {
 public:
  explicit PopupMenu(const MenuItems& items);
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  HMENU get() const { return menu_; }
  void Append(const MenuItemRecord& item);
  MenuItems Read() const;

 private:
  HMENU menu_;
};
