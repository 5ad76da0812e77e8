#include <windows.h>

#include <memory>
#include <new>

#include "destinations/DestinationStore.h"
#include "destinations/RegistrySettings.h"
#include "plugin/Callbacks.h"
#include "plugin/PluginState.h"
#include "ui/ListWindowHook.h"

// Frees what the C++ runtime allocated for itself: the block kept for exceptions thrown when
// memory runs out.
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx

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
  // A host that loads us again would lose the runtime's block at every unload. At process exit
  // it goes with the process, and freeing it could wait for the heap lock of a thread that
  // Windows has already ended.
  if (!processIsTerminating) __gnu_cxx::__freeres();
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
