/*
 * Drives the running client through a script by sending it real keyboard and mouse input and then
 * checking what it shows. Parse turns the script's UTF-8 text into steps whose verbs are found in
 * kVerbs. The constructor makes this runner the one that the thread timer reaches through
 * theRunner. ClientStarted starts that timer and a watchdog thread. On each tick, Tick runs steps
 * in order while Ready allows: a step that returns kDone lets the next one run at once, while a
 * step that sends input or waits ends the tick so the client can handle it first. Every mismatch
 * goes through Fail, which logs it and ends the process.
 */
#include "sandbox/ScriptRunner.h"

#include <commctrl.h>

#include <algorithm>

#include "sandbox/Boundary.h"
#include "sandbox/ClientWindow.h"
#include "sandbox/MailStore.h"
#include "sandbox/ScreenCapture.h"
#include "sandbox/StoreReport.h"
#include "sandbox/TextCodec.h"
#include "sandbox/Transcript.h"

namespace {

// OnTimer is a plain callback with no context argument, so it reaches the runner through this
// pointer, which the constructor sets.
ScriptRunner* theRunner = nullptr;

// The timer period: after a step sends input, the next step runs no sooner than the next tick,
// which comes at least this many milliseconds later.
constexpr UINT kTickMilliseconds = 10;
// Only a guard against a run that hangs; a normal script ends in seconds.
constexpr DWORD kRunLimitMilliseconds = 180000;
// IsMessageBox treats a dialog that has a child with this id as a message box, and the box's text
// is read from that child.
constexpr int kMessageBoxTextId = 0xFFFF;
// These are the button codes for Click: kRightButton presses the right button, and any other value
// presses the left one.
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;

// ---- What is on the screen ---------------------------------------------------------------------

struct ClassSearch {
  const wchar_t* className;
  HWND found;
};

// An EnumThreadWindows callback. Returning FALSE stops the enumeration at the first visible window
// of the wanted class; class names are read into a 64-char buffer.
BOOL CALLBACK FindVisibleOfClass(HWND window, LPARAM search) {
  ClassSearch& wanted = *reinterpret_cast<ClassSearch*>(search);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, wanted.className) == 0 && IsWindowVisible(window)) {
    wanted.found = window;
    return FALSE;
  }
  return TRUE;
}

// The topmost visible window of this thread of a class: "#32768" a popup menu, "#32770" a
// dialog or message box.
HWND OpenWindowOfClass(const wchar_t* className) {
  // The result is null when this thread has no visible window of that class.
  ClassSearch search{className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The counterpart of FindVisibleOfClass: it stops at the first window of the dialog class that is
// not visible.
BOOL CALLBACK FindHiddenDialog(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, L"#32770") != 0 || IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// A dialog box is shown only once its modal loop first finds the queue empty, and a timer can
// come before that; a dialog of this thread that exists but is hidden is about to show or go.
bool DialogAboutToShowOrGo() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindHiddenDialog, reinterpret_cast<LPARAM>(&found));
  return found != nullptr;
}

HWND OpenMenuWindow() { return OpenWindowOfClass(L"#32768"); }
HWND OpenDialog() { return OpenWindowOfClass(L"#32770"); }
// This tests only for the child id, so any dialog that has such a child counts as a message box.
bool IsMessageBox(HWND dialog) { return GetDlgItem(dialog, kMessageBoxTextId) != nullptr; }

// The buffer has room for the terminator, and it is cut to the count actually copied, because the
// reported length can be larger; a failed read gives an empty text.
std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

// A label as the user reads it: access-key ampersands gone, a tab shown as a space.
std::wstring ReadableLabel(const std::wstring& label) {
  // For example, &Delete<tab>Del becomes Delete Del. An && pair leaves one '&', because the first
  // is skipped and the next character is appended, and a lone '&' at the end is kept.
  std::wstring shown;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == L'&' && i + 1 < label.size()) ++i;
    shown += label[i] == L'\t' ? L' ' : label[i];
  }
  return shown;
}

// Message texts in a script write a line feed as \n.
std::wstring Unescape(const std::wstring& text) {
  // Only the pair backslash-n is turned into a line feed; every other backslash passes through.
  // Escaped does the reverse for log lines.
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) out += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
  return out;
}

// Stops at the first visible child with the SS_ICON style and asks that child for its icon.
BOOL CALLBACK FindShownIcon(HWND child, LPARAM found) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  if ((style & SS_TYPEMASK) != SS_ICON || (style & WS_VISIBLE) == 0) return TRUE;
  *reinterpret_cast<HICON*>(found) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  return FALSE;
}

// The icon is named by comparing handles with those LoadIconW gives for the system icons. No
// visible icon gives none, and any other handle gives other; ExpectIcon compares scripts against
// these names.
std::wstring MessageBoxIcon(HWND box) {
  HICON shown = nullptr;
  EnumChildWindows(box, FindShownIcon, reinterpret_cast<LPARAM>(&shown));
  if (shown == nullptr) return L"none";
  const struct {
    LPCWSTR id;
    const wchar_t* name;
  } kIcons[] = {{IDI_WARNING, L"warning"}, {IDI_INFORMATION, L"information"},
                {IDI_ERROR, L"error"}, {IDI_QUESTION, L"question"}};
  for (const auto& icon : kIcons) {
    if (LoadIconW(nullptr, icon.id) == shown) return icon.name;
  }
  return L"other";
}

