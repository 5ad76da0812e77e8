/*
 * Maps between the client's windows and the words that scripts and the transcript use for them.
 * FocusName names the focused window for a transcript line. ClientWindowNamed turns a script word
 * into a window of the active client. The two checks reject a step before the run when its first
 * word is none of those names. The script words come from one table, kPaneNames, which the check
 * and the lookup share so that they agree.
 */
#include "sandbox/script/PaneNames.h"

#include "sandbox/input/ScreenQueries.h"
#include "sandbox/window/ClientWindow.h"

std::wstring FocusName() {
  HWND focus = GetFocus();
  if (focus == nullptr) return L"nothing";
  // With no active client, or with the focus in a window that is none of the four, the name falls
  // back to the window's class as ClassOf gives it.
  if (const ClientWindow* client = ClientWindow::Active()) {
    const struct {
      HWND window;
      const wchar_t* name;
    } kPanes[] = {{client->list(), L"the message list"},
                  {client->tree(), L"the folder tree"},
                  {client->preview(), L"the preview pane"},
                  {client->main(), L"the main window"}};
    for (const auto& pane : kPanes) {
      if (focus == pane.window) return pane.name;
    }
  }
  return L"a " + ClassOf(focus) + L" window";
}

namespace {

constexpr const wchar_t* kPaneNames[] = {L"tree", L"list", L"preview"};
constexpr const wchar_t kWindowName[] = L"window";

bool IsOneOf(const std::wstring& word, bool windowToo) {
  for (const wchar_t* name : kPaneNames) {
    if (word == name) return true;
  }
  return windowToo && word == kWindowName;
}

}  // namespace

// An unknown name gives null, as no client does. After IsPaneName or IsPaneOrWindowName has passed
// the word, a window comes back as long as a client is active.
HWND ClientWindowNamed(const std::wstring& name) {
  const ClientWindow* client = ClientWindow::Active();
  if (client == nullptr) return nullptr;
  const struct {
    const wchar_t* name;
    HWND window;
  } kWindows[] = {{kPaneNames[0], client->tree()},
                  {kPaneNames[1], client->list()},
                  {kPaneNames[2], client->preview()},
                  {kWindowName, client->main()}};
  for (const auto& window : kWindows) {
    if (name == window.name) return window.window;
  }
  return nullptr;
}

namespace {

// Reads words[0] without a size check, so the step must have a first word. The problem text lists
// the names a script may use, with "window" only when it is allowed.
bool CheckWindowName(const ScriptStep& step, bool windowToo, std::wstring* problem) {
  if (IsOneOf(step.words[0], windowToo)) return true;
  *problem = L"\"" + step.words[0] + L"\" is no pane: tree, list, preview" + (windowToo ? L", or window" : L"");
  return false;
}

}  // namespace

bool IsPaneName(const ScriptStep& step, std::wstring* problem) { return CheckWindowName(step, false, problem); }

bool IsPaneOrWindowName(const ScriptStep& step, std::wstring* problem) {
  return CheckWindowName(step, true, problem);
}
