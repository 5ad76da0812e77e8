/*
 * Bind fills entryPoints_ from the executable's own exports, and each wrapper casts its slot to
 * that function's signature and calls it. Slots stay null until looked up, so the wrappers are
 * only usable after Bind returns 1.
 */
#include "host/HostApi.h"

namespace {

// Never gives -1 for steps 1 to the count, because EveryLookupStepOnce is checked at compile time.
int FieldAtLookupStep(int step) {
  for (int field = 0; field < kHostFunctionCount; ++field) {
    if (kHostFunctions[field].lookupStep == step) return field;
  }
  return -1;
}

// lstrcmpA is the host's own notion of order here, not a numeric comparison of the parts.
bool VersionSortsBeforeSetStatusHosts(const char* version) {
  // For example, "2.00.05" sorts before "2.00.06", so ZVA_SetStatus is optional there. "2.00.06",
  // "2.01" or any text over seven bytes requires it.
  return lstrlenA(version) <= 7 && lstrcmpA(version, kFirstVersionNeedingSetStatus) < 0;
}

}  // namespace

int HostApi::Bind() {
  // An already bound host is not looked up again.
  if (module_ != nullptr) return 1;
  module_ = GetModuleHandleA(nullptr);
  if (module_ == nullptr) return 0;

  for (int step = 1; step <= kHostFunctionCount; ++step) {
    const int field = FieldAtLookupStep(step);
    // A missing optional function is simply stored as null.
    entryPoints_[field] = GetProcAddress(module_, kHostFunctions[field].name);
    if (kHostFunctions[field].required && entryPoints_[field] == nullptr) {
      // Clearing module_ makes IsBound false, so a later Bind looks everything up again.
      module_ = nullptr;
      return 0;
    }
  }

  // GetVersion is safe to call here because ZVA_GetVersion is required and is looked up at step 1.
  if (VersionSortsBeforeSetStatusHosts(GetVersion()) || entryPoints_[kSetStatus] != nullptr) {
    return 1;
  }
  module_ = nullptr;
  return 0;
}

const char* HostApi::GetVersion() const {
  return Entry<const char*(WINAPI*)()>(kGetVersion)();
}

int HostApi::GetWindowHandles(HWND* mainWindow, HWND* folderTree, HWND* messageList,
                              HWND* preview) const {
  return Entry<int(WINAPI*)(HWND*, HWND*, HWND*, HWND*)>(kGetWindowHandles)(
      mainWindow, folderTree, messageList, preview);
}

int HostApi::RegisterCommand(const char* description, int target,
                             HostCommandCallback callback) const {
  return Entry<int(WINAPI*)(const char*, int, HostCommandCallback)>(kRegisterCommand)(
      description, target, callback);
}

const char* HostApi::GetCurrentMailBox() const {
  return Entry<const char*(WINAPI*)()>(kGetCurrentMailBox)();
}

const char* HostApi::GetCurrentFolder() const {
  return Entry<const char*(WINAPI*)()>(kGetCurrentFolder)();
}

int HostApi::SetCurrentFolder(const char* folder) const {
  return Entry<int(WINAPI*)(const char*)>(kSetCurrentFolder)(folder);
}

const char* HostApi::GetFolderDisplayName(const char* folder) const {
  return Entry<const char*(WINAPI*)(const char*)>(kGetFolderDisplayName)(folder);
}

int HostApi::MoveSelectedMessages(const char* folder, int reserved) const {
  return Entry<int(WINAPI*)(const char*, int)>(kMoveSelectedMessages)(folder, reserved);
}