// Every text a dialog shows: its controls' texts and the cells of its list views.
BOOL CALLBACK CollectTexts(HWND child, LPARAM out) {
  // Every child's text is added, even an empty one. For a list view, every row and header column
  // adds a cell read into 512 chars, so ExpectDialogText can find text that appears only in a
  // list.
  auto& texts = *reinterpret_cast<std::vector<std::wstring>*>(out);
  texts.push_back(TextOf(child));
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (lstrcmpW(name, WC_LISTVIEWW) != 0) return TRUE;
  const int columns = Header_GetItemCount(ListView_GetHeader(child));
  for (int row = 0; row < ListView_GetItemCount(child); ++row) {
    for (int column = 0; column < columns; ++column) {
      wchar_t cell[512] = {};
      ListView_GetItemText(child, row, column, cell, 512);
      texts.push_back(cell);
    }
  }
  return TRUE;
}

// EnumChildWindows also visits grandchildren, so texts inside group boxes and nested panes are
// included.
std::vector<std::wstring> DialogTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

struct ButtonSearch {
  std::wstring label;
  HWND found;
};

// Only visible children of the Button class, matched without regard to case, are candidates. Their
// labels must equal the script's text exactly once access keys are removed, so a script writes Yes
// for &Yes.
BOOL CALLBACK FindButton(HWND child, LPARAM wanted) {
  auto& search = *reinterpret_cast<ButtonSearch*>(wanted);
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (lstrcmpiW(name, L"Button") == 0 && IsWindowVisible(child) &&
      ReadableLabel(TextOf(child)) == search.label) {
    search.found = child;
    return FALSE;
  }
  return TRUE;
}

// The item is addressed by position. At most 255 characters of its text are read, and whether it
// is a separator comes back through the out parameter.
std::wstring MenuLabel(HMENU menu, int position, bool* separator) {
  wchar_t text[256] = {};
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 255;
  GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  *separator = (info.fType & MFT_SEPARATOR) != 0;
  return ReadableLabel(text);
}

// The first item whose label contains `label`, or -1.
int FindMenuItem(HMENU menu, const std::wstring& label) {
  // Matching is by substring, so Move finds a label such as Move to folder. Separators are skipped
  // and the earliest match wins.
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    bool separator = false;
    const std::wstring text = MenuLabel(menu, position, &separator);
    if (!separator && text.find(label) != std::wstring::npos) return position;
  }
  return -1;
}

POINT CenterOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// Names the focused window for the log by comparing it with the client's panes. Any other window
// is named by its class, and no focus at all gives nothing.
std::wstring FocusName() {
  HWND focus = GetFocus();
  ClientWindow* client = ClientWindow::Active();
  if (focus == nullptr) return L"nothing";
  if (client != nullptr && focus == client->list()) return L"the message list";
  if (client != nullptr && focus == client->tree()) return L"the folder tree";
  if (client != nullptr && focus == client->preview()) return L"the preview pane";
  if (client != nullptr && focus == client->main()) return L"the main window";
  wchar_t name[64] = {};
  GetClassNameW(focus, name, 64);
  return std::wstring(L"a ") + name + L" window";
}

// ---- Keys ----------------------------------------------------------------------------------------

struct NamedKey {
  const wchar_t* name;
  WORD key;
};

// Names are compared with case; Del and Esc are aliases of Delete and Escape and map to the same
// key codes.
constexpr NamedKey kNamedKeys[] = {
    {L"Delete", VK_DELETE}, {L"Del", VK_DELETE},     {L"Enter", VK_RETURN},   {L"Escape", VK_ESCAPE},
    {L"Esc", VK_ESCAPE},    {L"Tab", VK_TAB},        {L"Space", VK_SPACE},    {L"Backspace", VK_BACK},
    {L"Insert", VK_INSERT}, {L"Home", VK_HOME},      {L"End", VK_END},        {L"PageUp", VK_PRIOR},
    {L"PageDown", VK_NEXT}, {L"Up", VK_UP},          {L"Down", VK_DOWN},      {L"Left", VK_LEFT},
    {L"Right", VK_RIGHT},   {L"F1", VK_F1},          {L"F2", VK_F2},          {L"F3", VK_F3},
    {L"F4", VK_F4},         {L"F5", VK_F5},          {L"F6", VK_F6},          {L"F7", VK_F7},
    {L"F8", VK_F8},         {L"F9", VK_F9},          {L"F10", VK_F10},        {L"F11", VK_F11},
    {L"F12", VK_F12},       {L"Apps", VK_APPS},
};

constexpr NamedKey kModifiers[] = {{L"Alt", VK_MENU}, {L"Ctrl", VK_CONTROL}, {L"Shift", VK_SHIFT}};

bool IsExtendedKey(WORD key) {
  return key == VK_DELETE || key == VK_INSERT || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
         key == VK_NEXT || key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
         key == VK_APPS;
}

