/*
 * Maps a store directory to mailboxes, folders and .eml messages. Only the folder tree is kept in
 * memory, and Rescan rebuilds it. Rescan takes the root's subdirectories as mailboxes, and
 * ScanFolder recurses depth first, so folders_ holds each mailbox's tree in preorder with the
 * known folders ranked first. Message reads open each file with read and delete sharing, take only
 * the header or the first kPreviewBytes, and pass the bytes to the header parser. Moves are single
 * renames; each file's result is returned and a failure does not stop the batch.
 */
#include "sandbox/store/MailStore.h"

#include <windows.h>

#include <algorithm>

#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/mail/MailDate.h"
#include "sandbox/mail/MailMessage.h"

namespace {

struct DirectoryEntry {
  std::wstring name;
  bool isDirectory;
};

// Returns the entries other than . and .., sorted by ordinal wchar_t comparison. A directory that
// cannot be opened gives an empty list.
std::vector<DirectoryEntry> ListDirectory(const std::wstring& directory) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW data;
  const UniqueFind find(FindFirstFileW((directory + L"\\*").c_str(), &data));
  if (!find) return entries;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find.get(), &data));
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

// The folders a client shows first, in this order; the rest follow by name.
int FolderRank(const std::wstring& name) {
  static const wchar_t* const kFirst[] = {L"受信箱", L"送信済み", L"ごみ箱"};
  for (int i = 0; i < 3; ++i) {
    if (name == kFirst[i]) return i;
  }
  return 3;
}

bool EndsWithEml(const std::wstring& name) {
  // Checks the suffix case-insensitively through towlower: "A.EML" qualifies, a bare ".eml"
  // qualifies, and a name shorter than four characters never does.
  if (name.size() < 4) return false;
  std::wstring tail = name.substr(name.size() - 4);
  for (wchar_t& c : tail) c = static_cast<wchar_t>(towlower(c));
  return tail == L".eml";
}

