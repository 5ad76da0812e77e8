// The actions of the script language: user input into the client's windows, menus and boxes,
// and the steps that are no input.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <iterator>

#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/input/ScreenCapture.h"
#include "sandbox/input/ScreenQueries.h"
#include "sandbox/script/KeyNames.h"
#include "sandbox/script/PaneNames.h"
#include "sandbox/script/ScriptRunner.h"
#include "sandbox/script/ScriptVerbs.h"
#include "sandbox/script/StoreReport.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/testmail/GeneratedMail.h"
#include "sandbox/window/ClientWindow.h"

namespace {

// ---- Input ---------------------------------------------------------------------------------------

StepOutcome ClickMessage(ScriptRunner& runner, const std::wstring& fileName, MouseButton button, int clicks,
                         WORD heldKey) {
  // Finds the row by the message's file name, then clicks the point RowOnScreen gives for that
  // row. heldKey 0 means that no key is held.
  const ClientWindow& client = *ClientWindow::Active();
  const int row = client.RowOfMessage(fileName);
  if (row < 0) runner.Fail(L"the message list shows no " + fileName);
  runner.mouse().Click(RowOnScreen(client.list(), row), button, clicks, heldKey);
  return StepOutcome::kInputSent;
}

// The folder text goes through ToAnsi because TreeItemOf takes narrow text; a folder the tree does
// not show fails the step.
StepOutcome ClickFolder(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"click a folder");
  const ClientWindow& client = *ClientWindow::Active();
  HTREEITEM item = client.TreeItemOf(ToAnsi(step.rest));
  if (item == nullptr) runner.Fail(L"the folder tree shows no folder " + step.rest);
  runner.mouse().Click(FolderOnScreen(client.tree(), item), MouseButton::kLeft, 1, 0);
  return StepOutcome::kInputSent;
}

// The message names are separate words: "select a b c" clicks a, then Ctrl+clicks b and c, so each
// click adds to the selection.
StepOutcome SelectMessages(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"select messages");
  // A click on the first, Ctrl+click on each further one.
  for (size_t i = 0; i < step.words.size(); ++i) {
    ClickMessage(runner, step.words[i], MouseButton::kLeft, 1, i == 0 ? 0 : VK_CONTROL);
  }
  return StepOutcome::kInputSent;
}

// A click or double-click on a message's row, with a modifier held (or none); `action` names it
// when a menu or box is still open.
StepOutcome ClickRowHolding(ScriptRunner& runner, const ScriptStep& step, const wchar_t* action, int clicks,
                            WORD heldKey) {
  // Takes step.rest, the text after the verb, as one file name, unlike SelectMessages, which takes
  // one word per message.
  runner.RequireNothingOpen(action);
  return ClickMessage(runner, step.rest, MouseButton::kLeft, clicks, heldKey);
}

// A click with Shift held selects from the anchor to the row; with Ctrl held it flips the row alone.
StepOutcome ShiftClick(ScriptRunner& runner, const ScriptStep& step) {
  return ClickRowHolding(runner, step, L"Shift+click a message", 1, VK_SHIFT);
}

StepOutcome CtrlClick(ScriptRunner& runner, const ScriptStep& step) {
  return ClickRowHolding(runner, step, L"Ctrl+click a message", 1, VK_CONTROL);
}

// Three forms. "right-click tree Inbox" clicks the folder named by the text after "tree".
// "right-click list m1" clicks that message's row. A bare "right-click list" clicks a row that is
// already selected.
StepOutcome RightClick(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"right-click");
  const ClientWindow& client = *ClientWindow::Active();
  if (step.words[0] == L"tree") {
    if (step.words.size() < 2) runner.Fail(L"right-click tree needs a folder");
    HTREEITEM item = client.TreeItemOf(ToAnsi(TextAfterFirstWord(step)));
    if (item == nullptr) runner.Fail(L"the folder tree shows no such folder");
    runner.mouse().Click(FolderOnScreen(client.tree(), item), MouseButton::kRight, 1, 0);
    return StepOutcome::kInputSent;
  }
  if (step.words[0] != L"list") runner.Fail(L"right-click what? \"list\" or \"tree\"");
  if (step.words.size() >= 2) return ClickMessage(runner, step.words[1], MouseButton::kRight, 1, 0);
  // Starting the search at -1 means row 0 is looked at first, so this is the lowest selected row.
  const int row = ListView_GetNextItem(client.list(), -1, LVNI_SELECTED);
  if (row < 0) runner.Fail(L"no message is selected to right-click");
  runner.mouse().Click(RowOnScreen(client.list(), row), MouseButton::kRight, 1, 0);
  return StepOutcome::kInputSent;
}

