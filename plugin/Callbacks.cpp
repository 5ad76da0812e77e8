/*
 * Connects the host's menu callbacks and the hooked list window's procedure to the archive
 * commands. Each fetches the process-wide state, builds a command context from it and runs the
 * work through CallGuarded, so no exception gets back to the caller.
 */
#include "plugin/Callbacks.h"

#include "commands/ArchiveCommands.h"
#include "plugin/ExceptionBoundary.h"
#include "plugin/PluginState.h"
#include "ui/KeyDispatch.h"
#include "ui/ListWindowHook.h"

const MenuCommands kMenuCommands = {ArchiveSelectedMessagesCallback,
                                    SetArchiveDestinationCallback};

void WINAPI ArchiveSelectedMessagesCallback(HWND window, LONG) {
  CallGuarded(ArchiveSelectedMessages, ThePlugin().Commands(), window);
}

void WINAPI SetArchiveDestinationCallback(HWND window, LONG) {
  CallGuarded(SetArchiveDestination, ThePlugin().Commands(), window);
}

// Whatever the gesture's command meets, the host's own procedure still gets every message.
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PluginState& plugin = ThePlugin();
  CallGuarded(ArchiveOnAltDoubleClick, plugin.Commands(), window, message);
  // The answer to Windows comes from the procedure that was on the list before ours, which runs
  // after the Alt+double-click check.
  return CallPreviousListWindowProc(plugin.list, window, message, wParam, lParam);
}
