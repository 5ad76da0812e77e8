#include "sandbox/script/ScriptRunner.h"

#include "sandbox/base/Boundary.h"
#include "sandbox/base/EarlyExit.h"
#include "sandbox/base/Handles.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/input/ScreenQueries.h"
#include "sandbox/script/ScriptVerbs.h"
#include "sandbox/script/StoreReport.h"
#include "sandbox/window/ClientWindow.h"

namespace {

ScriptRunner* theRunner = nullptr;

constexpr UINT kTickMilliseconds = 10;
// How long a start or restart may leave no window at all in front before input goes all the same
// (and is refused).
constexpr DWORD kNoWindowInFrontWait = 5000;
// The exit status of a run whose input was refused: the kit runs no further scenario after it.
constexpr UINT kInputStoppedExitCode = 4;

// The one line a failed run ends with; the failing-scenario checks look for it.
void LogFailure(int line, const std::wstring& problem) {
  Log().Line(L"FAILED (line " + std::to_wstring(line) + L"): " + problem);
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, const std::wstring& storeRoot, DWORD timeLimit)
    : steps_(std::move(steps)),
      storeRoot_(storeRoot),
      timeLimit_(timeLimit),
      keyboard_([this](const std::wstring& why) { Fail(why, kInputStoppedExitCode); }),
      mouse_([this](const std::wstring& why) { Fail(why, kInputStoppedExitCode); }) {
  theRunner = this;
}

void ScriptRunner::ClientStarted() {
  ++startsSeen_;
  if (startsSeen_ == 1) {
    SetTimer(nullptr, 0, kTickMilliseconds, OnTimer);
    const UniqueHandle watchdog(CreateThread(nullptr, 0, Watchdog, this, 0, nullptr));
  }
}

void ScriptRunner::ClientClosed(int pluginsStayedLoaded) {
  // A plug-in left in the process would keep what it knew: the next start would prove nothing.
  if (startsAwaited_ > startsSeen_ && pluginsStayedLoaded > 0) {
    Fail(std::to_wstring(pluginsStayedLoaded) + L" plug-in DLL(s) stayed loaded after the client closed");
  }
}

bool ScriptRunner::WantsRestart() {
  if (startsAwaited_ > startsSeen_) return true;
  if (!closing_) {
    LogFailure(currentLine_, L"the client closed before the script ended");
    exitCode_ = 1;
  }
  over_ = true;
  return false;
}

void ScriptRunner::WaitFor(DWORD milliseconds) {
  waitStart_ = GetTickCount();
  waitLength_ = milliseconds;
  waiting_ = true;
  awaitedDone_ = nullptr;
}

void ScriptRunner::WaitUntil(std::function<bool()> done, DWORD limit, const std::wstring& awaited) {
  WaitFor(limit);
  awaitedDone_ = std::move(done);
  awaited_ = awaited;
}

void ScriptRunner::ThenSend(std::function<void()> rest) { rest_ = std::move(rest); }

void ScriptRunner::CloseAndRestart() {
  startsAwaited_ = startsSeen_ + 1;
  ClickCloseButton();
}

void CALLBACK ScriptRunner::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (theRunner == nullptr) return;
  if (!Guarded(L"the script runner", [] { theRunner->Tick(); })) theRunner->Fail(L"a step threw");
}

DWORD WINAPI ScriptRunner::Watchdog(LPVOID runner) {
  ScriptRunner& self = *static_cast<ScriptRunner*>(runner);
  const DWORD start = GetTickCount();
  while (!self.over_) {
    if (GetTickCount() - start > self.timeLimit_) {
      LogFailure(self.currentLine_,
                 L"the run did not end within " + std::to_wstring(self.timeLimit_ / 1000) + L" seconds; it hangs");
      ExitEarly(3);
    }
    Sleep(200);
  }
  return 0;
}

void ScriptRunner::Tick() {
  if (busy_ || closing_) return;
  busy_ = true;
  while (Ready()) {
    NoteOpenWindows();
    if (rest_) {
      const std::function<void()> rest = std::move(rest_);
      rest_ = nullptr;
      rest();
      break;
    }
    if (next_ >= steps_.size()) {
      Finish();
      break;
    }
    const ScriptStep& step = steps_[next_++];
    currentLine_ = step.line;
    if (step.verb != L"echo") Log().Line(L"> " + step.text);
    if (FindVerb(step.verb)->handler(*this, step) != StepOutcome::kDone) break;
  }
  busy_ = false;
}

