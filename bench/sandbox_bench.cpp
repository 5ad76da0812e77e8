// What the sandbox client costs on big folders, against the disk work it cannot avoid. Opening:
// the client's own reading (the reader thread with its header-only reads, the rows handed to
// the model, the sort by date) against listing the folder and reading each file's first 4 KB.
// Archiving: the moves and the model's update against MoveFileExW alone for the same files.
// Each pair is measured in the same run, interleaved, on folders of generated messages that are
// kept between runs. The list view's painting is not measured: it only ever asks for the rows
// on the screen.
//   sandbox_bench.exe SCRATCH_DIR
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/store/FolderReader.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/MessageList.h"
#include "sandbox/store/ShownFolder.h"
#include "sandbox/testmail/GeneratedMail.h"
#include "tests/support/MessageWindow.h"

namespace {

LARGE_INTEGER frequency;

template <typename Operation>
double Milliseconds(Operation&& operation) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  operation();
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

// The least any client must do to show a folder: list it and read the start of each message.
size_t ReadFloor(const std::wstring& directory) {
  size_t bytes = 0;
  for (const std::wstring& name : MessageFileNames(directory)) {
    HANDLE file = CreateFileW((directory + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char buffer[4096];
    DWORD read = 0;
    if (ReadFile(file, buffer, sizeof buffer, &read, nullptr)) bytes += read;
    CloseHandle(file);
  }
  return bytes;
}

// What the client's window does to open a folder, less the painting.
MessageList OpenAsTheClientDoes(const std::wstring& directory, HWND window) {
  MessageList list;
  FolderReader reader(directory, [w = window] { return PostMessageW(w, WM_APP, 0, 0) != 0; });
  MSG message;
  while (GetMessageW(&message, window, 0, 0) > 0) {
    const bool finished = reader.finished();
    list.Append(reader.TakeRead());
    if (finished) break;
  }
  list.SortByDate();
  return list;
}

MessageList CopyOf(const MessageList& list) {
  std::vector<MailSummary> rows;
  for (size_t row = 0; row < list.size(); ++row) rows.push_back(list.at(row));
  MessageList copy;
  copy.Append(std::move(rows));
  return copy;
}

bool PrepareFolder(const std::wstring& directory, int count) {
  CreateDirectoryW(directory.c_str(), nullptr);
  if (MessageFileNames(directory).size() == static_cast<size_t>(count)) return true;
  DeleteDirectoryTree(directory);
  CreateDirectoryW(directory.c_str(), nullptr);
  std::fprintf(stderr, "writing %d messages...\n", count);
  std::wstring problem;
  if (WriteGeneratedMessages(directory, count, &problem)) return true;
  std::fprintf(stderr, "%s\n", ToUtf8(problem).c_str());
  return false;
}

struct OpenTimes {
  int messages;
  int repetitions;
  double floor;
  double open;
};

struct ArchiveTimes {
  int messages;
  int moved;
  int repetitions;
  double floor;
  double archive;
};

OpenTimes TimeOpening(const std::wstring& directory, int messages, int repetitions, HWND window) {
  ReadFloor(directory);  // the first read of a fresh folder meets a cold cache; neither side gets it
  std::vector<double> floor, open;
  for (int i = 0; i < repetitions; ++i) {
    floor.push_back(Milliseconds([&] { ReadFloor(directory); }));
    size_t rows = 0;
    open.push_back(Milliseconds([&] { rows = OpenAsTheClientDoes(directory, window).size(); }));
    if (rows != static_cast<size_t>(messages)) std::fprintf(stderr, "open: %u rows, not %d\n", static_cast<unsigned>(rows), messages);
  }
  return {messages, repetitions, Median(floor), Median(open)};
}

// Moves `moved` messages from the middle of the folder, as a selection would, then back.
ArchiveTimes TimeArchiving(const MailStore& store, const MailFolder& source, const MailFolder& target,
                           const MessageList& opened, int moved, int repetitions) {
  const size_t first = (opened.size() - static_cast<size_t>(moved)) / 2;
  std::vector<int> rows;
  std::vector<std::wstring> names;
  for (size_t row = first; row < first + static_cast<size_t>(moved); ++row) {
    rows.push_back(static_cast<int>(row));
    names.push_back(opened.at(row).fileName);
  }
  std::vector<double> floor, archive;
  for (int i = 0; i < repetitions; ++i) {
    floor.push_back(Milliseconds([&] { MoveAll(source.directory, target.directory, names); }));
    MoveAll(target.directory, source.directory, names);
    MessageList list = CopyOf(opened);
    archive.push_back(Milliseconds([&] { RemoveMovedRows(list, rows, store.MoveMessages(source, names, target)); }));
    if (list.size() != opened.size() - static_cast<size_t>(moved)) std::fprintf(stderr, "archive: not every message moved\n");
    MoveAll(target.directory, source.directory, names);
  }
  return {static_cast<int>(opened.size()), moved, repetitions, Median(floor), Median(archive)};
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) {
    std::fprintf(stderr, "usage: sandbox_bench.exe SCRATCH_DIR\n");
    return 2;
  }
  const std::wstring root = WindowsPath(arguments[1]);
  LocalFree(arguments);
  QueryPerformanceFrequency(&frequency);
  CreateDirectoryW(root.c_str(), nullptr);
  const MessageWindow window;

  const struct {
    int messages;
    int repetitions;
  } sizes[] = {{100, 9}, {10000, 5}, {100000, 3}};
  std::vector<OpenTimes> opening;
  std::vector<ArchiveTimes> archiving;
  for (const auto& size : sizes) {
    const std::wstring mailbox = root + L"\\Bench" + std::to_wstring(size.messages);
    CreateDirectoryW(mailbox.c_str(), nullptr);
    CreateDirectoryW((mailbox + L"\\Archive").c_str(), nullptr);
    if (!PrepareFolder(mailbox + L"\\Inbox", size.messages)) return 1;
    for (const std::wstring& stray : MessageFileNames(mailbox + L"\\Archive")) {
      MoveAll(mailbox + L"\\Archive", mailbox + L"\\Inbox", {stray});  // a run cut short left them
    }
    const MailStore store(root);
    const MailFolder* inbox = store.FindFolder("Bench" + std::to_string(size.messages) + "\\Inbox");
    const MailFolder* archive = store.FindFolder("Bench" + std::to_string(size.messages) + "\\Archive");
    if (inbox == nullptr || archive == nullptr) return 1;
    opening.push_back(TimeOpening(inbox->directory, size.messages, size.repetitions, window.handle));
    const MessageList opened = OpenAsTheClientDoes(inbox->directory, window.handle);
    for (int moved : {1, 1000}) {
      if (moved > size.messages / 2) continue;
      // One message moves in well under a millisecond: it takes more samples to see past the noise.
      const int repetitions = moved == 1 ? 21 : size.repetitions;
      archiving.push_back(TimeArchiving(store, *inbox, *archive, opened, moved, repetitions));
    }
  }

  std::printf("Sandbox client: opening a folder (reader thread, header-only reads, sort by date)\n"
              "against listing it and reading each file's first 4 KB; medians in milliseconds\n\n");
  std::printf("  messages  reps     floor      open  ratio  floor us/msg  open us/msg\n");
  for (const OpenTimes& t : opening) {
    std::printf("  %8d  %4d  %8.1f  %8.1f  %5.2f  %12.1f  %11.1f\n", t.messages, t.repetitions, t.floor, t.open,
                t.open / t.floor, t.floor * 1000 / t.messages, t.open * 1000 / t.messages);
  }
  std::printf("\nSandbox client: archiving (the moves and the list model's update) against\n"
              "MoveFileExW alone for the same files; medians in milliseconds\n\n");
  std::printf("  messages  moved  reps     floor   archive  ratio  floor us/msg  archive us/msg\n");
  for (const ArchiveTimes& t : archiving) {
    std::printf("  %8d  %5d  %4d  %8.2f  %8.2f  %5.2f  %12.1f  %14.1f\n", t.messages, t.moved, t.repetitions,
                t.floor, t.archive, t.archive / t.floor, t.floor * 1000 / t.moved, t.archive * 1000 / t.moved);
  }
  return 0;
}
