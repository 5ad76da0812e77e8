#pragma once
#include <windows.h>

#include <iterator>
#include <string_view>

// A command callback as the host calls it: the owner window for message boxes, and a value the
// plug-in ignores.
using HostCommandCallback = void(WINAPI*)(HWND window, LONG parameter);

// The host's functions, in the order of HostApi's entry points. `lookupStep` is the order in which
// Bind asks for them: the required ones first in field order, then the optional ones.
struct HostFunction {
  const char* name;
  int lookupStep;
  bool required;
};

inline constexpr HostFunction kHostFunctions[] = {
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

constexpr int kHostFunctionCount = static_cast<int>(std::size(kHostFunctions));
static_assert(kHostFunctionCount == 58, "the host exports 58 functions a plug-in may look up");

// The field of the function named `name`. A name the table lacks is no constant, so it stops the
// build wherever a field is given by name.
constexpr int FieldNamed(std::string_view name) {
  for (int field = 0; field < kHostFunctionCount; ++field) {
    if (name == kHostFunctions[field].name) return field;
  }
  throw "no host function of this name";
}

// Each lookup step from 1 to the count names exactly one field.
constexpr bool EveryLookupStepOnce() {
  for (int step = 1; step <= kHostFunctionCount; ++step) {
    int fields = 0;
    for (const HostFunction& function : kHostFunctions) fields += function.lookupStep == step;
    if (fields != 1) return false;
  }
  return true;
}
static_assert(EveryLookupStepOnce(), "Bind asks for every function once");

// Field indexes of the functions the plug-in calls, found in the table by name.
enum HostField : int {
  kGetVersion = FieldNamed("ZVA_GetVersion"),
  kGetWindowHandles = FieldNamed("ZVA_GetWindowHandles"),
  kRegisterCommand = FieldNamed("ZVA_RegisterCommand"),
  kGetCurrentMailBox = FieldNamed("ZVA_GetCurrentMailBox"),
  kGetCurrentFolder = FieldNamed("ZVA_GetCurrentFolder"),
  kSetCurrentFolder = FieldNamed("ZVA_SetCurrentFolder"),
  kGetFolderDisplayName = FieldNamed("ZVA_GetFolderDisplayName"),
  kMoveSelectedMessages = FieldNamed("ZVA_MoveSelectedMessages"),
  kSetStatus = FieldNamed("ZVA_SetStatus"),
};

// A host whose version text sorts here or later (compared as text), or is longer than seven
// bytes, must export ZVA_SetStatus.
constexpr char kFirstVersionNeedingSetStatus[] = "2.00.06";

// Entry points into the executable that loaded us. Every host call goes through here.
class HostApi {
 public:
  HostApi() : module_(nullptr) {}
  ~HostApi() = default;
  HostApi(const HostApi&) = delete;
  HostApi& operator=(const HostApi&) = delete;

  // Looks the host's functions up and checks its version: 1 when the host is acceptable.
  int Bind();
  bool IsBound() const { return module_ != nullptr; }
  HMODULE Module() const { return module_; }
  FARPROC EntryPoint(int field) const { return entryPoints_[field]; }

  const char* GetVersion() const;
  // Each handle the host has is written to its argument; the message list may be null.
  int GetWindowHandles(HWND* mainWindow, HWND* folderTree, HWND* messageList,
                       HWND* preview) const;
  int RegisterCommand(const char* description, int target, HostCommandCallback callback) const;
  const char* GetCurrentMailBox() const;
  const char* GetCurrentFolder() const;
  int SetCurrentFolder(const char* folder) const;
  const char* GetFolderDisplayName(const char* folder) const;
  int MoveSelectedMessages(const char* folder, int reserved) const;

 private:
  template <typename Function>
  Function Entry(HostField field) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(entryPoints_[field]));
  }

  // Zero-initialised in static storage; only looked-up values are ever stored.
  FARPROC entryPoints_[kHostFunctionCount] = {};
  HMODULE module_;
};
