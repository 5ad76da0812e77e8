#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "sandbox/input/SyntheticInput.h"
#include "sandbox/script/ScriptLanguage.h"

// Plays a script (see sandbox/README.md for its language) against the running client, the way a
// user at the keyboard and mouse would: every action is input through SendInput into the real
// windows and menus. It runs on the client's own thread from a timer, which fires only when the
// thread has no input or posted message left, also inside popup menus and message boxes; so each
// step sees the outcome of the one before. The verbs themselves are in ScriptVerbs.h.
class ScriptRunner {
 public:
  // A run still going after `timeLimit` milliseconds hangs: the watchdog ends it.
  ScriptRunner(std::vector<ScriptStep> steps, const std::wstring& storeRoot, DWORD timeLimit);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Called once the client has started (the first time and after each restart).
  void ClientStarted();
  // After the client has closed, with the number of plug-in DLLs still in the process.
  void ClientClosed(int pluginsStayedLoaded);
  // After the client's message loop ended: start again for a `restart` step?
  bool WantsRestart();
  int ExitCode() const { return exitCode_; }

  // For the verbs.
  // Ends the run: the transcript says why and shows the store as it is now.
  [[noreturn]] void Fail(const std::wstring& problem, UINT exitCode = 1);
  // Fails the run when a popup menu, message box or dialog is open: `action` needs none.
  void RequireNothingOpen(const wchar_t* action);
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  // The directory of a folder as a script names it ("太郎\受信箱", "太郎\").
  std::wstring FolderDirectory(const std::wstring& folderId) const;
  // The directory that holds the store's: what a run writes beside the store goes there.
  std::wstring BesideStore() const;
  // The client goes on handling its messages meanwhile.
  void WaitFor(DWORD milliseconds);
  // The client goes on handling its messages until `done` says so; a run still waiting after
  // `limit` milliseconds fails, saying what it waited for.
  void WaitUntil(std::function<bool()> done, DWORD limit, const std::wstring& awaited);
  // Clicks the close button; the runner goes on once the client has started again.
  void CloseAndRestart();
  // The rest of a step's input, sent once the client has handled what the step sent so far
  // (a drag goes on only when the press has given the window the mouse).
  void ThenSend(std::function<void()> rest);

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  static DWORD WINAPI Watchdog(LPVOID runner);
  void Tick();
  bool Ready();
  bool ClientMayBeInFront();
  void NoteOpenWindows();
  void Finish();
  void ClickCloseButton();

  std::vector<ScriptStep> steps_;
  std::wstring storeRoot_;
  DWORD timeLimit_;
  Keyboard keyboard_;
  Mouse mouse_;
  size_t next_ = 0;
  int startsSeen_ = 0;
  int startsAwaited_ = 0;
  DWORD waitStart_ = 0;
  DWORD waitLength_ = 0;
  bool waiting_ = false;
  std::function<bool()> awaitedDone_;
  std::wstring awaited_;
  DWORD noWindowInFrontSince_ = 0;
  bool noWindowInFront_ = false;
  bool closing_ = false;
  bool busy_ = false;
  std::atomic<bool> over_{false};  // read by the watchdog thread
  int exitCode_ = 0;
  HWND lastSeenWindow_ = nullptr;
  std::atomic<int> currentLine_{0};  // read by the watchdog thread
  std::function<void()> rest_;
};