// A popup menu must already be open here, so unlike most input this does not call
// RequireNothingOpen.
StepOutcome PickMenuItem(ScriptRunner& runner, const ScriptStep& step) {
  HWND menuWindow = OpenMenuWindow();
  if (menuWindow == nullptr) runner.Fail(L"no popup menu is open to pick from");
  HMENU menu = MenuShownBy(menuWindow);
  const int position = FindMenuItem(menu, step.rest);
  if (position < 0) runner.Fail(L"the open menu has no item \"" + step.rest + L"\"");
  RECT rect = {};
  // With a null window, GetMenuItemRect finds the popup's own window. The rectangle comes in
  // screen coordinates, so its center is where the mouse goes.
  if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &rect)) {
    runner.Fail(L"the menu item has no place on the screen");
  }
  bool separator = false;
  // The position and label go to the transcript before the click, so a run that fails later still
  // shows which item was hit.
  Log().Line(L"  click on item " + std::to_wstring(position) + L" \"" + MenuLabel(menu, position, &separator) + L"\"");
  runner.mouse().Click(CenterOf(rect), MouseButton::kLeft, 1, 0);
  return StepOutcome::kInputSent;
}

StepOutcome OpenMenuBarItem(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"open the menu bar");
  HWND main = ClientWindow::Active()->main();
  HMENU bar = GetMenu(main);
  const int position = FindMenuItem(bar, step.rest);
  if (position < 0) runner.Fail(L"the menu bar has no item \"" + step.rest + L"\"");
  RECT rect = {};
  // The bar is part of the main window, so that window is passed here rather than null.
  GetMenuItemRect(main, bar, static_cast<UINT>(position), &rect);
  runner.mouse().Click(CenterOf(rect), MouseButton::kLeft, 1, 0);
  return StepOutcome::kInputSent;
}

// Runs before the script starts, which is why PressKey can parse the same word again without
// looking at the result.
bool IsKeyName(const ScriptStep& step, std::wstring* problem) {
  KeyCombination combination;
  if (ParseKeyCombination(step.words[0], &combination)) return true;
  *problem = L"unknown key \"" + step.words[0] + L"\"";
  return false;
}

StepOutcome PressKey(ScriptRunner& runner, const ScriptStep& step) {
  KeyCombination combination;
  ParseKeyCombination(step.words[0], &combination);  // the parser has checked the name
  // The transcript notes the focused window before the key goes out, so a failure can be matched
  // with where the key went.
  Log().Line(L"  the keyboard focus is on " + FocusName());
  runner.keyboard().Press(combination);
  return StepOutcome::kInputSent;
}

StepOutcome DoubleClick(ScriptRunner& runner, const ScriptStep& step) {
  return ClickRowHolding(runner, step, L"double-click", 2, 0);
}

StepOutcome AltDoubleClick(ScriptRunner& runner, const ScriptStep& step) {
  return ClickRowHolding(runner, step, L"Alt+double-click", 2, VK_MENU);
}

StepOutcome CtrlDoubleClick(ScriptRunner& runner, const ScriptStep& step) {
  return ClickRowHolding(runner, step, L"Ctrl+double-click", 2, VK_CONTROL);
}

// IsPaneName has passed words[0] before the run, so ClientWindowNamed finds a pane. The click
// lands in the middle of that pane's window rectangle.
StepOutcome ClickPane(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"click into a pane");
  RECT rect = {};
  GetWindowRect(ClientWindowNamed(step.words[0]), &rect);
  runner.mouse().Click(CenterOf(rect), MouseButton::kLeft, 1, 0);
  return StepOutcome::kInputSent;
}

// words[1] is read without a size check, relying on the two words the verb table asks for. The
// position must be a whole number of pixels.
bool IsSplitterAndPosition(const ScriptStep& step, std::wstring* problem) {
  if ((step.words[0] == L"tree-list" || step.words[0] == L"list-preview") && IsWholeNumber(step.words[1])) {
    return true;
  }
  *problem = L"drag-splitter takes tree-list or list-preview and a position in pixels";
  return false;
}

bool IsWidthAndHeight(const ScriptStep& step, std::wstring* problem) {
  if (IsWholeNumber(step.words[0]) && IsWholeNumber(step.words[1])) return true;
  *problem = L"resize takes a width and a height in pixels";
  return false;
}