// "Alt+Delete", "1", "Ctrl+Shift+F10", "Numpad1": the key and the modifiers held with it.
bool ParseKeyCombination(const std::wstring& text, WORD* key, std::vector<WORD>* modifiers) {
  // Splits at every '+', so Ctrl+Shift+F10 gives Ctrl, Shift and F10. Every part but the last must
  // be a modifier, kept in the order written. A trailing '+' leaves an empty last part, which
  // matches no key, so the result is false.
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find(L'+', start);
    parts.push_back(text.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start));
    if (plus == std::wstring::npos) break;
    start = plus + 1;
  }
  modifiers->clear();
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const NamedKey* modifier = nullptr;
    for (const NamedKey& candidate : kModifiers) {
      if (parts[i] == candidate.name) modifier = &candidate;
    }
    if (modifier == nullptr) return false;
    modifiers->push_back(modifier->key);
  }
  const std::wstring& name = parts.back();
  for (const NamedKey& candidate : kNamedKeys) {
    if (name == candidate.name) {
      *key = candidate.key;
      return true;
    }
  }
  // Only capital letters are accepted, since their character codes are the virtual-key codes of
  // the letter keys.
  if (name.size() == 1 && ((name[0] >= L'0' && name[0] <= L'9') || (name[0] >= L'A' && name[0] <= L'Z'))) {
    *key = static_cast<WORD>(name[0]);  // the main keyboard's digit and letter keys
    return true;
  }
  // For example, Numpad7 gives VK_NUMPAD0 + 7.
  if (name.size() == 7 && name.compare(0, 6, L"Numpad") == 0 && name[6] >= L'0' && name[6] <= L'9') {
    *key = static_cast<WORD>(VK_NUMPAD0 + (name[6] - L'0'));
    return true;
  }
  return false;
}

// The scan code comes from the current keyboard layout, and the extended flag is set for the keys
// IsExtendedKey names, so the arrows and their block are not read as keypad keys.
INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

void SendInputs(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The modifiers go down in the order written, then the key is pressed and released, then the
// modifiers come up in reverse order. Everything goes out in one SendInput call, so the events are
// not mixed with other input.
void SendKeyCombination(WORD key, const std::vector<WORD>& modifiers) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
    inputs.push_back(KeyInput(*modifier, true));
  }
  SendInputs(inputs);
}

// Words are joined with single spaces, and an empty list is written as (none), so logs never show
// an empty text.
std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text.empty() ? L"(none)" : text;
}

// Scripts write folder ids as wide text, while the client compares them as ANSI bytes.
std::string FolderId(const std::wstring& scriptText) { return ToAnsi(scriptText); }

// "NAME TEXT...": the text, spaces and all; empty when there is none.
std::wstring TextAfterFirstWord(const ScriptStep& step) {
  // Skips the first word and the blanks after it, so for set-registry Name a b the text is a b,
  // inner spaces kept.
  const size_t start = step.rest.find_first_not_of(L" \t", step.words[0].size());
  return start == std::wstring::npos ? std::wstring() : step.rest.substr(start);
}

}  // namespace

// ---- The language ----------------------------------------------------------------------------------

const ScriptRunner::Verb ScriptRunner::kVerbs[] = {
    {L"folder", 1, &ScriptRunner::ClickFolder},
    {L"select", 1, &ScriptRunner::SelectMessages},
    {L"right-click", 1, &ScriptRunner::RightClick},
    {L"pick", 1, &ScriptRunner::PickMenuItem},
    {L"menubar", 1, &ScriptRunner::OpenMenuBarItem},
    {L"key", 1, &ScriptRunner::PressKey},
    {L"double-click", 1, &ScriptRunner::DoubleClick},
    {L"alt-double-click", 1, &ScriptRunner::AltDoubleClick},
    {L"answer", 1, &ScriptRunner::AnswerDialog},
    {L"restart", 0, &ScriptRunner::Restart},
    {L"wait", 1, &ScriptRunner::Wait},
    {L"capture", 1, &ScriptRunner::Capture},
    {L"delete-on-disk", 1, &ScriptRunner::DeleteOnDisk},
    {L"set-registry", 1, &ScriptRunner::SetRegistry},
    {L"echo", 0, &ScriptRunner::Echo},
    {L"expect-msgbox", 1, &ScriptRunner::ExpectMessageBox},
    {L"expect-icon", 1, &ScriptRunner::ExpectIcon},
    {L"expect-nothing-open", 0, &ScriptRunner::ExpectNothingOpen},
    {L"expect-files", 1, &ScriptRunner::ExpectFiles},
    {L"expect-list", 0, &ScriptRunner::ExpectList},
    {L"expect-current", 1, &ScriptRunner::ExpectCurrent},
    {L"expect-registry", 1, &ScriptRunner::ExpectRegistry},
    {L"expect-no-registry", 1, &ScriptRunner::ExpectNoRegistry},
    {L"expect-status", 1, &ScriptRunner::ExpectStatus},
    {L"expect-dialog-text", 1, &ScriptRunner::ExpectDialogText},
    {L"expect-menu-next", 2, &ScriptRunner::ExpectMenuNext},
};

// A linear search by exact name; null means the verb is unknown.
const ScriptRunner::Verb* ScriptRunner::FindVerb(const std::wstring& name) {
  for (const Verb& verb : kVerbs) {
    if (name == verb.name) return &verb;
  }
  return nullptr;
}

