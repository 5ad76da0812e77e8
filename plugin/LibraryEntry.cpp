#include <windows.h>

#include <memory>
#include <new>

#include "plugin/PluginState.h"

namespace {

BOOL Attach() noexcept {
  PluginState& plugin = ThePlugin();
  // A host we cannot serve is refused before anything is created or the registry is touched.
  if (!plugin.host.Bind()) return FALSE;
  try {
    plugin.settings = std::make_unique<RegistrySettings>(HKEY_CURRENT_USER, kSettingsSubkey);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}

void Detach(bool processIsTerminating) noexcept {
  PluginState& plugin = ThePlugin();
  // On FreeLibrary the list window may outlive our code; at process exit no window is touched.
  if (!processIsTerminating) RemoveListWindowProc(plugin.list, ListWindowProc);
  plugin.settings.reset();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return Attach();
    case DLL_PROCESS_DETACH:
      Detach(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