// Where the panes' room starts on the screen: the main window's client area.
POINT RoomOrigin() {
  POINT origin = {0, 0};
  ClientToScreen(ClientWindow::Active()->main(), &origin);
  return origin;
}

// The splitter is grabbed midway across the gap between two panes and dropped so that the first
// pane's far edge lands `wanted` pixels into the room. For example, with the room starting at x
// 100, the tree's right edge at 300 (200 into the room) and 250 wanted, the drop point is 50
// pixels right of the grab point.
StepOutcome DragSplitter(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"drag a splitter");
  const ClientWindow& client = *ClientWindow::Active();
  const int wanted = std::stoi(step.words[1]);
  const POINT origin = RoomOrigin();
  RECT first = {}, second = {};
  POINT grab = {}, drop = {};
  if (step.words[0] == L"tree-list") {
    GetWindowRect(client.tree(), &first);
    GetWindowRect(client.list(), &second);
    grab = POINT{(first.right + second.left) / 2, (first.top + first.bottom) / 2};
    drop = POINT{grab.x + wanted - (first.right - origin.x), grab.y};
  } else {
    GetWindowRect(client.list(), &first);
    GetWindowRect(client.preview(), &second);
    grab = POINT{(first.left + first.right) / 2, (first.bottom + second.top) / 2};
    drop = POINT{grab.x, grab.y + wanted - (first.bottom - origin.y)};
  }
  // With the tree beside the list the vertical difference is negative, and with the list above the
  // preview the horizontal one is. So in that layout this tests the gap that the grab point sits
  // in, and fails when the panes touch or overlap.
  if (second.left - first.right <= 0 && second.top - first.bottom <= 0) {
    runner.Fail(L"no gap between the panes to grab");
  }
  // The button goes down now and the move and release follow in a later send, so the client sees
  // the press before the mouse moves. drop is copied into the lambda, while runner is held by
  // reference.
  runner.mouse().Press(grab);
  runner.ThenSend([&runner, drop] { runner.mouse().MoveAndRelease(drop); });
  return StepOutcome::kInputSent;
}

// The main window's lower right corner, where a user grabs it to change its size.
bool SizingCorner(HWND main, POINT* corner) {
  RECT window = {};
  GetWindowRect(main, &window);
  for (int inset = 1; inset <= 8; ++inset) {
    const POINT at{window.right - inset, window.bottom - inset};
    if (SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTBOTTOMRIGHT) {
      *corner = at;
      return true;
    }
  }
  return false;
}

StepOutcome Resize(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"resize the window");
  HWND main = ClientWindow::Active()->main();
  POINT corner = {};
  if (!SizingCorner(main, &corner)) runner.Fail(L"the main window shows no corner to grab");
  RECT window = {};
  GetWindowRect(main, &window);
  // The corner moves by the wanted outer size minus the present one. For example, a window 800
  // wide that should be 1000 wide has its corner dropped 200 pixels to the right, and a smaller
  // wanted size gives a move to the left or up.
  const POINT drop{corner.x + std::stoi(step.words[0]) - (window.right - window.left),
                   corner.y + std::stoi(step.words[1]) - (window.bottom - window.top)};
  runner.mouse().Press(corner);
  runner.ThenSend([&runner, drop] { runner.mouse().MoveAndRelease(drop); });
  return StepOutcome::kInputSent;
}

// Clicks the middle of the button that FindButton matches to step.rest, in whatever box or dialog
// OpenDialog finds open.
StepOutcome AnswerDialog(ScriptRunner& runner, const ScriptStep& step) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr) runner.Fail(L"no message box or dialog is open to answer");
  HWND button = FindButton(dialog, step.rest);
  if (button == nullptr) runner.Fail(L"the open window has no button \"" + step.rest + L"\"");
  RECT rect = {};
  GetWindowRect(button, &rect);
  runner.mouse().Click(CenterOf(rect), MouseButton::kLeft, 1, 0);
  return StepOutcome::kInputSent;
}

StepOutcome Restart(ScriptRunner& runner, const ScriptStep&) {
  runner.RequireNothingOpen(L"close the client");
  Log().Line(L"  a click on the close button closes the client; then it starts again");
  // Returns kWaiting, as Wait and StartInputLogger do, after handing the runner something to wait
  // for.
  runner.CloseAndRestart();
  return StepOutcome::kWaiting;
}

// ---- Another program in front ----------------------------------------------------------------------

