// The expectations of the script language: each checks the state now, and a failed one ends the
// run with the store's state in the transcript.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/input/ScreenQueries.h"
#include "sandbox/script/PaneNames.h"
#include "sandbox/script/ScriptRunner.h"
#include "sandbox/script/ScriptVerbs.h"
#include "sandbox/script/StoreReport.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/window/ClientWindow.h"

namespace {

// Words joined by single spaces. An empty list gives "(none)", so a failure line never ends in a
// blank.
std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text.empty() ? L"(none)" : text;
}

// The folder's directory; a folder missing from the disk fails the run.
std::wstring FolderOnDisk(ScriptRunner& runner, const std::wstring& folderId) {
  // A missing directory fails the run, so an expectation of no files cannot pass for a folder that
  // is gone from the disk.
  const std::wstring directory = runner.FolderDirectory(folderId);
  if (GetFileAttributesW(directory.c_str()) == INVALID_FILE_ATTRIBUTES) {
    runner.Fail(L"the folder " + folderId + L" is not on the disk");
  }
  return directory;
}

// The open message box; fails the run when there is none.
HWND RequireMessageBox(ScriptRunner& runner) {
  HWND dialog = OpenDialog();
  // An open dialog that is not a message box fails as well.
  if (dialog == nullptr || !IsMessageBox(dialog)) runner.Fail(L"no message box is open");
  return dialog;
}

HMENU RequireOpenMenu(ScriptRunner& runner) {
  HWND menuWindow = OpenMenuWindow();
  if (menuWindow == nullptr) runner.Fail(L"no popup menu is open");
  return MenuShownBy(menuWindow);
}

StepOutcome ExpectMessageBox(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring shown = MessageBoxText(RequireMessageBox(runner));
  // The wanted text is unescaped first, so a script can write characters as escapes that a script
  // line cannot hold. The shown text is escaped back for the failure line.
  if (shown != Unescape(step.rest)) runner.Fail(L"the message box says \"" + Escaped(shown) + L"\"");
  Log().Line(L"  ok: that message box is open");
  return StepOutcome::kDone;
}

StepOutcome ExpectIcon(ScriptRunner& runner, const ScriptStep& step) {
  // Compared exactly as written, with no unescaping, against the name MessageBoxIcon gives.
  const std::wstring icon = MessageBoxIcon(RequireMessageBox(runner));
  if (icon != step.rest) runner.Fail(L"the message box's icon is " + icon);
  Log().Line(L"  ok: icon " + icon);
  return StepOutcome::kDone;
}

StepOutcome ExpectNothingOpen(ScriptRunner& runner, const ScriptStep&) {
  runner.RequireNothingOpen(L"find nothing open");
  Log().Line(L"  ok: no menu, message box or dialog is open");
  return StepOutcome::kDone;
}

// The wanted names are sorted, so a script may list them in any order. found is compared as
// MessageFileNames returns it, so a match also needs that list in sorted order. A step with only
// the folder id expects no message files.
StepOutcome ExpectFiles(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring& id = step.words[0];
  std::vector<std::wstring> expected(step.words.begin() + 1, step.words.end());
  std::sort(expected.begin(), expected.end());
  const std::wstring directory = FolderOnDisk(runner, id);
  const std::vector<std::wstring> found = MessageFileNames(directory);
  if (found != expected) runner.Fail(id + L" holds " + Joined(found) + L", not " + Joined(expected));
  Log().Line(L"  ok: on disk, " + id + L" holds " + Joined(found));
  return StepOutcome::kDone;
}

StepOutcome ExpectList(ScriptRunner& runner, const ScriptStep& step) {
  const std::vector<std::wstring> shown = ClientWindow::Active()->ListedFileNames();
  // Here order counts: the names must equal the words one for one, in the order ListedFileNames
  // gives them, and a step with no words expects an empty list.
  if (shown != step.words) runner.Fail(L"the message list shows " + Joined(shown));
  Log().Line(L"  ok: the message list shows " + Joined(shown));
  return StepOutcome::kDone;
}

// Two checks. The client's own current folder must be the one named, and the tree's selected item
// must be the same handle as the tree item of that folder.
StepOutcome ExpectCurrent(ScriptRunner& runner, const ScriptStep& step) {
  const ClientWindow& client = *ClientWindow::Active();
  const std::string wanted = ToAnsi(step.rest);
  const std::string current = client.CurrentFolderId();
  if (current != wanted) runner.Fail(L"the current folder is " + FromAnsi(current));
  if (TreeView_GetSelection(client.tree()) != client.TreeItemOf(wanted)) {
    runner.Fail(L"the folder tree does not show " + step.rest + L" selected");
  }
  Log().Line(L"  ok: the current folder is " + step.rest);
  return StepOutcome::kDone;
}

