#pragma once
#include <windows.h>

#include "host/HostApi.h"

// The host's context menus the plug-in adds an item to.
constexpr int kMessageListMenu = 1;
constexpr int kFolderTreeMenu = 2;

extern const char kArchiveItemLabel[];
extern const char kDestinationItemLabel[];

// The callbacks the host calls when the inserted items are picked.
struct MenuCommands {
  HostCommandCallback archiveSelectedMessages;
  HostCommandCallback setArchiveDestination;
};

// Registers the menu's command with the host and inserts a separator and its item.
void InitMenu(const HostApi& host, HMENU menu, int menuType, const MenuCommands& commands);
