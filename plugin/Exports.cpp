// The sixteen callbacks the host drives us through. Each forwards to the code that does the work
// through the exception boundary and returns 0; the ones without work return 0 at once.
#include <windows.h>

#include "plugin/ExceptionBoundary.h"
#include "plugin/HostEvents.h"
#include "plugin/PluginInfo.h"

#define ZVC_EXPORT extern "C" int WINAPI

ZVC_EXPORT ZVC_OnStart() { return RunGuarded(StartUp); }
ZVC_EXPORT ZVC_OnExit() { return RunGuarded(PrepareForUnload); }
ZVC_EXPORT ZVC_OnMenuInit(HWND, HMENU menu, int type) {
  return RunGuarded(PrepareMenu, menu, type);
}
ZVC_EXPORT ZVC_OnOpenFolder(LONG) { return 0; }
ZVC_EXPORT ZVC_OnOpenMail(LONG) { return 0; }
ZVC_EXPORT ZVC_OnEveryMinute() { return 0; }
ZVC_EXPORT ZVC_OnOpenCompose(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnOutgoing(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnKeyDispatch(HWND owner, int key, int state) {
  return RunGuarded(PressKey, owner, key, state);
}
ZVC_EXPORT ZVC_OnRetrieve(LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnSend(LONG) { return 0; }
ZVC_EXPORT ZVC_OnFinishRetrieve(LONG) { return 0; }
ZVC_EXPORT ZVC_OnPlugInSetup(LONG) { return 0; }
ZVC_EXPORT ZVC_OnPlugInInfo(char* record) { return RunGuarded(FillPluginInfo, record); }
ZVC_EXPORT ZVC_OnDragDrop(LONG, LONG, LONG, LONG) { return 0; }
ZVC_EXPORT ZVC_OnBeforeFilter2(LONG, LONG, LONG, LONG) { return 0; }
