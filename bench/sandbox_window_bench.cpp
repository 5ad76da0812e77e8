// What the sandbox client's real window answers on big folders. Selection keys and clicks are
// sent as the hardware would (SendInput) into the client's own message list, and timed from the
// input until the window's thread is idle and the list has repainted. An archive of 1,000
// messages is timed from its key to the status line: the key 1 of the real plug-in, loaded as the
// client loads it, with each mailbox's Archive folder as its destination in a scratch registry
// key, against MoveFileExW alone for the same files in the same run. The transcript goes to a
// file, as in a scripted run.
//   sandbox_window_bench.exe SCRATCH_DIR [MESSAGES...]   (the folders scripts/bench writes; by
//   default those of 100, 10,000 and 100,000 messages)
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "sandbox/base/ScratchRegistry.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/input/ScreenQueries.h"
#include "sandbox/input/SyntheticInput.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/plugins/SettingsKey.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/script/StoreReport.h"
#include "sandbox/window/ClientWindow.h"

namespace {

constexpr wchar_t kArchive[] = L"Archive";
constexpr int kArchived = 1000;
// The thread counts as idle once nothing but timers has come for this long.
constexpr double kQuietMilliseconds = 150;

LARGE_INTEGER frequency;

double Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

// Runs the client's message loop, as main.cpp does, until the thread has had nothing to do but
// timers for a while; returns when it last had work, in milliseconds after `start`. WM_PAINT
// comes only once the queue is otherwise empty, so the list has repainted by then.
double SettleAfter(ClientWindow& client, double start) {
  double lastWork = Now();
  for (;;) {
    MSG message;
    bool worked = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_TIMER) worked = true;
      if (client.main() != nullptr && client.PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (worked || HIWORD(GetQueueStatus(QS_ALLINPUT & ~QS_TIMER)) != 0) {
      lastWork = Now();
      continue;
    }
    if (Now() - lastWork > kQuietMilliseconds) return lastWork - start;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void Settle(ClientWindow& client) { SettleAfter(client, Now()); }

void WaitForReading(ClientWindow& client) {
  while (client.IsReading()) {
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Settle(client);
}

// Input goes only where it can reach no other program; if another window took the front, the
// benchmark stops rather than send its keys there.
void StopBecauseInputWasRefused(const std::wstring& why) {
  std::fwprintf(stderr, L"input refused: %ls\n", why.c_str());
  ExitProcess(3);
}

double TimedKey(ClientWindow& client, WORD key, std::vector<WORD> modifiers = {}) {
  Settle(client);
  KeyCombination combination;
  combination.key = key;
  combination.modifiers = std::move(modifiers);
  const double start = Now();
  Keyboard(StopBecauseInputWasRefused).Press(combination);
  return SettleAfter(client, start);
}

// Pointer moved there first and left to rest, so that only the click is timed; far enough in
// time from the last click that it is no double-click.
double TimedClick(ClientWindow& client, int row, WORD heldKey) {
  HWND list = client.list();
  Mouse pointer(StopBecauseInputWasRefused);
  pointer.Click(RowOnScreen(list, row), MouseButton::kLeft, 0, 0);
  Sleep(GetDoubleClickTime() + 50);
  Settle(client);
  const double start = Now();
  pointer.ClickWhereItRests(heldKey);
  return SettleAfter(client, start);
}

void Click(ClientWindow& client, int row) { TimedClick(client, row, 0); }

// One key or click from a state made before it; `selected` is how many rows it leaves selected.
struct SelectionCase {
  const char* name;
  std::function<void(ClientWindow&, int rows)> before;
  std::function<double(ClientWindow&, int rows)> answer;
  std::function<int(int rows)> selected;
};

std::vector<SelectionCase> SelectionCases() {
  const auto one = [](int) { return 1; };
  const auto all = [](int rows) { return rows; };
  // Home and End do nothing when the focus is on that row already: each start moves it.
  const auto firstAlone = [](ClientWindow& c, int rows) {
    Click(c, rows / 2);
    TimedKey(c, VK_HOME);
  };
  const auto lastAlone = [](ClientWindow& c, int rows) {
    Click(c, rows / 2);
    TimedKey(c, VK_END);
  };
  const auto everyRow = [](ClientWindow& c, int rows) {
    Click(c, rows / 2);
    TimedKey(c, 'A', {VK_CONTROL});
  };
  return {
      {"Down", [](ClientWindow& c, int rows) { Click(c, rows / 2); },
       [](ClientWindow& c, int) { return TimedKey(c, VK_DOWN); }, one},
      {"Ctrl+A", [](ClientWindow& c, int rows) { Click(c, rows / 2); },
       [](ClientWindow& c, int) { return TimedKey(c, 'A', {VK_CONTROL}); }, all},
      {"Shift+End", firstAlone, [](ClientWindow& c, int) { return TimedKey(c, VK_END, {VK_SHIFT}); }, all},
      {"Shift+Home", lastAlone, [](ClientWindow& c, int) { return TimedKey(c, VK_HOME, {VK_SHIFT}); }, all},
      {"Home (all selected)", everyRow, [](ClientWindow& c, int) { return TimedKey(c, VK_HOME); }, one},
      {"End (all selected)", everyRow, [](ClientWindow& c, int) { return TimedKey(c, VK_END); }, one},
      {"click (all selected)", everyRow, [](ClientWindow& c, int rows) { return TimedClick(c, rows / 2 + 1, 0); },
       one},
      {"Shift+click", firstAlone, [](ClientWindow& c, int rows) { return TimedClick(c, rows - 1, VK_SHIFT); }, all},
      {"Ctrl+click (all selected)", everyRow,
       [](ClientWindow& c, int rows) { return TimedClick(c, rows / 2 + 1, VK_CONTROL); },
       [](int rows) { return rows - 1; }},
  };
}

struct KeyTimes {
  const char* name;
  std::vector<double> medians;  // one per folder size
};

bool ShowFolder(ClientWindow& client, const std::string& folderId, int rows) {
  client.SelectFolder(folderId);
  WaitForReading(client);
  SetForegroundWindow(client.main());
  SetFocus(client.list());
  if (ListView_GetItemCount(client.list()) == rows) return true;
  std::fprintf(stderr, "%s shows %d rows, not %d\n", folderId.c_str(), ListView_GetItemCount(client.list()), rows);
  return false;
}

struct MoveTimes {
  int messages;
  int repetitions;
  double floor;
  double keyToStatus;
};

// The last 1,000 rows selected as a user would (a click, Shift+End), archived by the plug-in's
// key 1; the floor moves the same files first, and back. The folder is read afresh for each
// sample.
MoveTimes TimeArchiveByKey(ClientWindow& client, const std::string& folderId, const MailFolder& inbox,
                           const std::wstring& archive, int rows, int repetitions) {
  std::vector<double> floor, keyToStatus;
  for (int i = 0; i < repetitions; ++i) {
    if (!ShowFolder(client, folderId, rows)) break;
    Click(client, rows - kArchived);
    TimedKey(client, VK_END, {VK_SHIFT});
    const std::vector<std::wstring> names = client.SelectedFileNames();
    if (names.size() != static_cast<size_t>(kArchived)) {
      std::fprintf(stderr, "move: %u rows selected, not %d\n", static_cast<unsigned>(names.size()), kArchived);
      break;
    }
    const double start = Now();
    MoveAll(inbox.directory, archive, names);
    floor.push_back(Now() - start);
    MoveAll(archive, inbox.directory, names);
    keyToStatus.push_back(TimedKey(client, '1'));
    if (client.StatusText().find(L"1,000 通を") == std::wstring::npos) {
      std::fprintf(stderr, "archive: the status bar says %s\n", ToUtf8(client.StatusText()).c_str());
    }
    MoveAll(archive, inbox.directory, names);
  }
  if (floor.empty()) return {rows, 0, 0, 0};
  return {rows, static_cast<int>(floor.size()), Median(floor), Median(keyToStatus)};
}

// The mailbox that scripts/bench writes for that many messages.
std::wstring MailboxName(int messages) { return L"Bench" + std::to_wstring(messages); }

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// 100,000 as the status bar writes it.
std::string GroupedNumber(int number) { return ToUtf8(Grouped(static_cast<size_t>(number))); }

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) {
    std::fprintf(stderr, "usage: sandbox_window_bench.exe SCRATCH_DIR [MESSAGES...]\n");
    return 2;
  }
  const std::wstring root = WindowsPath(arguments[1]);
  std::vector<int> only;
  for (int i = 2; i < count; ++i) only.push_back(static_cast<int>(std::wcstol(arguments[i], nullptr, 10)));
  LocalFree(arguments);
  QueryPerformanceFrequency(&frequency);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  if (!Log().OpenFile(root + L"\\window-bench-transcript.txt")) return 1;

  struct Size {
    int messages;
    int repetitions;
  };
  std::vector<Size> sizes;
  for (const Size& size : {Size{100, 9}, Size{10000, 5}, Size{100000, 3}}) {
    if (only.empty() || std::find(only.begin(), only.end(), size.messages) != only.end()) sizes.push_back(size);
  }
  std::wstring destinations;  // each mailbox's archive folder, as the plug-in stores them
  for (const auto& size : sizes) {
    const std::wstring archiveId = MailboxName(size.messages) + L"\\" + kArchive;
    const std::wstring archive = root + L"\\" + archiveId;
    CreateDirectoryW(archive.c_str(), nullptr);
    MoveAll(archive, root + L"\\" + MailboxName(size.messages) + L"\\Inbox",
            MessageFileNames(archive));  // a run cut short left them
    destinations += (destinations.empty() ? L"" : L"/") + archiveId;
  }
  // The plug-in finds each mailbox's archive folder in a registry key of this run's own, and is
  // loaded from a folder of its own, as the client loads its plug-in folder.
  ScratchCurrentUser scratch;
  CreateSettingsKeyIfMissing();
  if (!WriteSettingsValue(L"ARCFolder", destinations)) return 1;
  const std::wstring pluginFolder = root + L"\\plugins";
  CreateDirectoryW(pluginFolder.c_str(), nullptr);
  if (!CopyFileW((ExecutableFolder() + L"\\zvarchive.dll").c_str(), (pluginFolder + L"\\zvarchive.dll").c_str(),
                 FALSE)) {
    std::fprintf(stderr, "zvarchive.dll is not beside the benchmark\n");
    return 1;
  }
  MailStore store(root);
  PluginHost plugins;
  ClientWindow client(store, plugins);
  if (!plugins.LoadAll(pluginFolder).empty() || plugins.plugins().size() != 1) {
    std::fprintf(stderr, "zvarchive.dll did not load\n");
    return 1;
  }
  plugins.StartAll();
  Settle(client);

  const std::vector<SelectionCase> cases = SelectionCases();
  std::vector<KeyTimes> keys;
  for (const SelectionCase& one : cases) keys.push_back({one.name, {}});
  std::vector<MoveTimes> moves;
  for (const auto& size : sizes) {
    const std::string folderId = "Bench" + std::to_string(size.messages) + "\\Inbox";
    if (!ShowFolder(client, folderId, size.messages)) return 1;
    for (size_t k = 0; k < cases.size(); ++k) {
      std::vector<double> samples;
      for (int i = 0; i < size.repetitions; ++i) {
        cases[k].before(client, size.messages);
        samples.push_back(cases[k].answer(client, size.messages));
        const int selected = ListView_GetSelectedCount(client.list());
        if (selected != cases[k].selected(size.messages)) {
          std::fprintf(stderr, "%s on %d rows: %d rows selected\n", cases[k].name, size.messages, selected);
        }
      }
      keys[k].medians.push_back(Median(samples));
    }
    if (size.messages < 10 * kArchived) continue;
    const MailFolder* inbox = store.FindFolder(folderId);
    if (inbox == nullptr) return 1;
    const std::wstring archive = root + L"\\" + MailboxName(size.messages) + L"\\" + kArchive;
    moves.push_back(TimeArchiveByKey(client, folderId, *inbox, archive, size.messages, size.repetitions));
  }

  std::printf("Sandbox client: selection keys and clicks on the real list window, from the input\n"
              "until the window's thread is idle and the list has repainted; medians in milliseconds\n"
              "(reps:");
  for (const auto& size : sizes) std::printf(" %d", size.repetitions);
  std::printf(")\n\n  %-26s", "key");
  for (const auto& size : sizes) std::printf("  %9s rows", GroupedNumber(size.messages).c_str());
  std::printf("\n");
  for (const KeyTimes& key : keys) {
    std::printf("  %-26s", key.name);
    for (double median : key.medians) std::printf("  %14.1f", median);
    std::printf("\n");
  }
  std::printf("\nSandbox client: archiving the last %s rows of a folder by the plug-in's key 1\n"
              "(a click, Shift+End, the key), key to status line, against MoveFileExW alone for the\n"
              "same files; medians in milliseconds\n\n",
              GroupedNumber(kArchived).c_str());
  std::printf("  messages  moved  reps     floor  key to status  ratio\n");
  for (const MoveTimes& t : moves) {
    std::printf("  %8d  %5d  %4d  %8.1f  %13.1f  %5.2f\n", t.messages, kArchived, t.repetitions, t.floor,
                t.keyToStatus, t.floor > 0 ? t.keyToStatus / t.floor : 0.0);
  }
  return 0;
}