StepOutcome ExpectRegistry(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring& name = step.words[0];
  // The value's name is the first word and the wanted text is the rest of the line, so an empty
  // rest expects an empty text.
  const std::wstring wanted = TextAfterFirstWord(step);
  std::wstring value;
  // When ReadSettingsValue finds no text value, the step fails before any comparison.
  if (!ReadSettingsValue(name, &value)) runner.Fail(L"the settings key has no text value " + name);
  if (value != wanted) runner.Fail(name + L" is \"" + value + L"\"");
  Log().Line(L"  ok: " + name + L" = \"" + value + L"\"");
  return StepOutcome::kDone;
}

StepOutcome ExpectNoRegistry(ScriptRunner& runner, const ScriptStep& step) {
  std::wstring value;
  // Passes only when ReadSettingsValue finds nothing under that name; a value it finds, empty or
  // not, fails with its text quoted.
  if (ReadSettingsValue(step.words[0], &value)) runner.Fail(step.words[0] + L" is \"" + value + L"\"");
  Log().Line(L"  ok: no value " + step.words[0]);
  return StepOutcome::kDone;
}

StepOutcome ExpectStatus(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring status = ClientWindow::Active()->StatusText();
  // A part match: the status bar need only contain the text, so "3 messages" passes on "Inbox: 3
  // messages".
  if (status.find(step.rest) == std::wstring::npos) runner.Fail(L"the status bar says \"" + status + L"\"");
  Log().Line(L"  ok: the status bar says \"" + status + L"\"");
  return StepOutcome::kDone;
}

StepOutcome ExpectDialogText(ScriptRunner& runner, const ScriptStep& step) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr) runner.Fail(L"no dialog is open");
  const std::wstring wanted = Unescape(step.rest);
  // Each text of the dialog is searched for the wanted part, and the first one that holds it
  // passes the step.
  for (const std::wstring& text : DialogTexts(dialog)) {
    if (text.find(wanted) != std::wstring::npos) {
      Log().Line(L"  ok: the dialog shows \"" + text + L"\"");
      return StepOutcome::kDone;
    }
  }
  runner.Fail(L"the dialog shows no \"" + step.rest + L"\"");
}

// Looks past the named item for the next item that is not a separator, and checks that its label
// contains the second word. "expect-menu-next Copy Paste" passes when the first item after Copy,
// separators skipped, holds "Paste".
StepOutcome ExpectMenuNext(ScriptRunner& runner, const ScriptStep& step) {
  HMENU menu = RequireOpenMenu(runner);
  const int anchor = FindMenuItem(menu, step.words[0]);
  if (anchor < 0) runner.Fail(L"the open menu has no item \"" + step.words[0] + L"\"");
  const int count = GetMenuItemCount(menu);
  // Only the first item after the separators counts: a label without the word fails at once, with
  // no search further down.
  for (int position = anchor + 1; position < count; ++position) {
    bool separator = false;
    const std::wstring label = MenuLabel(menu, position, &separator);
    if (separator) continue;
    if (label.find(step.words[1]) == std::wstring::npos) {
      runner.Fail(L"after \"" + step.words[0] + L"\" comes \"" + label + L"\"");
    }
    Log().Line(L"  ok: \"" + label + L"\" follows the item \"" + step.words[0] + L"\"");
    return StepOutcome::kDone;
  }
  runner.Fail(L"no item follows \"" + step.words[0] + L"\"");
}

StepOutcome ExpectFileCount(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring directory = FolderOnDisk(runner, step.words[0]);
  // The count is compared as text, so "05" in a script never matches 5 files.
  const std::wstring count = std::to_wstring(MessageFileNames(directory).size());
  if (count != step.words[1]) runner.Fail(L"on disk, " + step.words[0] + L" holds " + count + L" messages");
  Log().Line(L"  ok: on disk, " + step.words[0] + L" holds " + count + L" messages");
  return StepOutcome::kDone;
}

StepOutcome ExpectListCount(ScriptRunner& runner, const ScriptStep& step) {
  // Counts every row in the list window, not only the rows on the screen, and compares the count
  // as text.
  const std::wstring count = std::to_wstring(ListView_GetItemCount(ClientWindow::Active()->list()));
  if (count != step.rest) runner.Fail(L"the message list shows " + count + L" rows");
  Log().Line(L"  ok: the message list shows " + count + L" rows");
  return StepOutcome::kDone;
}

