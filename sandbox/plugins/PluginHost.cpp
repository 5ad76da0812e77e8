/*
 * Loads every DLL in a folder that exports at least one ZVC_ callback, in sorted file-name order,
 * and resolves five of its callbacks. Each call into a plug-in runs with a Calling object for that
 * plug-in's index, inside Guarded, so a C++ exception coming out of it stops there. Commands that
 * plug-ins register get identifiers from a wrapping range, keep the calling_ value current at
 * registration, and are marked when registered inside a menu; the outermost EndMenu drops those.
 * ExitAndUnloadAll, also run by the destructor, calls ZVC_OnExit, frees every module, and counts
 * those still in the process.
 */
#include "sandbox/plugins/PluginHost.h"

#include <algorithm>
#include <cstdio>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"

namespace {

// A DLL counts as a plug-in if it exports any one of these 16 names. The load log reports how many
// it exports, out of 16.
constexpr const char* kCallbackNames[] = {
    "ZVC_OnStart",       "ZVC_OnExit",          "ZVC_OnMenuInit",       "ZVC_OnOpenFolder",
    "ZVC_OnOpenMail",    "ZVC_OnEveryMinute",   "ZVC_OnOpenCompose",    "ZVC_OnOutgoing",
    "ZVC_OnKeyDispatch", "ZVC_OnRetrieve",      "ZVC_OnSend",           "ZVC_OnFinishRetrieve",
    "ZVC_OnPlugInSetup", "ZVC_OnPlugInInfo",    "ZVC_OnDragDrop",       "ZVC_OnBeforeFilter2",
};

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
  // The cast through void* turns GetProcAddress's FARPROC into the member's pointer type. A
  // missing export leaves the member null, which every caller checks.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring Hex(unsigned value) {
  wchar_t text[16];
  // %02X pads to at least two hex digits: 0x5 prints as "0x05", 0xFE as "0xFE".
  swprintf(text, 16, L"0x%02X", value);
  return text;
}

// Only files are kept, and they are sorted by wstring comparison so the load and call order does
// not depend on enumeration order. A missing folder, or one with no match, gives an empty list.
std::vector<std::wstring> DllNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const UniqueFind find(FindFirstFileW((folder + L"\\*.dll").c_str(), &data));
  if (!find) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(data.cFileName);
  } while (FindNextFileW(find.get(), &data));
  std::sort(names.begin(), names.end());
  return names;
}

// The record holds fixed-size fields. A field without a NUL is cut at kPluginInfoFieldSize, so the
// read never runs into the next field.
std::string Field(const char* record, int index) {
  const char* field = record + index * kPluginInfoFieldSize;
  size_t length = 0;
  while (length < kPluginInfoFieldSize && field[length] != '\0') ++length;  // never past its field
  return std::string(field, length);
}

// A call into a plug-in is an edge as well: whatever C++ exception comes back out of it stops here.
// (A plug-in's own exceptions cannot reach us: its runtime cannot unwind our frames.)
template <typename Call>
void CallPlugin(const wchar_t* callback, const LoadedPlugin& plugin, Call&& call) {
  const std::wstring where = std::wstring(callback) + L" of " + plugin.fileName;
  Guarded(where.c_str(), call);
}

}  // namespace

PluginHost::~PluginHost() { ExitAndUnloadAll(); }