// A leading BOM is dropped. Lines are counted from 1, blank and comment lines included, so errors
// name the file's own line. A line that is blank or starts with '#' after its indentation is
// skipped. Parsing stops with an error at the first bad line, and the steps already added stay in
// steps.
bool ScriptRunner::Parse(const std::string& utf8, std::vector<ScriptStep>* steps, std::wstring* error) {
  std::wstring text = FromUtf8(utf8);
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  size_t start = 0;
  int line = 0;
  // The <= test also reads a last line that has no LF; a final LF gives one more, empty, line,
  // which is skipped.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring raw = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == L'\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(L" \t");
    if (first == std::wstring::npos || raw[first] == L'#') continue;
    raw = raw.substr(first);
    while (!raw.empty() && (raw.back() == L' ' || raw.back() == L'\t')) raw.pop_back();

    ScriptStep step;
    step.line = line;
    step.text = raw;
    const size_t verbEnd = raw.find_first_of(L" \t");
    step.verb = raw.substr(0, verbEnd);
    if (verbEnd != std::wstring::npos) {
      // Trailing blanks are already trimmed, so something other than a blank follows verbEnd and
      // the search finds it. Words are split at runs of blanks while rest keeps the text exactly
      // as written.
      step.rest = raw.substr(raw.find_first_not_of(L" \t", verbEnd));
      size_t at = 0;
      while (at < step.rest.size()) {
        const size_t wordEnd = step.rest.find_first_of(L" \t", at);
        step.words.push_back(step.rest.substr(at, wordEnd - at));
        if (wordEnd == std::wstring::npos) break;
        at = step.rest.find_first_not_of(L" \t", wordEnd);
      }
    }
    const Verb* verb = FindVerb(step.verb);
    if (verb == nullptr) {
      *error = L"line " + std::to_wstring(line) + L": unknown action \"" + step.verb + L"\"";
      return false;
    }
    // Only a minimum is checked; more words are allowed, and verbs that read rest see them all.
    if (static_cast<int>(step.words.size()) < verb->minimumWords) {
      *error = L"line " + std::to_wstring(line) + L": \"" + step.verb + L"\" needs " +
               std::to_wstring(verb->minimumWords) + L" argument(s)";
      return false;
    }
    // Key names are checked here so that a misspelt key stops the script before any input is sent;
    // PressKey parses the name again and ignores the result.
    if (step.verb == L"key") {
      WORD key = 0;
      std::vector<WORD> modifiers;
      if (!ParseKeyCombination(step.words[0], &key, &modifiers)) {
        *error = L"line " + std::to_wstring(line) + L": unknown key \"" + step.words[0] + L"\"";
        return false;
      }
    }
    steps->push_back(step);
  }
  return true;
}

// ---- Running -------------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, const std::wstring& storeRoot)
    : steps_(std::move(steps)), storeRoot_(storeRoot) {
  theRunner = this;
}

// The timer and the watchdog start only on the first start, so a restart does not create a second
// of either. The timer has no window and is handled by this thread's message loop. The thread
// handle is closed at once, which leaves the thread running.
void ScriptRunner::ClientStarted() {
  ++startsSeen_;
  if (startsSeen_ == 1) {
    SetTimer(nullptr, 0, kTickMilliseconds, OnTimer);
    CloseHandle(CreateThread(nullptr, 0, Watchdog, this, 0, nullptr));
  }
}

// startsAwaited_ exceeds startsSeen_ only after a restart step, so plug-ins that stay loaded are
// checked only when the client is about to start again.
void ScriptRunner::ClientClosed(int pluginsStayedLoaded) {
  // A plug-in left in the process would keep what it knew: the next start would prove nothing.
  if (startsAwaited_ > startsSeen_ && pluginsStayedLoaded > 0) {
    Fail(std::to_wstring(pluginsStayedLoaded) + L" plug-in DLL(s) stayed loaded after the client closed");
  }
}

// True while a restart is pending. Otherwise the run is over, and a close that Finish did not
// start (closing_ unset) is reported as a failure with exit code 1.
bool ScriptRunner::WantsRestart() {
  if (startsAwaited_ > startsSeen_) return true;
  if (!closing_) {
    Log().Line(L"FAILED (line " + std::to_wstring(currentLine_) + L"): the client closed before the script ended");
    exitCode_ = 1;
  }
  over_ = true;
  return false;
}

void CALLBACK ScriptRunner::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (theRunner == nullptr) return;
  // An exception from a step is caught by Guarded, and the run then fails on the line that was
  // running.
  if (!Guarded(L"the script runner", [] { theRunner->Tick(); })) theRunner->Fail(L"a step threw");
}

// Polls over_ every 200 ms. The unsigned subtraction of tick counts stays right across a counter
// wrap. On timeout the process ends with code 3 straight from this thread, without Fail's store
// report.
DWORD WINAPI ScriptRunner::Watchdog(LPVOID runner) {
  ScriptRunner& self = *static_cast<ScriptRunner*>(runner);
  const DWORD start = GetTickCount();
  while (!self.over_) {
    if (GetTickCount() - start > kRunLimitMilliseconds) {
      Log().Line(L"FAILED (line " + std::to_wstring(self.currentLine_) + L"): the run did not end within " +
                 std::to_wstring(kRunLimitMilliseconds / 1000) + L" seconds; it hangs");
      ExitProcess(3);
    }
    Sleep(200);
  }
  return 0;
}

void ScriptRunner::Tick() {
  // busy_ keeps a nested tick from starting steps while a tick is already running them, and
  // closing_ stops all steps once Finish has clicked the close button.
  if (busy_ || closing_) return;
  busy_ = true;
  // Steps run back to back while each returns kDone. next_ is advanced before the handler runs, so
  // a step that ends the tick is not run again.
  while (Ready()) {
    NoteOpenWindows();
    if (next_ >= steps_.size()) {
      Finish();
      break;
    }
    const ScriptStep& step = steps_[next_++];
    currentLine_ = step.line;
    if (step.verb != L"echo") Log().Line(L"> " + step.text);
    // The lookup cannot fail here, because Parse keeps only steps whose verbs are known.
    if ((this->*FindVerb(step.verb)->handler)(step) != Outcome::kDone) break;
  }
  busy_ = false;
}

