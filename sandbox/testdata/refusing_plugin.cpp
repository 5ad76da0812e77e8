// A plug-in whose library entry refuses to load, as a plug-in refuses a client it cannot serve.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

extern "C" __declspec(dllexport) int WINAPI ZVC_OnStart() { return 0; }
