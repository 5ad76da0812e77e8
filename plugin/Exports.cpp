// The sixteen callbacks the host drives us through. Each forwards to the code that does the work,
// stops any exception at the boundary, and returns 0.
#include <windows.h>

#include "plugin/PluginInfo.h"
#include "plugin/PluginState.h"
#include "ui/KeyDispatch.h"

#define ZVC_EXPORT extern "C" int WINAPI

namespace {

void StartUp() {
  PluginState& plugin = ThePlugin();
  LoadDestinations(plugin.settings.get(), plugin.destinations);
  HWND mainWindow = nullptr, folderTree = nullptr, listWindow = nullptr, preview = nullptr;
  plugin.host.GetWindowHandles(&mainWindow, &folderTree, &listWindow, &preview);
  InstallListWindowProc(plugin.list, listWindow, ListWindowProc);
}

}  // namespace

ZVC_EXPORT ZVC_OnStart() {
  CallGuarded(StartUp);
  return 0;
}

ZVC_EXPORT ZVC_OnExit() { return 0; }

ZVC_EXPORT ZVC_OnMenuInit(HWND, HMENU menu, int menuType) {
  CallGuarded([&] { InitMenu(ThePlugin().host, menu, menuType, kMenuCommands); });
  return 0;
}

ZVC_EXPORT ZVC_OnOpenFolder(LONG) { return 0; }
ZVC_EXPORT ZVC_OnOpenMail(LONG) { return 0; }
ZVC_EXPORT ZVC_OnEveryMinute() { return 0; }
ZVC_EXPORT ZVC_OnOpenCompose(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnOutgoing(LONG, LONG) { return 0; }

ZVC_EXPORT ZVC_OnKeyDispatch(HWND window, int keyCode, int keyState) {
  CallGuarded([&] {
    PluginState& plugin = ThePlugin();
    DispatchKey(plugin.Commands(), plugin.list.listWindow, window, keyCode, keyState);
  });
  return 0;
}

ZVC_EXPORT ZVC_OnRetrieve(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnSend(LONG) { return 0; }
ZVC_EXPORT ZVC_OnFinishRetrieve(LONG) { return 0; }
ZVC_EXPORT ZVC_OnPlugInSetup(LONG) { return 0; }

ZVC_EXPORT ZVC_OnPlugInInfo(char* record) {
  FillPluginInfo(record);
  return 0;
}

ZVC_EXPORT ZVC_OnDragDrop(LONG, LONG, LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnBeforeFilter2(LONG, LONG, LONG, LONG) { return 0; }