// Steps wait until the awaited start has happened and a client window exists, while a hidden
// dialog exists, and until a wait has run out. For example, after wait 500, every tick within 500
// ms of waitStart_ returns false.
bool ScriptRunner::Ready() {
  if (startsSeen_ < startsAwaited_ || ClientWindow::Active() == nullptr) return false;
  if (DialogAboutToShowOrGo()) return false;
  if (waiting_) {
    if (GetTickCount() - waitStart_ < waitLength_) return false;
    waiting_ = false;
  }
  return true;
}

// over_ is set before the process ends so the watchdog loop stops. The store's state on disk goes
// into the log. Fail never returns, so a handler goes on past a check only when the check held.
void ScriptRunner::Fail(const std::wstring& problem) {
  Log().Line(L"FAILED (line " + std::to_wstring(currentLine_) + L"): " + problem);
  over_ = true;
  LogStoreState(storeRoot_, L"the store on disk when the run failed");
  ExitProcess(1);
}

// Each dialog is logged once, because its handle is remembered in lastSeenWindow_. A message box's
// text is split at each line feed so every line gets its own | prefix.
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
  const std::wstring text = TextOf(GetDlgItem(dialog, kMessageBoxTextId));
  size_t start = 0;
  while (true) {
    const size_t end = text.find(L'\n', start);
    Log().Line(L"    | " + text.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
}

void ScriptRunner::RequireNothingOpen(const wchar_t* action) {
  // A popup menu is checked before a dialog, and either one makes the step fail.
  if (HWND menu = OpenMenuWindow()) {
    (void)menu;
    Fail(std::wstring(L"cannot ") + action + L": a popup menu is open");
  }
  if (HWND dialog = OpenDialog()) {
    Fail(std::wstring(L"cannot ") + action + L": \"" + TextOf(dialog) + L"\" is open" +
         (IsMessageBox(dialog) ? L" (\"" + Escaped(TextOf(GetDlgItem(dialog, kMessageBoxTextId))) + L"\")" : L""));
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
  // y lies in the middle of the caption bar. The scan moves left from the right edge two pixels at
  // a time, asking the window's own hit test. The first HTCLOSE point is near the right edge of
  // the button, so the click moves a quarter of a button width to the left. If no point hits, the
  // run fails.
  HWND main = ClientWindow::Active()->main();
  RECT window = {};
  GetWindowRect(main, &window);
  const int y = window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  for (int x = window.right - 1; x > window.left; x -= 2) {
    if (SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
      Click(POINT{x - GetSystemMetrics(SM_CXSIZE) / 4, y}, kLeftButton, 1, 0);
      return;
    }
  }
  Fail(L"the main window shows no close button");
}

namespace {

// A button sent together with the move can land where the pointer was before under an X server,
// so the button waits until the pointer is seen to rest on its target.
void MovePointerTo(POINT screen) {
  // Absolute mouse coordinates run from 0 to 65535, and the division rounds up so that the point
  // maps back to the intended pixel. For example, with a width of 1366, x 100 gives 4798 instead
  // of 4797.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (screen.x * 65536 + width - 1) / width;
  move.mi.dy = (screen.y * 65536 + height - 1) / height;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof(INPUT));
  // Five readings in a row within one pixel are needed, and the move is sent again whenever the
  // pointer is off target. After 100 tries of 10 ms each, the button is sent anyway.
  constexpr int kSightingsNeeded = 5, kMostTries = 100;
  int sightings = 0;
  for (int tries = 0; tries < kMostTries && sightings < kSightingsNeeded; ++tries) {
    POINT now = {};
    GetCursorPos(&now);
    if (std::abs(now.x - screen.x) <= 1 && std::abs(now.y - screen.y) <= 1) {
      ++sightings;
    } else {
      sightings = 0;
      SendInput(1, &move, sizeof(INPUT));
    }
    if (sightings < kSightingsNeeded) Sleep(10);
  }
}

}  // namespace

// A click within 4 pixels of the previous one moves 8 pixels right, so (202,101) after (200,100)
// becomes (210,101). A requested double-click sends both presses in one batch, and a modifier is
// held around all of them.
void ScriptRunner::Click(POINT screen, int button, int clicks, WORD modifier) {
  // Two clicks close together in place and time make a double-click; keep separate clicks apart.
  if (std::abs(screen.x - lastClick_.x) <= 4 && std::abs(screen.y - lastClick_.y) <= 4) screen.x += 8;
  lastClick_ = screen;
  MovePointerTo(screen);
  std::vector<INPUT> inputs;
  if (modifier != 0) inputs.push_back(KeyInput(modifier, false));
  for (int i = 0; i < clicks; ++i) {
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = button == kRightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs.push_back(press);
    press.mi.dwFlags = button == kRightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    inputs.push_back(press);
  }
  if (modifier != 0) inputs.push_back(KeyInput(modifier, true));
  SendInputs(inputs);
}

namespace {

// Where a user would click a folder of the tree: the middle of its label, scrolled into view.
POINT OnScreen(HWND tree, HTREEITEM item) {
  // The item is scrolled into view first so that its label rectangle is on the screen; TRUE asks
  // for the label's rectangle only, not the whole row.
  TreeView_EnsureVisible(tree, item);
  RECT rect = {};
  TreeView_GetItemRect(tree, item, &rect, TRUE);
  POINT at = CenterOf(rect);
  ClientToScreen(tree, &at);
  return at;
}

}  // namespace

// ---- Actions -------------------------------------------------------------------------------------

ScriptRunner::Outcome ScriptRunner::ClickFolder(const ScriptStep& step) {
  // The whole rest of the line is the folder id, so ids that contain spaces work. kInputSent ends
  // the tick so the client can handle the click.
  RequireNothingOpen(L"click a folder");
  ClientWindow& client = *ClientWindow::Active();
  HTREEITEM item = client.TreeItemOf(FolderId(step.rest));
  if (item == nullptr) Fail(L"the folder tree shows no folder " + step.rest);
  Click(OnScreen(client.tree(), item), kLeftButton, 1, 0);
  return Outcome::kInputSent;
}

// The row is found by file name, scrolled fully into view, and clicked in the middle of its label,
// converted to screen coordinates.
ScriptRunner::Outcome ScriptRunner::ClickMessage(const std::wstring& fileName, int button, int clicks,
                                                 WORD modifier) {
  ClientWindow& client = *ClientWindow::Active();
  const int row = client.RowOfMessage(fileName);
  if (row < 0) Fail(L"the message list shows no " + fileName);
  ListView_EnsureVisible(client.list(), row, FALSE);
  RECT rect = {};
  ListView_GetItemRect(client.list(), row, &rect, LVIR_LABEL);
  POINT at = CenterOf(rect);
  ClientToScreen(client.list(), &at);
  Click(at, button, clicks, modifier);
  return Outcome::kInputSent;
}

// Each click is a separate batch of input. Because they all go out within one step, the client
// handles them only after the tick ends.
ScriptRunner::Outcome ScriptRunner::SelectMessages(const ScriptStep& step) {
  RequireNothingOpen(L"select messages");
  // A click on the first, Ctrl+click on each further one.
  for (size_t i = 0; i < step.words.size(); ++i) {
    ClickMessage(step.words[i], kLeftButton, 1, i == 0 ? 0 : VK_CONTROL);
  }
  return Outcome::kInputSent;
}

// tree FOLDER clicks a folder; list FILE clicks that row; list alone clicks the first selected
// row.
ScriptRunner::Outcome ScriptRunner::RightClick(const ScriptStep& step) {
  RequireNothingOpen(L"right-click");
  ClientWindow& client = *ClientWindow::Active();
  if (step.words[0] == L"tree") {
    if (step.words.size() < 2) Fail(L"right-click tree needs a folder");
    // The folder id is all the text after the blank that follows tree; the check above makes sure
    // there is such text.
    HTREEITEM item = client.TreeItemOf(FolderId(step.rest.substr(step.rest.find_first_of(L" \t") + 1)));
    if (item == nullptr) Fail(L"the folder tree shows no such folder");
    Click(OnScreen(client.tree(), item), kRightButton, 1, 0);
    return Outcome::kInputSent;
  }
  if (step.words[0] != L"list") Fail(L"right-click what? \"list\" or \"tree\"");
  if (step.words.size() >= 2) return ClickMessage(step.words[1], kRightButton, 1, 0);
  const int row = ListView_GetNextItem(client.list(), -1, LVNI_SELECTED);
  if (row < 0) Fail(L"no message is selected to right-click");
  RECT rect = {};
  ListView_GetItemRect(client.list(), row, &rect, LVIR_LABEL);
  POINT at = CenterOf(rect);
  ClientToScreen(client.list(), &at);
  Click(at, kRightButton, 1, 0);
  return Outcome::kInputSent;
}

// The menu handle is asked from the open popup window, and the item is found by substring. Its
// rectangle, asked with no owner window, is used as screen coordinates. The matched position and
// label are logged because a substring can match an item other than the one intended.
ScriptRunner::Outcome ScriptRunner::PickMenuItem(const ScriptStep& step) {
  HWND menuWindow = OpenMenuWindow();
  if (menuWindow == nullptr) Fail(L"no popup menu is open to pick from");
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  const int position = FindMenuItem(menu, step.rest);
  if (position < 0) Fail(L"the open menu has no item \"" + step.rest + L"\"");
  RECT rect = {};
  if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &rect)) Fail(L"the menu item has no place on the screen");
  bool separator = false;
  Log().Line(L"  click on item " + std::to_wstring(position) + L" \"" + MenuLabel(menu, position, &separator) + L"\"");
  Click(CenterOf(rect), kLeftButton, 1, 0);
  return Outcome::kInputSent;
}