std::wstring ScriptRunner::FolderDirectory(const std::wstring& folderId) const {
  const bool mailbox = !folderId.empty() && folderId.back() == L'\\';
  return storeRoot_ + L"\\" + (mailbox ? folderId.substr(0, folderId.size() - 1) : folderId);
}

std::wstring ScriptRunner::BesideStore() const {
  const size_t end = storeRoot_.find_last_not_of(L'\\');
  const size_t slash = end == std::wstring::npos ? end : storeRoot_.rfind(L'\\', end);
  return slash == std::wstring::npos ? L"." : storeRoot_.substr(0, slash);
}

bool ScriptRunner::Ready() {
  if (startsSeen_ < startsAwaited_ || ClientWindow::Active() == nullptr) return false;
  // A folder still being read would make the next step's outcome depend on the machine's speed.
  if (ClientWindow::Active()->IsReading()) return false;
  if (DialogAboutToShowOrGo()) return false;
  if (waiting_) {
    const bool timeUp = GetTickCount() - waitStart_ >= waitLength_;
    if (awaitedDone_) {
      if (!awaitedDone_()) {
        if (timeUp) Fail(L"waited " + std::to_wstring(waitLength_ / 1000) + L" seconds for " + awaited_ + L" in vain");
        return false;
      }
      awaitedDone_ = nullptr;
    } else if (!timeUp) {
      return false;
    }
    waiting_ = false;
  }
  return ClientMayBeInFront();
}

// Input goes to the window in front. While there is none (a start or restart under way), the
// client's may yet come: wait a few seconds for it. Another program's window in front is for
// the input itself to find, at the moment it would be sent; the runner never takes the front back.
bool ScriptRunner::ClientMayBeInFront() {
  if (WindowInFront() != Foreground::kNoWindow) {
    noWindowInFront_ = false;
    return true;
  }
  if (!noWindowInFront_) {
    noWindowInFront_ = true;
    noWindowInFrontSince_ = GetTickCount();
  }
  return GetTickCount() - noWindowInFrontSince_ >= kNoWindowInFrontWait;
}

void ScriptRunner::Fail(const std::wstring& problem, UINT exitCode) {
  LogFailure(currentLine_, problem);
  over_ = true;
  LogStoreState(storeRoot_, L"the store on disk when the run failed");
  ExitEarly(exitCode);
}

void ScriptRunner::NoteOpenWindows() {
  HWND dialog = OpenDialog();
  if (dialog == nullptr || dialog == lastSeenWindow_) return;
  lastSeenWindow_ = dialog;
  if (!IsMessageBox(dialog)) {
    Log().Line(L"  a dialog is shown: \"" + TextOf(dialog) + L"\"");
    return;
  }
  Log().Line(L"  a message box is shown: caption \"" + TextOf(dialog) + L"\", icon " +
             MessageBoxIcon(dialog) + L", text:");
  const std::wstring text = MessageBoxText(dialog);
  size_t start = 0;
  while (true) {
    const size_t end = text.find(L'\n', start);
    Log().Line(L"    | " + text.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
}

void ScriptRunner::RequireNothingOpen(const wchar_t* action) {
  if (OpenMenuWindow() != nullptr) Fail(std::wstring(L"cannot ") + action + L": a popup menu is open");
  if (HWND dialog = OpenDialog()) {
    Fail(std::wstring(L"cannot ") + action + L": \"" + TextOf(dialog) + L"\" is open" +
         (IsMessageBox(dialog) ? L" (\"" + Escaped(MessageBoxText(dialog)) + L"\")" : L""));
  }
}

void ScriptRunner::Finish() {
  RequireNothingOpen(L"end the script");
  Log().Line(L"> (the script has ended: a click on the close button closes the client)");
  closing_ = true;
  ClickCloseButton();
}

// The user's way out that works whichever pane has the focus (Wine's tree view keeps Alt+F4 to
// itself).
void ScriptRunner::ClickCloseButton() {
  HWND main = ClientWindow::Active()->main();
  RECT window = {};
  GetWindowRect(main, &window);
  const int y = window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  for (int x = window.right - 1; x > window.left; x -= 2) {
    if (SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
      mouse_.Click(POINT{x - GetSystemMetrics(SM_CXSIZE) / 4, y}, MouseButton::kLeft, 1, 0);
      return;
    }
  }
  Fail(L"the main window shows no close button");
}
