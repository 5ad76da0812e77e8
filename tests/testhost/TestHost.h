#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Our stand-in for the mail client: the state behind the ZVA_ functions this executable exports,
// set by each test, and a log of every call the plug-in makes into it.
using TestHostCommand = void(WINAPI*)(HWND window, LONG parameter);

struct RegisteredCommand {
  int id;
  std::string description;
  int target;
  TestHostCommand callback;
};

class TestHost {
 public:
  static TestHost& Instance();

  // Back to a host with version "2.00.06", no mailbox, no folder and moves that succeed.
  void Reset();

  // Picks a menu item the way the host does: calls the callback registered under `commandId`.
  void PickCommand(int commandId, HWND owner);
  const RegisteredCommand* FindCommand(int commandId) const;

  // What the host reports; std::nullopt makes the function return a null pointer.
  std::optional<std::string> version;
  std::optional<std::string> currentMailbox;
  std::optional<std::string> currentFolder;
  // Display names by folder identifier; a folder without an entry has no display name.
  std::map<std::string, std::optional<std::string>> displayNames;
  int moveResult = 1;
  HWND windows[4] = {};
  // Where the host puts the keyboard focus when it changes folders, as a real one might.
  HWND focusOnFolderChange = nullptr;
  // Makes ZVA_MoveSelectedMessages throw, to see that nothing escapes the plug-in's callbacks.
  bool moveThrows = false;

  // What happened, in order: one line per call, e.g. ZVA_MoveSelectedMessages("Box\Archive", 0).
  std::vector<std::string> calls;
  std::vector<RegisteredCommand> commands;

  // Records a command as ZVA_RegisterCommand does and returns its new identifier.
  int Register(const char* description, int target, TestHostCommand callback);

  // Returns a text that stays valid until Reset, as the host's texts stay valid for the plug-in.
  const char* Hand(const std::optional<std::string>& text);

 private:
  std::deque<std::string> handedTexts_;
  int nextCommandId_ = 40001;
};

// Quotes a host text for the call log; a null text is logged as null.
std::string LoggedText(const char* text);