// The bar belongs to the client's main window, and the item's rectangle is asked relative to that
// window.
ScriptRunner::Outcome ScriptRunner::OpenMenuBarItem(const ScriptStep& step) {
  RequireNothingOpen(L"open the menu bar");
  ClientWindow& client = *ClientWindow::Active();
  HMENU bar = GetMenu(client.main());
  const int position = FindMenuItem(bar, step.rest);
  if (position < 0) Fail(L"the menu bar has no item \"" + step.rest + L"\"");
  RECT rect = {};
  GetMenuItemRect(client.main(), bar, static_cast<UINT>(position), &rect);
  Click(CenterOf(rect), kLeftButton, 1, 0);
  return Outcome::kInputSent;
}

// Parse has already checked the name, so key is always set here. The focus is logged because keys
// go wherever the focus is.
ScriptRunner::Outcome ScriptRunner::PressKey(const ScriptStep& step) {
  WORD key = 0;
  std::vector<WORD> modifiers;
  ParseKeyCombination(step.words[0], &key, &modifiers);
  Log().Line(L"  the keyboard focus is on " + FocusName());
  SendKeyCombination(key, modifiers);
  return Outcome::kInputSent;
}

// The whole rest of the line is taken as the file name.
ScriptRunner::Outcome ScriptRunner::DoubleClick(const ScriptStep& step) {
  RequireNothingOpen(L"double-click");
  return ClickMessage(step.rest, kLeftButton, 2, 0);
}

