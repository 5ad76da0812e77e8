#include "plugin/PluginState.h"

#include "plugin/ExceptionBoundary.h"
#include "ui/KeyDispatch.h"

namespace {
// Constructed before the library entry first runs, destroyed after its last run.
PluginState thePlugin;
}  // namespace

PluginState& ThePlugin() { return thePlugin; }

const MenuCommands kMenuCommands = {ArchiveSelectedMessagesCallback,
                                    SetArchiveDestinationCallback};

void WINAPI ArchiveSelectedMessagesCallback(HWND window, LONG) {
  CallGuarded(ArchiveSelectedMessages, thePlugin.Commands(), window);
}

void WINAPI SetArchiveDestinationCallback(HWND window, LONG) {
  CallGuarded(SetArchiveDestination, thePlugin.Commands(), window);
}

// Whatever the gesture's command meets, the host's own procedure still gets every message.
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CallGuarded(ArchiveOnAltDoubleClick, thePlugin.Commands(), window, message);
  return CallPreviousListWindowProc(thePlugin.list, window, message, wParam, lParam);
}
