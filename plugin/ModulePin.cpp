#include "plugin/ModulePin.h"

#include <windows.h>

void PinThisModule() {
  // Any address inside the DLL names it. A pinned module's handle is never released, so it is
  // not kept.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&PinThisModule), &self);
}
