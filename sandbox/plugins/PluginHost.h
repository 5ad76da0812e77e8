#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/base/Handles.h"

// A command callback as plug-ins register it: owner window for message boxes, and a value.
using PluginCommand = void(WINAPI*)(HWND window, LONG parameter);

// The four texts of a plug-in's information record, each an 80-byte field of host text.
constexpr int kPluginInfoFieldSize = 80;
constexpr int kPluginInfoFieldCount = 4;

struct PluginInfo {
  std::string name, vendor, version, description;  // host text
};

// One loaded plug-in DLL and the callbacks it exports.
struct LoadedPlugin {
  std::wstring fileName;
  UniqueModule module;
  int(WINAPI* onStart)() = nullptr;
  int(WINAPI* onExit)() = nullptr;
  int(WINAPI* onMenuInit)(HWND, HMENU, int) = nullptr;
  int(WINAPI* onKeyDispatch)(HWND, int, int) = nullptr;
  int(WINAPI* onPlugInInfo)(char*) = nullptr;
  int callbackCount = 0;  // of the sixteen, how many the DLL exports
};

struct RegisteredCommand {
  int id;
  std::string description;  // host text
  PluginCommand callback;
  int plugin;  // index into the loaded plug-ins
  bool forMenu;  // made while a menu was being prepared: dropped when that menu closes
};

// Loads the plug-in DLLs of a folder, calls their callbacks, and keeps what they registered and
// the texts handed to them.
class PluginHost {
 public:
  PluginHost() = default;
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads every *.dll of `folder`, in name order, the way the client does; returns one line per
  // DLL that did not load (its library entry refused, or it is no plug-in).
  std::vector<std::wstring> LoadAll(const std::wstring& folder);
  void StartAll();
  // ZVC_OnExit for each, then FreeLibrary for each; returns how many stayed in the process.
  int ExitAndUnloadAll();
  int stayedLoaded() const { return stayedLoaded_; }

  const std::vector<LoadedPlugin>& plugins() const { return plugins_; }
  PluginInfo InfoOf(const LoadedPlugin& plugin);

  void MenuInit(HWND window, HMENU menu, int menuType);
  void KeyDispatch(HWND window, int keyCode, int keyState);

  // ZVA_RegisterCommand.
  int Register(const char* description, int target, PluginCommand callback);
  void BeginMenu();
  void EndMenu();
  const RegisteredCommand* FindCommand(int id) const;
  void RunCommand(int id, HWND owner);

  // A copy of `text` that stays valid until ReleaseHandedTexts, which the client calls only
  // between two messages of its own loop, when no plug-in code is running.
  const char* Hand(const std::string& text);
  void ReleaseHandedTexts();

 private:
  // Notes which plug-in is running, so that what it registers is its own.
  class Calling {
   public:
    Calling(PluginHost& host, int plugin) : host_(host), previous_(host.calling_) {
      host.calling_ = plugin;
    }
    ~Calling() { host_.calling_ = previous_; }

   private:
    PluginHost& host_;
    int previous_;
  };

  std::vector<LoadedPlugin> plugins_;
  std::vector<RegisteredCommand> commands_;
  std::deque<std::string> handedTexts_;
  int calling_ = -1;
  int menuDepth_ = 0;
  int nextCommandId_ = kFirstCommandId;
  int stayedLoaded_ = 0;

 public:
  // Identifiers handed to plug-in commands; the client's own menu items stay below.
  static constexpr int kFirstCommandId = 0x8000;
  static constexpr int kLastCommandId = 0xEFFF;
};