constexpr DWORD kLongestWaitForTheLogger = 10 * 1000;

// The running executable's path, cut at its last backslash. With a null module handle,
// GetModuleFileNameW reports the process's own executable.
std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\'));
}

bool IsLoggerPlace(const ScriptStep& step, std::wstring* problem) {
  if (step.words.empty() || step.words[0] == L"on-top") return true;
  *problem = L"start-input-logger takes nothing or on-top";
  return false;
}

// Starts testdata/input_logger.cpp's program from the sandbox's own folder: its window takes the
// front, or with on-top covers the screen without taking the focus. It logs every key and click
// it gets beside the store, where run-scenario reads it.
StepOutcome StartInputLogger(ScriptRunner& runner, const ScriptStep& step) {
  // IsLoggerPlace lets through only no word or on-top, so any word here means on-top.
  const bool onTop = !step.words.empty();
  const std::wstring program = ProgramFolder() + L"\\input_logger.exe";
  const std::wstring log = runner.BesideStore() + L"\\input-logger.txt";
  // The logger gets the log path, this process's id and its placement as words. The line is kept
  // in a writable string because CreateProcessW may change the buffer it is given.
  std::wstring commandLine = L"\"" + program + L"\" \"" + log + L"\" " + std::to_wstring(GetCurrentProcessId()) +
                             (onTop ? L" on-top" : L" front");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    runner.Fail(L"could not start " + program);
  }
  // These owners close both handles when the step returns. The logger keeps running and is found
  // again through its process id.
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  Log().Line(L"  started " + program + L"; what it receives goes to " + log);
  const DWORD processId = started.dwProcessId;
  const POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  // In front means the foreground window is the logger's. On top means the window under the
  // screen's middle is the logger's, since in that case the logger does not take the focus.
  auto inPlace = [processId, onTop, middle] {
    return BelongsToProcess(onTop ? WindowFromPoint(middle) : GetForegroundWindow(), processId);
  };
  // Waits at most kLongestWaitForTheLogger, ten seconds as counted in thousands, before the wait
  // gives up with this description.
  runner.WaitUntil(inPlace, kLongestWaitForTheLogger, L"the input logger's window to come in place");
  return StepOutcome::kWaiting;
}

// ---- No input: waiting, pictures, the world changing behind the client's back ----------------------

// As a client that unloads its plug-ins before its windows go: whatever input comes meanwhile
// goes through what the plug-ins left on the windows.
StepOutcome UnloadPlugins(ScriptRunner& runner, const ScriptStep&) {
  runner.RequireNothingOpen(L"unload the plug-ins");
  Log().Line(L"  the plug-ins are told to exit and unloaded; the window stays");
  // Runs each plug-in's exit callback and then frees each DLL, while the client's windows stay
  // open for the steps that follow.
  ClientWindow::Active()->plugins().ExitAndUnloadAll();
  return StepOutcome::kDone;
}

StepOutcome Wait(ScriptRunner& runner, const ScriptStep& step) {
  // The text is read as a decimal number that stops at the first character that is not a digit;
  // text that does not start with a number gives 0.
  runner.WaitFor(static_cast<DWORD>(std::wcstoul(step.rest.c_str(), nullptr, 10)));
  return StepOutcome::kWaiting;
}

StepOutcome Capture(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring path = WindowsPath(step.rest);
  int width = 0, height = 0;
  // CaptureScreenToPng reports failure as a text that is not empty, and fills in the width and
  // height for the transcript line.
  const std::wstring problem = CaptureScreenToPng(path, &width, &height);
  if (!problem.empty()) runner.Fail(L"the screen could not be saved to " + path + L": " + problem);
  Log().Line(L"  the screen (" + std::to_wstring(width) + L"x" + std::to_wstring(height) + L") is saved to " + path);
  return StepOutcome::kDone;
}

StepOutcome DeleteOnDisk(ScriptRunner& runner, const ScriptStep& step) {
  // Removes the folder's whole directory tree while the client runs, without telling the client.
  const std::wstring directory = runner.FolderDirectory(step.rest);
  if (!DeleteDirectoryTree(directory)) runner.Fail(L"could not delete " + directory);
  Log().Line(L"  behind the client's back, " + directory + L" is deleted from the disk");
  return StepOutcome::kDone;
}

