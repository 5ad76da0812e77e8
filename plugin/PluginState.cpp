#include "plugin/PluginState.h"

namespace {
// Constructed before the library entry first runs, destroyed after its last run.
PluginState thePlugin;
}  // namespace

PluginState& ThePlugin() { return thePlugin; }

const MenuCommands kMenuCommands = {ArchiveSelectedMessagesCallback,
                                    SetArchiveDestinationCallback};

void WINAPI ArchiveSelectedMessagesCallback(HWND window, LONG) {
  CallGuarded([&] { ArchiveSelectedMessages(thePlugin.Commands(), window); });
}

void WINAPI SetArchiveDestinationCallback(HWND window, LONG) {
  CallGuarded([&] { SetArchiveDestination(thePlugin.Commands(), window); });
}

LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleListWindowMessage(thePlugin.Commands(), thePlugin.list, window, message, wParam,
                                 lParam);
}
