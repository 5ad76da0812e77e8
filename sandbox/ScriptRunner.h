#pragma once
#include <windows.h>

#include <string>
#include <vector>

class MailStore;

// One line of a script: what the user does next, or what must be true now.
struct ScriptStep {
  int line;
  std::wstring text;               // the line as written, for the transcript
  std::wstring verb;
  std::vector<std::wstring> words;  // the arguments split at spaces
  std::wstring rest;                // the arguments as one text
};

// Plays a script (see sandbox/README.md for its language) against the running client, the way a
// user at the keyboard and mouse would: every action is input through SendInput into the real
// windows and menus. It runs on the client's own thread from a timer, which fires only when the
// thread has no input or posted message left, also inside popup menus and message boxes; so each
// step sees the outcome of the one before.
class ScriptRunner {
 public:
  static bool Parse(const std::string& utf8, std::vector<ScriptStep>* steps, std::wstring* error);

  ScriptRunner(std::vector<ScriptStep> steps, const std::wstring& storeRoot);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Called once the client has started (the first time and after each restart).
  void ClientStarted();
  // After the client has closed, with the number of plug-in DLLs still in the process.
  void ClientClosed(int pluginsStayedLoaded);
  // After the client's message loop ended: start again for a `restart` step?
  bool WantsRestart();
  int ExitCode() const { return exitCode_; }

 private:
  enum class Outcome { kDone, kInputSent, kWaiting };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  static DWORD WINAPI Watchdog(LPVOID runner);
  void Tick();
  bool Ready();
  [[noreturn]] void Fail(const std::wstring& problem);
  void NoteOpenWindows();
  void RequireNothingOpen(const wchar_t* action);
  void Finish();
  void ClickCloseButton();

  // Every verb of the language, its handler, and how many words it needs at least.
  using Handler = Outcome (ScriptRunner::*)(const ScriptStep& step);
  struct Verb {
    const wchar_t* name;
    int minimumWords;
    Handler handler;
  };
  static const Verb kVerbs[];
  static const Verb* FindVerb(const std::wstring& name);

  // Actions: input into the client's windows.
  Outcome ClickFolder(const ScriptStep& step);
  Outcome SelectMessages(const ScriptStep& step);
  Outcome RightClick(const ScriptStep& step);
  Outcome PickMenuItem(const ScriptStep& step);
  Outcome OpenMenuBarItem(const ScriptStep& step);
  Outcome PressKey(const ScriptStep& step);
  Outcome DoubleClick(const ScriptStep& step);
  Outcome AltDoubleClick(const ScriptStep& step);
  Outcome AnswerDialog(const ScriptStep& step);
  Outcome Restart(const ScriptStep& step);
  // Things that are no input: waiting, pictures, the world changing behind the client's back.
  Outcome Wait(const ScriptStep& step);
  Outcome Capture(const ScriptStep& step);
  Outcome DeleteOnDisk(const ScriptStep& step);
  Outcome MakeMessages(const ScriptStep& step);
  Outcome ScrollList(const ScriptStep& step);
  Outcome SetRegistry(const ScriptStep& step);
  Outcome Echo(const ScriptStep& step);
  // Expectations: each one checks the state now, and a failed one ends the run.
  Outcome ExpectMessageBox(const ScriptStep& step);
  Outcome ExpectIcon(const ScriptStep& step);
  Outcome ExpectNothingOpen(const ScriptStep& step);
  Outcome ExpectFiles(const ScriptStep& step);
  Outcome ExpectList(const ScriptStep& step);
  Outcome ExpectCurrent(const ScriptStep& step);
  Outcome ExpectRegistry(const ScriptStep& step);
  Outcome ExpectNoRegistry(const ScriptStep& step);
  Outcome ExpectStatus(const ScriptStep& step);
  Outcome ExpectDialogText(const ScriptStep& step);
  Outcome ExpectMenuNext(const ScriptStep& step);
  Outcome ExpectFileCount(const ScriptStep& step);
  Outcome ExpectListCount(const ScriptStep& step);
  Outcome ExpectSelected(const ScriptStep& step);
  Outcome ExpectSelectedCount(const ScriptStep& step);
  Outcome ExpectFocused(const ScriptStep& step);
  Outcome ExpectTop(const ScriptStep& step);
  Outcome ExpectPreview(const ScriptStep& step);

  Outcome ClickMessage(const std::wstring& fileName, int button, int clicks, WORD modifier);

  // Input, as the hardware would give it.
  void Click(POINT screen, int button, int clicks, WORD modifier);

  std::vector<ScriptStep> steps_;
  std::wstring storeRoot_;
  size_t next_ = 0;
  int startsSeen_ = 0;
  int startsAwaited_ = 0;
  DWORD waitStart_ = 0;
  DWORD waitLength_ = 0;
  bool waiting_ = false;
  bool closing_ = false;
  bool busy_ = false;
  volatile bool over_ = false;
  int exitCode_ = 0;
  HWND lastSeenWindow_ = nullptr;
  POINT lastClick_ = {-100, -100};
  int currentLine_ = 0;
};