std::vector<std::wstring> PluginHost::LoadAll(const std::wstring& folder) {
  std::vector<std::wstring> problems;
  for (const std::wstring& name : DllNames(folder)) {
    const std::wstring path = folder + L"\\" + name;
    UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module) {
      const DWORD error = GetLastError();
      Log().Line(L"  " + name + L": not loaded (error " + std::to_wstring(error) + L")");
      problems.push_back(name + L" を読み込めませんでした (エラー " + std::to_wstring(error) + L")");
      continue;
    }
    LoadedPlugin plugin;
    plugin.fileName = name;
    for (const char* callback : kCallbackNames) {
      if (GetProcAddress(module.get(), callback) != nullptr) ++plugin.callbackCount;
    }
    if (plugin.callbackCount == 0) {
      // Resetting the handle frees a DLL that offers no callback before it is reported.
      module.reset();
      Log().Line(L"  " + name + L": no ZVC_ callback, not a plug-in; unloaded");
      problems.push_back(name + L" はプラグインではありません");
      continue;
    }
    Resolve(module.get(), "ZVC_OnStart", plugin.onStart);
    Resolve(module.get(), "ZVC_OnExit", plugin.onExit);
    Resolve(module.get(), "ZVC_OnMenuInit", plugin.onMenuInit);
    Resolve(module.get(), "ZVC_OnKeyDispatch", plugin.onKeyDispatch);
    Resolve(module.get(), "ZVC_OnPlugInInfo", plugin.onPlugInInfo);
    plugin.module = std::move(module);
    Log().Line(L"  " + name + L": loaded, " + std::to_wstring(plugin.callbackCount) +
               L" of 16 callbacks exported");
    plugins_.push_back(std::move(plugin));
  }
  return problems;
}

void PluginHost::StartAll() {
  for (size_t i = 0; i < plugins_.size(); ++i) {
    if (plugins_[i].onStart == nullptr) continue;
    Log().Line(L"  ZVC_OnStart() -> " + plugins_[i].fileName);
    Calling calling(*this, static_cast<int>(i));
    CallPlugin(L"ZVC_OnStart", plugins_[i], [&] { plugins_[i].onStart(); });
  }
}

int PluginHost::ExitAndUnloadAll() {
  for (size_t i = 0; i < plugins_.size(); ++i) {
    if (plugins_[i].onExit == nullptr) continue;
    Log().Line(L"  ZVC_OnExit() -> " + plugins_[i].fileName);
    Calling calling(*this, static_cast<int>(i));
    CallPlugin(L"ZVC_OnExit", plugins_[i], [&] { plugins_[i].onExit(); });
  }
  // Commands are dropped before the modules are freed, since their callbacks point into plug-in
  // code.
  commands_.clear();
  int stayed = 0;
  for (LoadedPlugin& plugin : plugins_) {
    const HMODULE base = plugin.module.get();
    plugin.module.reset();
    // Gone from the process, so a new start loads it afresh and reads the registry again. Asked by
    // the module's own address: a plug-in need not export any one callback, and a null address
    // would name the program itself.
    HMODULE left = nullptr;
    // Asks whether any module still covers the freed module's base address. UNCHANGED_REFCOUNT
    // keeps the check itself from holding the module loaded.
    const bool stays = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          reinterpret_cast<LPCWSTR>(base), &left);
    Log().Line(L"  FreeLibrary(" + plugin.fileName + L"): " + (stays ? L"still loaded" : L"unloaded"));
    if (stays) ++stayed;
  }
  // A second call, as from the destructor after an earlier unload, finds no plug-ins and stores 0
  // in stayedLoaded_.
  plugins_.clear();
  handedTexts_.clear();
  stayedLoaded_ = stayed;
  return stayed;
}

PluginInfo PluginHost::InfoOf(const LoadedPlugin& plugin) {
  // The record is zeroed, so a plug-in without ZVC_OnPlugInInfo, or one that writes nothing,
  // yields four empty fields.
  char record[kPluginInfoFieldSize * kPluginInfoFieldCount] = {};
  if (plugin.onPlugInInfo != nullptr) {
    // The index comes from pointer arithmetic, so `plugin` must be an element of plugins_.
    Calling calling(*this, static_cast<int>(&plugin - plugins_.data()));
    CallPlugin(L"ZVC_OnPlugInInfo", plugin, [&] { plugin.onPlugInInfo(record); });
  }
  return PluginInfo{Field(record, 0), Field(record, 1), Field(record, 2), Field(record, 3)};
}

