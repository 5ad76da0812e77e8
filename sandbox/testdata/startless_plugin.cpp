// A plug-in that exports no ZVC_OnStart: the client must still see whether it left the process.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI ZVC_OnExit() { return 0; }