ScriptRunner::Outcome ScriptRunner::AltDoubleClick(const ScriptStep& step) {
  RequireNothingOpen(L"Alt+double-click");
  return ClickMessage(step.rest, kLeftButton, 2, VK_MENU);
}

// The button's window rectangle is already in screen coordinates, so its center is clicked without
// conversion.
ScriptRunner::Outcome ScriptRunner::AnswerDialog(const ScriptStep& step) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr) Fail(L"no message box or dialog is open to answer");
  ButtonSearch search{step.rest, nullptr};
  EnumChildWindows(dialog, FindButton, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) Fail(L"the open window has no button \"" + step.rest + L"\"");
  RECT rect = {};
  GetWindowRect(search.found, &rect);
  Click(CenterOf(rect), kLeftButton, 1, 0);
  return Outcome::kInputSent;
}

// With startsAwaited_ one above the count, Ready holds every later step until ClientStarted counts
// the new start, and WantsRestart answers yes when the client closes.
ScriptRunner::Outcome ScriptRunner::Restart(const ScriptStep&) {
  RequireNothingOpen(L"close the client");
  Log().Line(L"  a click on the close button closes the client; then it starts again");
  startsAwaited_ = startsSeen_ + 1;
  ClickCloseButton();
  return Outcome::kWaiting;
}

// The length is in milliseconds. Text that is not a number gives 0, so the next ready tick goes
// on.
ScriptRunner::Outcome ScriptRunner::Wait(const ScriptStep& step) {
  waitStart_ = GetTickCount();
  waitLength_ = static_cast<DWORD>(std::wcstoul(step.rest.c_str(), nullptr, 10));
  waiting_ = true;  // the client goes on handling its messages meanwhile
  return Outcome::kWaiting;
}

// kDone lets the next step run in the same tick, since saving the screen sends nothing to the
// client.
ScriptRunner::Outcome ScriptRunner::Capture(const ScriptStep& step) {
  const std::wstring path = WindowsPath(step.rest);
  int width = 0, height = 0;
  const std::wstring problem = CaptureScreenToPng(path, &width, &height);
  if (!problem.empty()) Fail(L"the screen could not be saved to " + path + L": " + problem);
  Log().Line(L"  the screen (" + std::to_wstring(width) + L"x" + std::to_wstring(height) + L") is saved to " + path);
  return Outcome::kDone;
}

ScriptRunner::Outcome ScriptRunner::DeleteOnDisk(const ScriptStep& step) {
  std::wstring id = step.rest;
  if (!id.empty() && id.back() == L'\\') id.pop_back();
  const std::wstring directory = storeRoot_ + L"\\" + id;
  if (!DeleteDirectoryTree(directory)) Fail(L"could not delete " + directory);
  Log().Line(L"  behind the client's back, " + directory + L" is deleted from the disk");
  return Outcome::kDone;
}

// The first word names the value, and the rest, inner spaces included, is its text.
ScriptRunner::Outcome ScriptRunner::SetRegistry(const ScriptStep& step) {
  const std::wstring& name = step.words[0];
  const std::wstring text = TextAfterFirstWord(step);
  if (!WriteSettingsValue(name, text)) Fail(L"could not write " + name);
  Log().Line(L"  behind the client's back, " + name + L" is set to \"" + text + L"\"");
  return Outcome::kDone;
}

// Tick logs no > line for echo, so this writes a blank line and a banner instead.
ScriptRunner::Outcome ScriptRunner::Echo(const ScriptStep& step) {
  Log().Line(L"");
  Log().Line(L"== " + step.rest + L" ==");
  return Outcome::kDone;
}

// ---- Expectations ----------------------------------------------------------------------------------

ScriptRunner::Outcome ScriptRunner::ExpectMessageBox(const ScriptStep& step) {
  // The box's text must equal the script's text exactly once \n is unescaped; on a mismatch the
  // box's line feeds are escaped for the log.
  HWND dialog = OpenDialog();
  if (dialog == nullptr || !IsMessageBox(dialog)) Fail(L"no message box is open");
  const std::wstring shown = TextOf(GetDlgItem(dialog, kMessageBoxTextId));
  if (shown != Unescape(step.rest)) Fail(L"the message box says \"" + Escaped(shown) + L"\"");
  Log().Line(L"  ok: that message box is open");
  return Outcome::kDone;
}

// The script names the icon as MessageBoxIcon does: none, warning, information, error, question or
// other.
ScriptRunner::Outcome ScriptRunner::ExpectIcon(const ScriptStep& step) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr || !IsMessageBox(dialog)) Fail(L"no message box is open");
  const std::wstring icon = MessageBoxIcon(dialog);
  if (icon != step.rest) Fail(L"the message box's icon is " + icon);
  Log().Line(L"  ok: icon " + icon);
  return Outcome::kDone;
}

