#pragma once
#include <windows.h>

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

constexpr int kHostFunctionCount = 58;
constexpr int kRequiredHostFunctionCount = 54;
extern const HostFunction kHostFunctions[kHostFunctionCount];

// Field indexes of the functions the plug-in calls.
enum HostField : int {
  kGetVersion = 0,
  kGetWindowHandles = 2,
  kRegisterCommand = 3,
  kGetCurrentMailBox = 8,
  kGetCurrentFolder = 10,
  kSetCurrentFolder = 11,
  kGetFolderDisplayName = 12,
  kMoveSelectedMessages = 19,
  kSetStatus = 21,
};

// The oldest host version that is accepted without ZVA_SetStatus, compared as text.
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
  int GetWindowHandles(HWND* first, HWND* second, HWND* third, HWND* fourth) const;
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