UniqueFile OpenForReading(const std::wstring& path) {
  return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The file's first bytes, at most `limit`; `cut` says whether more followed.
std::string ReadFileStart(const UniqueFile& file, size_t limit, bool* cut) {
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  // Reads in 4 KB pieces until at least `limit` bytes are held, so the string can run past `limit`
  // by up to 4095 bytes before the trim below.
  while (bytes.size() < limit && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  *cut = bytes.size() > limit || (bytes.size() == limit && ReadFile(file.get(), buffer, 1, &read, nullptr) && read > 0);
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

bool EndsHeader(const std::string& bytes, size_t from) {
  // The search starts up to three bytes before the new piece, so a blank line split across two
  // reads is still found: "\n\r" ending one piece and "\n" starting the next form "\n\r\n" at from
  // - 2.
  const size_t start = from >= 3 ? from - 3 : 0;
  return bytes.find("\n\n", start) != std::string::npos || bytes.find("\n\r\n", start) != std::string::npos;
}

// The header up to its blank line, read in small pieces so that a big body is never touched.
std::string ReadHeaderBytes(const UniqueFile& file) {
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  // Stops after the first piece that holds the blank line, or once kHeaderBytes is reached. The
  // result can therefore reach past the header into the body by the rest of that piece, and can
  // exceed kHeaderBytes by less than 4 KB.
  while (bytes.size() < kHeaderBytes && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    const size_t before = bytes.size();
    bytes.append(buffer, read);
    if (EndsHeader(bytes, before)) break;
  }
  return bytes;
}

// Whole kilobytes, rounded down: 131072 bytes gives "128 KB" and 1023 bytes gives "0 KB".
std::wstring KilobytesText(size_t bytes) { return std::to_wstring(bytes / 1024) + L" KB"; }

}  // namespace

// Deletes depth first and ignores failures on single entries. Only the final RemoveDirectoryW
// decides the result, and it fails while anything is left inside.
bool DeleteDirectoryTree(const std::wstring& directory) {
  for (const DirectoryEntry& entry : ListDirectory(directory)) {
    const std::wstring path = directory + L"\\" + entry.name;
    if (entry.isDirectory) DeleteDirectoryTree(path);
    else DeleteFileW(path.c_str());
  }
  return RemoveDirectoryW(directory.c_str()) != 0;
}

std::vector<std::wstring> MessageFileNames(const std::wstring& directory) {
  std::vector<std::wstring> names;
  for (const DirectoryEntry& entry : ListDirectory(directory)) {
    if (!entry.isDirectory && EndsWithEml(entry.name)) names.push_back(entry.name);
  }
  return names;
}

// Opens, reads and closes the file in one call; whether the file was cut is dropped.
std::string ReadFileStart(const std::wstring& path, size_t limit) {
  const UniqueFile file = OpenForReading(path);
  bool cut = false;
  return file ? ReadFileStart(file, limit, &cut) : std::string();
}

MailStore::MailStore(std::wstring root) : root_(std::move(root)) { Rescan(); }

// Each root subdirectory whose name fits the ANSI code page becomes a mailbox with the name plus a
// backslash as identifier. Plain files in the root and names that do not fit are skipped.
void MailStore::Rescan() {
  folders_.clear();
  for (const DirectoryEntry& entry : ListDirectory(root_)) {
    if (!entry.isDirectory || !FitsAnsi(entry.name)) continue;
    const std::string mailboxId = ToAnsi(entry.name) + "\\";
    ScanFolder(root_ + L"\\" + entry.name, mailboxId, mailboxId, entry.name, 0);
  }
}

void MailStore::ScanFolder(const std::wstring& directory, const std::string& id,
                           const std::string& mailboxId, const std::wstring& displayName,
                           int depth) {
  // The folder is pushed before its children, which is what gives folders() its preorder.
  folders_.push_back({id, mailboxId, displayName, directory, depth});
  std::vector<DirectoryEntry> children;
  for (const DirectoryEntry& entry : ListDirectory(directory)) {
    if (entry.isDirectory && FitsAnsi(entry.name)) children.push_back(entry);
  }
  // The sort is stable, so the three ranked folders come first in rank order and the rest keep
  // ListDirectory's name order.
  std::stable_sort(children.begin(), children.end(),
                   [](const DirectoryEntry& a, const DirectoryEntry& b) {
                     return FolderRank(a.name) < FolderRank(b.name);
                   });
  for (const DirectoryEntry& child : children) {
    // At depth 0 the id already ends in the mailbox's backslash, so no separator is added: "m\"
    // plus "a" gives "m\a", and one level down "m\a" plus "\b" gives "m\a\b".
    const std::string childId = depth == 0 ? id + ToAnsi(child.name) : id + "\\" + ToAnsi(child.name);
    ScanFolder(directory + L"\\" + child.name, childId, mailboxId, child.name, depth + 1);
  }
}

const MailFolder* MailStore::FindFolder(const std::string& id) const {
  for (const MailFolder& folder : folders_) {
    if (folder.id == id) return &folder;
  }
  return nullptr;
}

const MailFolder* MailStore::FindTopLevelFolder(const std::string& mailboxId,
                                                const std::wstring& displayName) const {
  for (const MailFolder& folder : folders_) {
    // Depth 1 holds exactly the children of the mailbox's top folder.
    if (folder.mailboxId == mailboxId && folder.depth == 1 && folder.displayName == displayName) {
      return &folder;
    }
  }
  return nullptr;
}

bool MailStore::ExistsOnDisk(const MailFolder& folder) const {
  const DWORD attributes = GetFileAttributesW(folder.directory.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReadMessageSummary(const std::wstring& directory, const std::wstring& fileName, MailSummary* summary) {
  const UniqueFile file = OpenForReading(directory + L"\\" + fileName);
  if (!file) return false;
  // Only the header bytes are parsed and no body is asked for. A message without a Date header
  // keeps kUndated as its sort key.
  const MessageHeaders headers = ParseHeaders(ReadHeaderBytes(file), nullptr);
  *summary = MailSummary{fileName, ListedSubject(headers), ListedSender(headers), ListedDate(headers), kUndated};
  if (const std::string* date = headers.Find("Date")) summary->sortKey = MailDateSortKey(*date);
  return true;
}

std::vector<MailSummary> MailStore::ReadMessages(const MailFolder& folder) const {
  std::vector<MailSummary> messages;
  for (const std::wstring& name : MessageFileNames(folder.directory)) {
    MailSummary summary;
    // A file that cannot be opened is left out, so the result can be shorter than the listing.
    if (ReadMessageSummary(folder.directory, name, &summary)) messages.push_back(summary);
  }
  return messages;
}

std::wstring MailStore::ReadMessageText(const MailFolder& folder, const std::wstring& fileName) const {
  const UniqueFile file = OpenForReading(folder.directory + L"\\" + fileName);
  if (!file) return std::wstring();
  bool cut = false;
  std::string body;
  // The parser splits the first kPreviewBytes into headers and body. When the file was longer, a
  // note naming the size shown is put before the preview text.
  const MessageHeaders headers = ParseHeaders(ReadFileStart(file, kPreviewBytes, &cut), &body);
  const std::wstring note =
      cut ? L"(大きなメールのため、最初の " + KilobytesText(kPreviewBytes) + L" だけを表示しています)\r\n\r\n"
          : std::wstring();
  return note + PreviewText(headers, body);
}

std::vector<MoveOutcome> MailStore::MoveMessages(const MailFolder& from,
                                                 const std::vector<std::wstring>& fileNames,
                                                 const MailFolder& to) const {
  std::vector<MoveOutcome> outcomes;
  for (const std::wstring& name : fileNames) {
    const std::wstring source = from.directory + L"\\" + name;
    const std::wstring target = to.directory + L"\\" + name;
    // No MOVEFILE_REPLACE_EXISTING: a message already there is never overwritten, and no
    // MOVEFILE_COPY_ALLOWED: a move is one rename or nothing.
    const bool moved = MoveFileExW(source.c_str(), target.c_str(), 0) != 0;
    // The error is 0 on success, and otherwise GetLastError's value right after the failed rename,
    // for instance when the target name exists. The loop goes on with the next name either way.
    outcomes.push_back({name, moved, moved ? 0ul : GetLastError()});
  }
  return outcomes;
}
