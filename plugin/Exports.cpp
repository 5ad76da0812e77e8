// The sixteen callbacks the host drives us through. Each forwards to the code that does the work
// through the exception boundary and returns 0; the ones without work return 0 at once.
#include <windows.h>

#include "plugin/ExceptionBoundary.h"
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

void PrepareMenu(HMENU menu, int menuType) {
  InitMenu(ThePlugin().host, menu, menuType, kMenuCommands);
}

void PressKey(HWND owner, int keyCode, int keyState) {
  PluginState& plugin = ThePlugin();
  DispatchKey(plugin.Commands(), plugin.list.listWindow, owner, keyCode, keyState);
}

// Every callback answers 0, whatever its work met.
template <typename Function, typename... Arguments>
int Run(Function&& work, Arguments... arguments) {
  CallGuarded(work, arguments...);
  return 0;
}

}  // namespace

ZVC_EXPORT ZVC_OnStart() { return Run(StartUp); }
ZVC_EXPORT ZVC_OnExit() { return 0; }
ZVC_EXPORT ZVC_OnMenuInit(HWND, HMENU menu, int type) { return Run(PrepareMenu, menu, type); }
ZVC_EXPORT ZVC_OnOpenFolder(LONG) { return 0; }
ZVC_EXPORT ZVC_OnOpenMail(LONG) { return 0; }
ZVC_EXPORT ZVC_OnEveryMinute() { return 0; }
ZVC_EXPORT ZVC_OnOpenCompose(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnOutgoing(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnKeyDispatch(HWND owner, int key, int state) {
  return Run(PressKey, owner, key, state);
}
ZVC_EXPORT ZVC_OnRetrieve(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnSend(LONG) { return 0; }
ZVC_EXPORT ZVC_OnFinishRetrieve(LONG) { return 0; }
ZVC_EXPORT ZVC_OnPlugInSetup(LONG) { return 0; }
ZVC_EXPORT ZVC_OnPlugInInfo(char* record) { return Run(FillPluginInfo, record); }
ZVC_EXPORT ZVC_OnDragDrop(LONG, LONG, LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnBeforeFilter2(LONG, LONG, LONG, LONG) { return 0; }
