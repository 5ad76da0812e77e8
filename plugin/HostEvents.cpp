#include "plugin/HostEvents.h"

#include "destinations/DestinationStore.h"
#include "plugin/Callbacks.h"
#include "plugin/ModulePin.h"
#include "plugin/PluginState.h"
#include "ui/KeyDispatch.h"
#include "ui/ListWindowHook.h"
#include "ui/MenuInit.h"

void StartUp() {
  PluginState& plugin = ThePlugin();
  LoadDestinations(plugin.settings.get(), plugin.destinations);
  HWND mainWindow = nullptr, folderTree = nullptr, listWindow = nullptr, preview = nullptr;
  plugin.host.GetWindowHandles(&mainWindow, &folderTree, &listWindow, &preview);
  InstallListWindowProc(plugin.list, listWindow, ListWindowProc);
}

void PrepareMenu(HMENU menu, int menuType) {
  InitMenu(ThePlugin().host, menu, menuType, kMenuCommands);
}

void PressKey(HWND owner, int keyCode, int keyState) {
  PluginState& plugin = ThePlugin();
  DispatchKey(plugin.Commands(), plugin.list.listWindow, owner, keyCode, keyState);
}

// A procedure put on the list after ours goes on handing messages to ours once the host has
// unloaded us, so our code then stays for the rest of the process. Otherwise the unload takes ours
// out of the chain.
void PrepareForUnload() {
  if (AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc)) PinThisModule();
}