void PluginHost::MenuInit(HWND window, HMENU menu, int menuType) {
  for (size_t i = 0; i < plugins_.size(); ++i) {
    if (plugins_[i].onMenuInit == nullptr) continue;
    Log().Line(L"  ZVC_OnMenuInit(menu type " + std::to_wstring(menuType) + L") -> " +
               plugins_[i].fileName);
    Calling calling(*this, static_cast<int>(i));
    CallPlugin(L"ZVC_OnMenuInit", plugins_[i], [&] { plugins_[i].onMenuInit(window, menu, menuType); });
  }
}

void PluginHost::KeyDispatch(HWND window, int keyCode, int keyState) {
  for (size_t i = 0; i < plugins_.size(); ++i) {
    if (plugins_[i].onKeyDispatch == nullptr) continue;
    Log().Line(L"  ZVC_OnKeyDispatch(key " + Hex(static_cast<unsigned>(keyCode)) + L", state " +
               Hex(static_cast<unsigned>(keyState)) + L") -> " + plugins_[i].fileName);
    Calling calling(*this, static_cast<int>(i));
    CallPlugin(L"ZVC_OnKeyDispatch", plugins_[i],
               [&] { plugins_[i].onKeyDispatch(window, keyCode, keyState); });
  }
}

int PluginHost::Register(const char* description, int target, PluginCommand callback) {
  // Identifiers of closed menus are free again; skip any still in use.
  int id = nextCommandId_;
  while (FindCommand(id) != nullptr) id = id == kLastCommandId ? kFirstCommandId : id + 1;
  nextCommandId_ = id == kLastCommandId ? kFirstCommandId : id + 1;
  // A null description is stored as empty. forMenu is true for commands registered between
  // BeginMenu and its matching EndMenu.
  commands_.push_back({id, description != nullptr ? description : "", callback, calling_, menuDepth_ > 0});
  Log().Line(L"  ZVA_RegisterCommand(\"" + FromAnsi(commands_.back().description) + L"\", " +
             std::to_wstring(target) + L") = " + std::to_wstring(id));
  return id;
}

void PluginHost::BeginMenu() { ++menuDepth_; }

void PluginHost::EndMenu() {
  // Menus nest. Only the outermost EndMenu removes the menu commands, and commands registered
  // outside a menu remain.
  if (--menuDepth_ > 0) return;
  commands_.erase(std::remove_if(commands_.begin(), commands_.end(),
                                 [](const RegisteredCommand& command) { return command.forMenu; }),
                  commands_.end());
}

const RegisteredCommand* PluginHost::FindCommand(int id) const {
  for (const RegisteredCommand& command : commands_) {
    if (command.id == id) return &command;
  }
  return nullptr;
}

void PluginHost::RunCommand(int id, HWND owner) {
  const RegisteredCommand* found = FindCommand(id);
  if (found == nullptr) return;
  // Copied because a callback that registers more commands grows commands_, which can move the
  // element `found` points to.
  const RegisteredCommand command = *found;  // the callback may register more
  const std::wstring pluginName =
      command.plugin >= 0 ? plugins_[static_cast<size_t>(command.plugin)].fileName : L"?";
  Log().Line(L"  command " + std::to_wstring(id) + L" \"" + FromAnsi(command.description) +
             L"\" -> " + pluginName);
  // The command runs as its own plug-in, so commands it registers are recorded against that
  // plug-in.
  Calling calling(*this, command.plugin);
  const std::wstring where = L"command " + std::to_wstring(id) + L" of " + pluginName;
  Guarded(where.c_str(), [&] { command.callback(owner, 0); });
}

const char* PluginHost::Hand(const std::string& text) {
  // The copy is kept until ReleaseHandedTexts or ExitAndUnloadAll clears handedTexts_.
  handedTexts_.push_back(text);
  return handedTexts_.back().c_str();
}

void PluginHost::ReleaseHandedTexts() { handedTexts_.clear(); }
