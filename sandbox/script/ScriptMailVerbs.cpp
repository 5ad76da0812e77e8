// The verbs of the script language for broken mail: making it behind the client's back (the
// hostile set, mutations of real mail), previewing every message through the real list, and
// checking what a row shows.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>

#include "sandbox/base/Handles.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/input/ScreenQueries.h"
#include "sandbox/mail/MailMessage.h"
#include "sandbox/script/ScriptRunner.h"
#include "sandbox/script/ScriptVerbs.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/testmail/HostileMail.h"
#include "sandbox/testmail/MailMutator.h"
#include "sandbox/window/ClientWindow.h"

namespace {

constexpr size_t kMutationSourceBytes = 16 * 1024;
constexpr int kListColumns = 3;
constexpr wchar_t kMutatedPrefix[] = L"mutated-";

// Creates `directory` and every folder above it that is missing.
bool CreateDirectories(const std::wstring& directory) {
  for (size_t at = directory.find(L'\\', 3); at != std::wstring::npos; at = directory.find(L'\\', at + 1)) {
    CreateDirectoryW(directory.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(directory.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
         written == bytes.size();
}

// The messages mutations start from: every message of the store outside `skipped` and the
// hostile set, each cut to its first part so that a run stays quick.
std::vector<std::string> MutationSources(const MailStore& store, const std::wstring& skipped) {
  std::vector<std::string> sources;
  for (const MailFolder& folder : store.folders()) {
    if (folder.directory == skipped) continue;
    for (const std::wstring& name : MessageFileNames(folder.directory)) {
      sources.push_back(ReadFileStart(folder.directory + L"\\" + name, kMutationSourceBytes));
    }
  }
  for (const HostileMessage& message : HostileMessages()) {
    sources.push_back(message.bytes.substr(0, kMutationSourceBytes));
  }
  return sources;
}

std::wstring Padded(unsigned number, size_t width) {
  std::wstring text = std::to_wstring(number);
  return std::wstring(text.size() < width ? width - text.size() : 0, L'0') + text;
}

size_t ControlCharacters(const std::wstring& text, bool tabsAndLineBreaksAllowed) {
  size_t count = 0;
  for (wchar_t c : text) {
    if (IsControlCharacter(c) && !(IsTabOrLineBreak(c) && tabsAndLineBreaksAllowed)) ++count;
  }
  return count;
}

std::wstring CellText(HWND list, int row, int column) {
  std::wstring text(32 * 1024, L'\0');
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = &text[0];
  item.cchTextMax = static_cast<int>(text.size());
  const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<size_t>(length));
  return text;
}

// A row as the transcript and a script write it: "subject | sender | date".
std::wstring RowText(HWND list, int row) {
  std::wstring text;
  for (int column = 0; column < kListColumns; ++column) {
    text += (column == 0 ? L"" : L" | ") + CellText(list, row, column);
  }
  return text;
}

std::wstring TrimmedRight(std::wstring text) {
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.pop_back();
  return text;
}

// The text with its control characters written as \xNN, so that the transcript never gets one raw.
std::wstring Shown(const std::wstring& text) {
  std::wstring shown;
  for (wchar_t c : text) {
    if (!IsControlCharacter(c)) {
      shown += c;
      continue;
    }
    wchar_t escape[8];
    swprintf(escape, 8, L"\\x%02X", static_cast<unsigned>(c));
    shown += escape;
  }
  return shown;
}

// After a selection change the client posts itself a message to show the preview, which its
// message loop would handle next; handled here the same way before the preview is read. Only the
// client's own messages (WM_APP and up): input and timers wait for the loop.
void HandleClientsOwnMessages(HWND main) {
  MSG message;
  while (PeekMessageW(&message, main, WM_APP, 0xBFFF, PM_REMOVE)) DispatchMessageW(&message);
}

int RequireRow(ScriptRunner& runner, const std::wstring& fileName) {
  const int row = ClientWindow::Active()->RowOfMessage(fileName);
  if (row < 0) runner.Fail(L"the message list shows no " + fileName);
  return row;
}

// ---- Verbs ---------------------------------------------------------------------------------------

StepOutcome MakeHostileMessages(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring directory = runner.FolderDirectory(step.rest);
  size_t largest = 0;
  const std::vector<HostileMessage> messages = HostileMessages();
  for (const HostileMessage& message : messages) {
    const std::wstring path = directory + L"\\" + message.path;
    if (!CreateDirectories(path.substr(0, path.rfind(L'\\'))) || !WriteFileBytes(path, message.bytes)) {
      runner.Fail(L"could not write " + path);
    }
    largest = std::max(largest, message.bytes.size());
  }
  Log().Line(L"  behind the client's back, " + std::to_wstring(messages.size()) + L" hostile messages are written to " +
             step.rest + L" and below it (the largest " + std::to_wstring(largest) + L" bytes)");
  return StepOutcome::kDone;
}

StepOutcome MakeMutatedMessages(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring directory = runner.FolderDirectory(step.words[0]);
  const unsigned count = static_cast<unsigned>(std::wcstoul(step.words[1].c_str(), nullptr, 10));
  const unsigned seed = static_cast<unsigned>(std::wcstoul(step.words[2].c_str(), nullptr, 10));
  if (!CreateDirectories(directory)) runner.Fail(L"could not create " + directory);
  // The sources are read once a run: later batches would otherwise start from earlier mutations.
  static const std::vector<std::string> sources = MutationSources(ClientWindow::Active()->store(), directory);
  for (const std::wstring& name : MessageFileNames(directory)) {
    if (name.compare(0, std::size(kMutatedPrefix) - 1, kMutatedPrefix) == 0) {
      DeleteFileW((directory + L"\\" + name).c_str());
    }
  }
  MailMutator mutator(sources, seed);
  for (unsigned i = 0; i < count; ++i) {
    const std::wstring path = directory + L"\\" + kMutatedPrefix + Padded(seed, 6) + L"-" + Padded(i, 5) + L".eml";
    if (!WriteFileBytes(path, mutator.Next())) runner.Fail(L"could not write " + path);
  }
  Log().Line(L"  behind the client's back, " + std::to_wstring(count) + L" mutated messages (seed " +
             std::to_wstring(seed) + L") take the place of the last ones in " + step.words[0]);
  return StepOutcome::kDone;
}

// Selects each row alone through the list control itself, as a click would, so that the client
// previews it; counts what the rows and the previews show. Fails when a file has no row or a
// control character reaches the screen.
StepOutcome PreviewEveryMessage(ScriptRunner& runner, const ScriptStep&) {
  runner.RequireNothingOpen(L"preview every message");
  ClientWindow& client = *ClientWindow::Active();
  const MailFolder* folder = client.store().FindFolder(client.CurrentFolderId());
  if (folder == nullptr) runner.Fail(L"no folder is shown");
  const size_t files = MessageFileNames(folder->directory).size();
  HWND list = client.list();
  const int rows = ListView_GetItemCount(list);
  size_t inRows = 0, inPreviews = 0, emptyPreviews = 0;
  for (int row = 0; row < rows; ++row) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
    HandleClientsOwnMessages(client.main());
    const std::wstring cells = RowText(list, row);
    const std::wstring preview = TextOf(client.preview());
    if (preview.empty()) ++emptyPreviews;  // even an empty file's preview has its blank line
    const size_t rowControls = ControlCharacters(cells, false);
    const size_t previewControls = ControlCharacters(preview, true);
    if (rowControls + previewControls > 0) {
      Log().Line(L"  row " + std::to_wstring(row) + L" shows control characters: " + Shown(cells));
    }
    inRows += rowControls;
    inPreviews += previewControls;
  }
  Log().Line(L"  previewed " + std::to_wstring(files) + L" messages: " + std::to_wstring(rows) +
             L" rows shown, " + std::to_wstring(inRows) + L" raw control characters in the rows, " +
             std::to_wstring(inPreviews) + L" in the previews, " + std::to_wstring(emptyPreviews) +
             L" previews empty");
  if (static_cast<size_t>(rows) != files) runner.Fail(L"not every message file has a row");
  if (emptyPreviews > 0) runner.Fail(L"a selected message was not previewed");
  if (inRows + inPreviews > 0) runner.Fail(L"control characters reached the screen raw");
  return StepOutcome::kDone;
}

StepOutcome ExpectRow(ScriptRunner& runner, const ScriptStep& step) {
  const std::wstring shown = RowText(ClientWindow::Active()->list(), RequireRow(runner, step.words[0]));
  if (TrimmedRight(shown) != TrimmedRight(Unescape(TextAfterFirstWord(step)))) {
    runner.Fail(L"the row of " + step.words[0] + L" shows \"" + Shown(shown) + L"\"");
  }
  Log().Line(L"  ok: the row of " + step.words[0] + L" shows " + shown);
  return StepOutcome::kDone;
}

// Name, the fewest words it takes, a check of its words before the run (or null), its handler.
constexpr Verb kMailVerbs[] = {
    {{L"make-hostile-messages", 1, nullptr}, MakeHostileMessages},
    {{L"make-mutated-messages", 3, nullptr}, MakeMutatedMessages},
    {{L"preview-every-message", 0, nullptr}, PreviewEveryMessage},
    {{L"expect-row", 1, nullptr}, ExpectRow},
};

}  // namespace

VerbTable MailVerbs() { return {std::begin(kMailVerbs), std::end(kMailVerbs)}; }