// The client's selection is what the list window tells anyone who asks it.
std::vector<std::wstring> SelectedAsTheListWindowAgrees(ScriptRunner& runner) {
  ClientWindow& client = *ClientWindow::Active();
  const std::vector<std::wstring> selected = client.SelectedFileNames();
  const ListWindowSelection told = SelectionAsTheListWindowTells(client.list());
  if (!told.disagreement.empty()) runner.Fail(L"the message list window disagrees with itself: " + told.disagreement);
  std::vector<int> rows;
  // The row indexes of the client's names, in the client's order, must equal the rows the window
  // tells. The same set in another order also fails.
  for (const std::wstring& name : selected) rows.push_back(client.RowOfMessage(name));
  if (rows != told.rows) {
    runner.Fail(L"the message list window tells " + std::to_wstring(told.rows.size()) +
                L" selected rows, other than the client's " + Joined(selected));
  }
  return selected;
}

StepOutcome ExpectSelected(ScriptRunner& runner, const ScriptStep& step) {
  const std::vector<std::wstring> selected = SelectedAsTheListWindowAgrees(runner);
  // Order counts, as SelectedFileNames gives it, so the script must list the names in that order.
  if (selected != step.words) runner.Fail(L"selected in the message list: " + Joined(selected));
  Log().Line(L"  ok: selected in the message list: " + Joined(selected));
  return StepOutcome::kDone;
}

StepOutcome ExpectSelectedCount(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring count = std::to_wstring(SelectedAsTheListWindowAgrees(runner).size());
  if (count != step.rest) runner.Fail(count + L" messages are selected");
  Log().Line(L"  ok: " + count + L" messages are selected");
  return StepOutcome::kDone;
}

StepOutcome ExpectFocused(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring focused = ClientWindow::Active()->FocusedFileName();
  // An empty focused name shows as (none) in the failure line, so the line never ends in a blank.
  if (focused != step.rest) runner.Fail(L"the focused message is " + (focused.empty() ? L"(none)" : focused));
  Log().Line(L"  ok: the focused message is " + focused);
  return StepOutcome::kDone;
}

StepOutcome ExpectTop(ScriptRunner& runner, const ScriptStep& step) {
  const ClientWindow& client = *ClientWindow::Active();
  // An index outside the listed names, as on an empty list, shows as (none).
  const int top = ListView_GetTopIndex(client.list());
  const std::vector<std::wstring> listed = client.ListedFileNames();
  const std::wstring shown =
      top >= 0 && top < static_cast<int>(listed.size()) ? listed[static_cast<size_t>(top)] : L"(none)";
  if (shown != step.rest) runner.Fail(L"the message list's top row shows " + shown);
  Log().Line(L"  ok: the message list's top row shows " + shown);
  return StepOutcome::kDone;
}

bool IsFirstOrLast(const ScriptStep& step, std::wstring* problem) {
  if (step.words[0] == L"first" || step.words[0] == L"last") return true;
  *problem = L"expect-focused-on-screen takes first or last";
  return false;
}

// Page keys go to a row of the screen: which one depends on how many rows the list's height and
// font let it show, so a script names the place, not the message.
StepOutcome ExpectFocusedOnScreen(ScriptRunner& runner, const ScriptStep& step) {
  HWND list = ClientWindow::Active()->list();
  const int top = ListView_GetTopIndex(list);
  // ListView_GetCountPerPage counts the rows that fit whole. With top row 20 and 12 whole rows,
  // "first" wants row 20 and "last" wants row 31.
  const int wanted = step.words[0] == L"first" ? top : top + ListView_GetCountPerPage(list) - 1;
  // -1 when no row has the focus, which fails against any wanted row from 0 up.
  const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
  if (focused != wanted) {
    runner.Fail(L"the focused row is " + std::to_wstring(focused) + L"; the " + step.words[0] +
                L" whole row on the screen is " + std::to_wstring(wanted));
  }
  Log().Line(L"  ok: the focused row is the " + step.words[0] + L" whole row on the screen");
  return StepOutcome::kDone;
}

StepOutcome ExpectPreview(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring preview = ClientWindow::Active()->PreviewText();
  // A part match. Only the first 200 characters, escaped, go into the failure line.
  if (preview.find(step.rest) == std::wstring::npos) {
    runner.Fail(L"the preview shows \"" + Escaped(preview.substr(0, 200)) + L"\"");
  }
  Log().Line(L"  ok: the preview shows \"" + step.rest + L"\"");
  return StepOutcome::kDone;
}

StepOutcome ExpectKeyboardFocus(ScriptRunner& runner, const ScriptStep& step) {
  // FocusName is taken before the comparison, so the transcript names the focused window either
  // way.
  const std::wstring shown = FocusName();
  // Compares window handles: the focus must be on the pane's own window, so a focused child of
  // that pane fails.
  if (GetFocus() != ClientWindowNamed(step.words[0])) runner.Fail(L"the keyboard focus is on " + shown);
  Log().Line(L"  ok: the keyboard focus is on " + shown);
  return StepOutcome::kDone;
}

