/*
 * Adds the plug-in's item to the host's message-list and folder-tree context menus. For either
 * menu it first registers a command with the host, which returns the identifier, then inserts a
 * separator and a labelled item carrying that identifier. In the message-list menu the pair
 * follows the first text item holding kDeleteMailAnchor, found by querying items by position until
 * a query fails. In the folder tree it goes to a fixed far position.
 */
#include "ui/MenuInit.h"

#include <cstring>
#include <string_view>

const char kArchiveItemLabel[] = "メールをアーカイブ(&J)              Alt+Del";
const char kDestinationItemLabel[] = "アーカイブ先に設定する(&J)";

namespace {

constexpr char kArchiveCommandDescription[] = "アーカイブを実行";
constexpr char kDestinationCommandDescription[] = "アーカイブ先フォルダーの設定";
constexpr char kDeleteMailAnchor[] = "メールを削除";

constexpr UINT kSeparatorFlags = MF_SEPARATOR | MF_BYPOSITION;
constexpr UINT kItemFlags = MF_STRING | MF_BYPOSITION;
// The folder tree's item goes last in any menu of ordinary length.
constexpr UINT kFolderTreeSeparatorPosition = 254;

constexpr int kLabelBufferSize = 100;
// Windows stores at most this many label bytes and a NUL; Wine may fill the whole buffer.
constexpr size_t kSearchableLabelBytes = kLabelBufferSize - 1;

struct MenuItemLabel {
  UINT type = 0;
  char text[kLabelBufferSize] = {};
};

// Fails past the last item, which is what ends SeparatorPositionAfterAnchor's scan.
bool QueryItem(HMENU menu, UINT position, MenuItemLabel& item) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof(MENUITEMINFOA);
  info.fMask = MIIM_TYPE | MIIM_SUBMENU;
  info.dwTypeData = item.text;
  info.cch = kLabelBufferSize;
  if (!GetMenuItemInfoA(menu, position, TRUE, &info)) return false;
  item.type = info.fType;
  return true;
}

bool LabelHoldsAnchor(const MenuItemLabel& item) {
  // Bounding the length means a label that fills the buffer without a NUL is never read past its
  // end.
  const size_t length = strnlen(item.text, kSearchableLabelBytes);
  return std::string_view(item.text, length).find(kDeleteMailAnchor) != std::string_view::npos;
}

void InsertSeparatorAndItem(HMENU menu, UINT separatorPosition, int commandId, const char* label) {
  // The separator goes in first, so the item at the next position lands right below it. For
  // example, with the anchor at 3 the separator goes to 4 and the item to 5.
  InsertMenuA(menu, separatorPosition, kSeparatorFlags, 0, "");
  InsertMenuA(menu, separatorPosition + 1, kItemFlags, static_cast<UINT_PTR>(commandId), label);
}

// Right after the first plain-text item that holds the delete-mail text; past the last item when
// there is none, where InsertMenuA appends.
UINT SeparatorPositionAfterAnchor(HMENU menu) {
  for (UINT position = 0;; ++position) {
    MenuItemLabel item;
    if (!QueryItem(menu, position, item)) return position;
    // Separators and other non-text items are skipped, whatever their buffer holds.
    if (item.type == MFT_STRING && LabelHoldsAnchor(item)) return position + 1;
  }
}

}  // namespace

static_assert(sizeof(MENUITEMINFOA) == 48, "the query record is 48 bytes");
static_assert(sizeof(kArchiveItemLabel) == 43 + 1, "label, fourteen spaces, key text");

void InitMenu(const HostApi& host, HMENU menu, int menuType, const MenuCommands& commands) {
  // Any other menu type gets no command registered and no item.
  if (menuType == kMessageListMenu) {
    const int commandId = host.RegisterCommand(kArchiveCommandDescription, kMessageListMenu,
                                               commands.archiveSelectedMessages);
    InsertSeparatorAndItem(menu, SeparatorPositionAfterAnchor(menu), commandId, kArchiveItemLabel);
  } else if (menuType == kFolderTreeMenu) {
    const int commandId = host.RegisterCommand(kDestinationCommandDescription, kFolderTreeMenu,
                                               commands.setArchiveDestination);
    InsertSeparatorAndItem(menu, kFolderTreeSeparatorPosition, commandId, kDestinationItemLabel);
  }
}