ScriptRunner::Outcome ScriptRunner::ExpectNothingOpen(const ScriptStep&) {
  RequireNothingOpen(L"find nothing open");
  Log().Line(L"  ok: no menu, message box or dialog is open");
  return Outcome::kDone;
}

// The first word is the folder id and the rest are the file names expected in it. Only the
// expected names are sorted, and MessageFileNames' list is compared with them element by element.
// The folder must exist on disk.
ScriptRunner::Outcome ScriptRunner::ExpectFiles(const ScriptStep& step) {
  std::wstring id = step.words[0];
  std::vector<std::wstring> expected(step.words.begin() + 1, step.words.end());
  std::sort(expected.begin(), expected.end());
  const std::wstring directory = storeRoot_ + L"\\" + (id.back() == L'\\' ? id.substr(0, id.size() - 1) : id);
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(L"the folder " + id + L" is not on the disk");
  const std::vector<std::wstring> found = MessageFileNames(directory);
  if (found != expected) Fail(id + L" holds " + Joined(found) + L", not " + Joined(expected));
  Log().Line(L"  ok: on disk, " + id + L" holds " + Joined(found));
  return Outcome::kDone;
}

// The list must match in order and in number, and a step with no words expects an empty list.
ScriptRunner::Outcome ScriptRunner::ExpectList(const ScriptStep& step) {
  const std::vector<std::wstring> shown = ClientWindow::Active()->ListedFileNames();
  if (shown != step.words) Fail(L"the message list shows " + Joined(shown));
  Log().Line(L"  ok: the message list shows " + Joined(shown));
  return Outcome::kDone;
}

// The client's current folder id and the tree's selected item must both name the folder.
ScriptRunner::Outcome ScriptRunner::ExpectCurrent(const ScriptStep& step) {
  ClientWindow& client = *ClientWindow::Active();
  const std::string wanted = FolderId(step.rest);
  const std::string current = client.CurrentFolderId();
  if (current != wanted) Fail(L"the current folder is " + FromAnsi(current));
  if (TreeView_GetSelection(client.tree()) != client.TreeItemOf(wanted)) {
    Fail(L"the folder tree does not show " + step.rest + L" selected");
  }
  Log().Line(L"  ok: the current folder is " + step.rest);
  return Outcome::kDone;
}

// The value must exist as text and equal everything after the first word exactly.
ScriptRunner::Outcome ScriptRunner::ExpectRegistry(const ScriptStep& step) {
  const std::wstring& name = step.words[0];
  const std::wstring wanted = TextAfterFirstWord(step);
  std::wstring value;
  if (!ReadSettingsValue(name, &value)) Fail(L"the settings key has no text value " + name);
  if (value != wanted) Fail(name + L" is \"" + value + L"\"");
  Log().Line(L"  ok: " + name + L" = \"" + value + L"\"");
  return Outcome::kDone;
}

ScriptRunner::Outcome ScriptRunner::ExpectNoRegistry(const ScriptStep& step) {
  std::wstring value;
  if (ReadSettingsValue(step.words[0], &value)) Fail(step.words[0] + L" is \"" + value + L"\"");
  Log().Line(L"  ok: no value " + step.words[0]);
  return Outcome::kDone;
}

// The step passes when the status bar contains the text anywhere.
ScriptRunner::Outcome ScriptRunner::ExpectStatus(const ScriptStep& step) {
  const std::wstring status = ClientWindow::Active()->StatusText();
  if (status.find(step.rest) == std::wstring::npos) Fail(L"the status bar says \"" + status + L"\"");
  Log().Line(L"  ok: the status bar says \"" + status + L"\"");
  return Outcome::kDone;
}

// The first collected text that contains the wanted text, with \n unescaped, passes the step and
// is logged.
ScriptRunner::Outcome ScriptRunner::ExpectDialogText(const ScriptStep& step) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr) Fail(L"no dialog is open");
  const std::wstring wanted = Unescape(step.rest);
  for (const std::wstring& text : DialogTexts(dialog)) {
    if (text.find(wanted) != std::wstring::npos) {
      Log().Line(L"  ok: the dialog shows \"" + text + L"\"");
      return Outcome::kDone;
    }
  }
  Fail(L"the dialog shows no \"" + step.rest + L"\"");
}

// The anchor is the first item whose label contains the first word. The next item that is not a
// separator must contain the second word. When no item follows the anchor, the step fails.
ScriptRunner::Outcome ScriptRunner::ExpectMenuNext(const ScriptStep& step) {
  HWND menuWindow = OpenMenuWindow();
  if (menuWindow == nullptr) Fail(L"no popup menu is open");
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  const int anchor = FindMenuItem(menu, step.words[0]);
  if (anchor < 0) Fail(L"the open menu has no item \"" + step.words[0] + L"\"");
  const int count = GetMenuItemCount(menu);
  for (int position = anchor + 1; position < count; ++position) {
    bool separator = false;
    const std::wstring label = MenuLabel(menu, position, &separator);
    if (separator) continue;
    if (label.find(step.words[1]) == std::wstring::npos) {
      Fail(L"after \"" + step.words[0] + L"\" comes \"" + label + L"\"");
    }
    Log().Line(L"  ok: \"" + label + L"\" follows the item \"" + step.words[0] + L"\"");
    return Outcome::kDone;
  }
  Fail(L"no item follows \"" + step.words[0] + L"\"");
}
