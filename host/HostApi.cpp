#include "host/HostApi.h"

const HostFunction kHostFunctions[kHostFunctionCount] = {
    {"ZVA_GetVersion", 1, true},
    {"ZVA_Command", 2, true},
    {"ZVA_GetWindowHandles", 3, true},
    {"ZVA_RegisterCommand", 4, true},
    {"ZVA_RegisterUICallback", 5, true},
    {"ZVA_GetDataFolder", 6, true},
    {"ZVA_GetTempFolder", 7, true},
    {"ZVA_GetTempFileName", 8, true},
    {"ZVA_GetCurrentMailBox", 9, true},
    {"ZVA_SetCurrentMailBox", 10, true},
    {"ZVA_GetCurrentFolder", 11, true},
    {"ZVA_SetCurrentFolder", 12, true},
    {"ZVA_GetFolderDisplayName", 13, true},
    {"ZVA_SetMessageText", 14, true},
    {"ZVA_GetCurrentMail", 15, true},
    {"ZVA_SetCurrentMail", 16, true},
    {"ZVA_GetNextMail", 17, true},
    {"ZVA_SetSel", 18, true},
    {"ZVA_AppendMessage", 19, true},
    {"ZVA_MoveSelectedMessages", 20, true},
    {"ZVA_GetStatus", 21, true},
    {"ZVA_SetStatus", 55, false},
    {"ZVA_ComposeMail", 22, true},
    {"ZVA_GetCharSet", 23, true},
    {"ZVA_GetSource", 24, true},
    {"ZVA_SetSource", 25, true},
    {"ZVA_GetSize", 58, false},
    {"ZVA_GetHeader", 26, true},
    {"ZVA_GetText", 27, true},
    {"ZVA_SetText", 28, true},
    {"ZVA_GetSpecifiedHeader", 29, true},
    {"ZVA_SetSpecifiedHeader", 30, true},
    {"ZVA_CompGetCharSet", 31, true},
    {"ZVA_CompGetSource", 32, true},
    {"ZVA_CompSetSource", 33, true},
    {"ZVA_CompGetHeader", 34, true},
    {"ZVA_CompGetSpecifiedHeader", 35, true},
    {"ZVA_CompSetSpecifiedHeader", 36, true},
    {"ZVA_CompGetText", 37, true},
    {"ZVA_CompSetText", 38, true},
    {"ZVA_CompAttachFile", 39, true},
    {"ZVA_Alloc", 40, true},
    {"ZVA_ReAlloc", 41, true},
    {"ZVA_Free", 42, true},
    {"ZVA_ISO_2022_JP", 43, true},
    {"ZVA_ISO_2022_KR", 44, true},
    {"ZVA_HZ_GB2312", 45, true},
    {"ZVA_ISO_8859_2", 46, true},
    {"ZVA_EUC_JP", 47, true},
    {"ZVA_UTF_7", 48, true},
    {"ZVA_UTF_8", 49, true},
    {"ZVA_B64Convert", 50, true},
    {"ZVA_QPConvert", 51, true},
    {"ZVA_MIMEHeader", 52, true},
    {"ZVA_SerializeRcpts", 53, true},
    {"ZVA_Connect", 54, true},
    {"ZVA_NextUnread", 56, false},
    {"ZVA_ProcessMail", 57, false},
};

namespace {

int FieldAtLookupStep(int step) {
  for (int field = 0; field < kHostFunctionCount; ++field) {
    if (kHostFunctions[field].lookupStep == step) return field;
  }
  return -1;
}

// lstrcmpA is the host's own notion of order here, not a numeric comparison of the parts.
bool VersionSortsBeforeSetStatusHosts(const char* version) {
  return lstrlenA(version) <= 7 && lstrcmpA(version, kFirstVersionNeedingSetStatus) < 0;
}

}  // namespace

int HostApi::Bind() {
  if (module_ != nullptr) return 1;
  module_ = GetModuleHandleA(nullptr);
  if (module_ == nullptr) return 0;

  for (int step = 1; step <= kHostFunctionCount; ++step) {
    const int field = FieldAtLookupStep(step);
    entryPoints_[field] = GetProcAddress(module_, kHostFunctions[field].name);
    if (kHostFunctions[field].required && entryPoints_[field] == nullptr) {
      module_ = nullptr;
      return 0;
    }
  }

  if (VersionSortsBeforeSetStatusHosts(GetVersion()) || entryPoints_[kSetStatus] != nullptr) {
    return 1;
  }
  module_ = nullptr;
  return 0;
}

const char* HostApi::GetVersion() const {
  return Entry<const char*(WINAPI*)()>(kGetVersion)();
}

int HostApi::GetWindowHandles(HWND* first, HWND* second, HWND* third, HWND* fourth) const {
  return Entry<int(WINAPI*)(HWND*, HWND*, HWND*, HWND*)>(kGetWindowHandles)(first, second, third,
                                                                           fourth);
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
