// Another plug-in, as users run beside ours: it puts its own procedure on the message list at
// start, appends an item of its own to the end of the list's context menu, and shows a message
// box of its own on Ctrl+double-click in the list. It is safe to unload as a careful plug-in is:
// when its library is freed it takes its procedure off the list if that is on top; if another
// sits on top at exit, that one still calls it, so it stays in the process. After exit it passes
// every message on.
// Built under two names, one that loads before zvarchive.dll and one after it.
#include <windows.h>

namespace {

using GetWindowHandles = int(WINAPI*)(HWND* main, HWND* tree, HWND* list, HWND* preview);
using Command = void(WINAPI*)(HWND window, LONG parameter);
using RegisterCommand = int(WINAPI*)(const char* description, int target, Command callback);

constexpr int kListMenuType = 1;
constexpr char kCaption[] = "隣のプラグイン";
constexpr char kMenuItemLabel[] = "隣のプラグインの項目(&N)";
constexpr char kMenuItemText[] = "隣のプラグインのメニュー項目が選ばれました。";
constexpr char kDoubleClickText[] = "隣のプラグインが Ctrl+ダブルクリックを受け取りました。";

HWND listWindow = nullptr;
WNDPROC previousProc = nullptr;
bool exited = false;

template <typename Function>
Function HostFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
}

LRESULT CALLBACK NeighbourListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!exited && message == WM_LBUTTONDBLCLK && (wParam & MK_CONTROL) != 0) {
    MessageBoxA(GetAncestor(window, GA_ROOT), kDoubleClickText, kCaption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return CallWindowProcA(previousProc, window, message, wParam, lParam);
}

void WINAPI ShowMenuItemPicked(HWND window, LONG) { MessageBoxA(window, kMenuItemText, kCaption, MB_OK); }

WNDPROC CurrentProc(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)); }

// For the rest of the process: whatever procedure sits above ours still calls into this code.
void StayLoaded() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&NeighbourListProc), &self);
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI ZVC_OnStart() {
  const auto windowHandles = HostFunction<GetWindowHandles>("ZVA_GetWindowHandles");
  HWND main = nullptr, tree = nullptr, list = nullptr, preview = nullptr;
  if (windowHandles == nullptr || !windowHandles(&main, &tree, &list, &preview) || list == nullptr) return 0;
  listWindow = list;
  previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NeighbourListProc)));
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID processEnds) {
  // Freed while the list lives: the list must not call into code that is gone.
  if (reason == DLL_PROCESS_DETACH && processEnds == nullptr && listWindow != nullptr && IsWindow(listWindow) &&
      CurrentProc(listWindow) == &NeighbourListProc) {
    SetWindowLongPtrA(listWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
  }
  return TRUE;
}

extern "C" __declspec(dllexport) int WINAPI ZVC_OnExit() {
  exited = true;
  if (listWindow != nullptr && IsWindow(listWindow) && CurrentProc(listWindow) != &NeighbourListProc) StayLoaded();
  return 0;
}

extern "C" __declspec(dllexport) int WINAPI ZVC_OnMenuInit(HWND, HMENU menu, int type) {
  if (type != kListMenuType) return 0;
  const auto registerCommand = HostFunction<RegisterCommand>("ZVA_RegisterCommand");
  if (registerCommand == nullptr) return 0;
  const int id = registerCommand("隣のプラグインのコマンド", kListMenuType, ShowMenuItemPicked);
  AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(id), kMenuItemLabel);
  return 0;
}

extern "C" __declspec(dllexport) int WINAPI ZVC_OnPlugInInfo(char* record) {
  constexpr int kFieldSize = 80;
  const char* const fields[] = {"隣のプラグイン", "Sandbox", "1.0", "一覧を横取りする、よくあるプラグイン"};
  for (int i = 0; i < 4; ++i) lstrcpynA(record + i * kFieldSize, fields[i], kFieldSize);
  return 0;
}