StepOutcome MakeMessages(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring directory = runner.FolderDirectory(step.words[0]);
  // wcstol gives 0 for a word that is no number, and the check below then fails with that word
  // quoted.
  const int count = static_cast<int>(std::wcstol(step.words[1].c_str(), nullptr, 10));
  if (count <= 0) runner.Fail(L"make-messages needs a count above 0, not " + step.words[1]);
  std::wstring problem;
  if (!WriteGeneratedMessages(directory, count, &problem)) runner.Fail(problem);
  Log().Line(L"  behind the client's back, " + std::to_wstring(count) + L" messages are written to " + directory);
  return StepOutcome::kDone;
}

StepOutcome ScrollList(ScriptRunner& runner, const ScriptStep& step) {
  runner.RequireNothingOpen(L"scroll the message list");
  const ClientWindow& client = *ClientWindow::Active();
  const int row = client.RowOfMessage(step.rest);
  if (row < 0) runner.Fail(L"the message list shows no " + step.rest);
  // As the scroll bar would: by whole rows, until the row is the top one or the list's end shows.
  RECT rect = {};
  ListView_GetItemRect(client.list(), 0, &rect, LVIR_BOUNDS);
  // ListView_Scroll takes pixels, which a report view rounds to whole rows, so the row distance is
  // multiplied by one row's height. For example, with top row 3, wanted row 10 and rows 17 pixels
  // high, the list scrolls 119 pixels down. Near the end of the list the control stops early.
  ListView_Scroll(client.list(), 0, (row - ListView_GetTopIndex(client.list())) * (rect.bottom - rect.top));
  // Logs the top row as the list reports it afterwards, which may differ from the row that was
  // asked for.
  Log().Line(L"  the list is scrolled: its top row is " + std::to_wstring(ListView_GetTopIndex(client.list())));
  return StepOutcome::kDone;
}

StepOutcome SetRegistry(ScriptRunner& runner, const ScriptStep& step) {
  // The first word names the value and the rest of the line is its text, which may be empty since
  // the verb asks for only one word.
  const std::wstring& name = step.words[0];
  const std::wstring text = TextAfterFirstWord(step);
  if (!WriteSettingsValue(name, text)) runner.Fail(L"could not write " + name);
  Log().Line(L"  behind the client's back, " + name + L" is set to \"" + text + L"\"");
  return StepOutcome::kDone;
}

StepOutcome Echo(ScriptRunner&, const ScriptStep& step) {
  // An empty line, then the text between == marks, sets a section apart in the transcript.
  Log().Line(L"");
  Log().Line(L"== " + step.rest + L" ==");
  return StepOutcome::kDone;
}

// Name, the fewest words it takes, a check of its words before the run (or null), its handler.
constexpr Verb kActions[] = {
    {{L"folder", 1, nullptr}, ClickFolder},
    {{L"select", 1, nullptr}, SelectMessages},
    {{L"shift-click", 1, nullptr}, ShiftClick},
    {{L"ctrl-click", 1, nullptr}, CtrlClick},
    {{L"right-click", 1, nullptr}, RightClick},
    {{L"pick", 1, nullptr}, PickMenuItem},
    {{L"menubar", 1, nullptr}, OpenMenuBarItem},
    {{L"key", 1, IsKeyName}, PressKey},
    {{L"double-click", 1, nullptr}, DoubleClick},
    {{L"alt-double-click", 1, nullptr}, AltDoubleClick},
    {{L"ctrl-double-click", 1, nullptr}, CtrlDoubleClick},
    {{L"answer", 1, nullptr}, AnswerDialog},
    {{L"click", 1, IsPaneName}, ClickPane},
    {{L"drag-splitter", 2, IsSplitterAndPosition}, DragSplitter},
    {{L"resize", 2, IsWidthAndHeight}, Resize},
    {{L"restart", 0, nullptr}, Restart},
    {{L"unload-plugins", 0, nullptr}, UnloadPlugins},
    {{L"start-input-logger", 0, IsLoggerPlace}, StartInputLogger},
    {{L"wait", 1, nullptr}, Wait},
    {{L"capture", 1, nullptr}, Capture},
    {{L"delete-on-disk", 1, nullptr}, DeleteOnDisk},
    {{L"make-messages", 2, nullptr}, MakeMessages},
    {{L"scroll-list", 1, nullptr}, ScrollList},
    {{L"set-registry", 1, nullptr}, SetRegistry},
    {{L"echo", 0, nullptr}, Echo},
};

}  // namespace

// Built from the whole array between std::begin and std::end, so a verb added to kActions needs no
// change here.
VerbTable ActionVerbs() { return {std::begin(kActions), std::end(kActions)}; }