bool IsWindowAndPixels(const ScriptStep& step, std::wstring* problem) {
  // words[0] must first be a pane or "window", and then words[1] must be a whole number.
  if (!IsPaneOrWindowName(step, problem)) return false;
  if (IsWholeNumber(step.words[1])) return true;
  *problem = L"a size is a number of pixels";
  return false;
}

// The window's outer size, frame and all, as a user measures it on the screen.
SIZE WindowSize(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The width or height of a window on the screen, against the step's second word.
StepOutcome ExpectExtent(ScriptRunner& runner, const ScriptStep& step, bool width) {
  const SIZE size = WindowSize(ClientWindowNamed(step.words[0]));
  // The size is compared as decimal text with words[1], so a width of 800 matches only "800".
  const std::wstring shown = std::to_wstring(width ? size.cx : size.cy);
  const std::wstring said = L"the " + step.words[0] + L" is " + shown + (width ? L" pixels wide" : L" pixels high");
  if (shown != step.words[1]) runner.Fail(said);
  Log().Line(L"  ok: " + said);
  return StepOutcome::kDone;
}

StepOutcome ExpectWidth(ScriptRunner& runner, const ScriptStep& step) { return ExpectExtent(runner, step, true); }
StepOutcome ExpectHeight(ScriptRunner& runner, const ScriptStep& step) { return ExpectExtent(runner, step, false); }

// Edges may touch: a rectangle flush with the outer one's border still counts as inside.
bool Encloses(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The open dialog lies inside the main window, and each column of its list is at least as wide
// as its heading and its cells, so nothing shown there is cut.
StepOutcome ExpectDialogFits(ScriptRunner& runner, const ScriptStep&) {
  HWND dialog = OpenDialog();
  if (dialog == nullptr) runner.Fail(L"no dialog is open");
  RECT dialogRect = {}, mainRect = {};
  GetWindowRect(dialog, &dialogRect);
  GetWindowRect(ClientWindow::Active()->main(), &mainRect);
  // Compares outer rectangles, frames included, so a dialog whose frame crosses the main window's
  // edge fails.
  if (!Encloses(mainRect, dialogRect)) runner.Fail(L"the dialog reaches out of the main window");
  // Each column that ListColumnsOf finds in the dialog must be at least as wide as its widest
  // text; the first column too narrow fails with both widths.
  for (const ListColumn& column : ListColumnsOf(dialog)) {
    if (column.width < column.widestText) {
      runner.Fail(L"the column \"" + column.heading + L"\" is " + std::to_wstring(column.width) +
                  L" pixels wide, its text " + std::to_wstring(column.widestText));
    }
  }
  Log().Line(L"  ok: the dialog lies inside the main window, and no column cuts its text");
  return StepOutcome::kDone;
}

// Name, the fewest words it takes, a check of its words before the run (or null), its handler.
constexpr Verb kExpectations[] = {
    {{L"expect-msgbox", 1, nullptr}, ExpectMessageBox},
    {{L"expect-icon", 1, nullptr}, ExpectIcon},
    {{L"expect-nothing-open", 0, nullptr}, ExpectNothingOpen},
    {{L"expect-files", 1, nullptr}, ExpectFiles},
    {{L"expect-list", 0, nullptr}, ExpectList},
    {{L"expect-current", 1, nullptr}, ExpectCurrent},
    {{L"expect-registry", 1, nullptr}, ExpectRegistry},
    {{L"expect-no-registry", 1, nullptr}, ExpectNoRegistry},
    {{L"expect-status", 1, nullptr}, ExpectStatus},
    {{L"expect-dialog-text", 1, nullptr}, ExpectDialogText},
    {{L"expect-menu-next", 2, nullptr}, ExpectMenuNext},
    {{L"expect-file-count", 2, nullptr}, ExpectFileCount},
    {{L"expect-list-count", 1, nullptr}, ExpectListCount},
    {{L"expect-selected", 0, nullptr}, ExpectSelected},
    {{L"expect-selected-count", 1, nullptr}, ExpectSelectedCount},
    {{L"expect-focused", 1, nullptr}, ExpectFocused},
    {{L"expect-top", 1, nullptr}, ExpectTop},
    {{L"expect-focused-on-screen", 1, IsFirstOrLast}, ExpectFocusedOnScreen},
    {{L"expect-preview", 1, nullptr}, ExpectPreview},
    {{L"expect-keyboard-focus", 1, IsPaneName}, ExpectKeyboardFocus},
    {{L"expect-width", 2, IsWindowAndPixels}, ExpectWidth},
    {{L"expect-height", 2, IsWindowAndPixels}, ExpectHeight},
    {{L"expect-dialog-fits", 0, nullptr}, ExpectDialogFits},
};

}  // namespace

// Built from the whole array between std::begin and std::end, so an expectation added to
// kExpectations needs no change here.
VerbTable ExpectationVerbs() { return {std::begin(kExpectations), std::end(kExpectations)}; }
