// A plug-in that archives on every press of the digit key 1, wherever the focus is: the fault a
// plug-in without a focus test has. The scenario that keys the tree and the preview must catch it.
#include <windows.h>

#include <string>

namespace {

using GetText = const char*(WINAPI*)();
using MoveSelected = int(WINAPI*)(const char* folder, int);

constexpr int kKeyOne = 0x31;
constexpr int kKeyStateAlone = 0x20;
constexpr char kArchiveFolderName[] = "アーカイブ";

template <typename Function>
Function HostFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI ZVC_OnStart() { return 0; }

extern "C" __declspec(dllexport) int WINAPI ZVC_OnKeyDispatch(HWND, int key, int state) {
  if (key != kKeyOne || state != kKeyStateAlone) return 0;
  const auto currentMailbox = HostFunction<GetText>("ZVA_GetCurrentMailBox");
  const auto moveSelected = HostFunction<MoveSelected>("ZVA_MoveSelectedMessages");
  if (currentMailbox == nullptr || moveSelected == nullptr) return 0;
  const std::string folder = std::string(currentMailbox()) + kArchiveFolderName;
  moveSelected(folder.c_str(), 0);
  return 0;
}
