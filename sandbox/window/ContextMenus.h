#pragma once
#include <windows.h>

#include <functional>
#include <string>

class PluginHost;

enum class ContextMenu { kMessageList, kFolderTree };

// Builds the client's own items of the menu afresh, lets every plug-in's ZVC_OnMenuInit add to
// it, tells the transcript what it holds and opens it at `at` (on the screen). A plug-in's
// command picked there runs with `owner`; an item of the client's own goes to `ownCommand`.
// Commands registered while the menu was prepared are dropped once it has closed.
void TrackContextMenu(ContextMenu menu, POINT at, HWND owner, PluginHost& plugins,
                      const std::function<void(int id)>& ownCommand);

// What one of the client's own context menu items is called, as its label says before the
// access key ("返信" for IDM_REPLY); empty for any other id.
std::wstring OwnMenuItemName(int id);
