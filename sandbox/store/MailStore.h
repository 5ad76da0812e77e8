#pragma once
#include <string>
#include <vector>

#include "sandbox/mail/MailSummary.h"

// The mail on disk: the store folder holds one directory per mailbox, each directory's
// subdirectories are its folders, and each `.eml` file in a folder is one message. Knows nothing
// of windows.
//
// Identifiers are host texts (system ANSI code page): a mailbox is its name and a backslash
// ("太郎\"), a folder is its mailbox's identifier and its path below the mailbox with backslashes
// ("太郎\受信箱\プロジェクト"). The mailbox directory itself is the mailbox's top folder, whose
// identifier is the mailbox identifier. Names the ANSI code page cannot hold are not shown.

struct MailFolder {
  std::string id;           // host text
  std::string mailboxId;    // host text, a prefix of `id`
  std::wstring displayName; // the last path component
  std::wstring directory;   // full path on disk
  int depth = 0;            // 0 for the mailbox's top folder
};

// What happened to one message of a move.
struct MoveOutcome {
  std::wstring fileName;
  bool moved;
  unsigned long error;  // the Windows error when not moved
};

class MailStore {
 public:
  explicit MailStore(std::wstring root);

  // Reads the folder tree from disk again; messages are read when asked for.
  void Rescan();

  const std::wstring& root() const { return root_; }
  // Every folder, each mailbox's top folder first and its folders below it in tree order.
  const std::vector<MailFolder>& folders() const { return folders_; }
  // Exact byte comparison, as the host compares identifiers.
  const MailFolder* FindFolder(const std::string& id) const;
  // The folder named `displayName` directly below the mailbox's top folder, if any.
  const MailFolder* FindTopLevelFolder(const std::string& mailboxId,
                                       const std::wstring& displayName) const;

  // False once the folder's directory has gone from disk, whatever the last scan saw.
  bool ExistsOnDisk(const MailFolder& folder) const;

  // Every message of the folder, by file name, each read from its header alone.
  std::vector<MailSummary> ReadMessages(const MailFolder& folder) const;
  // The message's text for the preview: its first kPreviewBytes only, with a note saying so,
  // when the file is bigger.
  std::wstring ReadMessageText(const MailFolder& folder, const std::wstring& fileName) const;

  // One rename per message: each one lands whole in `to` or stays whole in `from`. A name that
  // is taken in `to` is not overwritten; that message stays where it was.
  std::vector<MoveOutcome> MoveMessages(const MailFolder& from,
                                        const std::vector<std::wstring>& fileNames,
                                        const MailFolder& to) const;

 private:
  void ScanFolder(const std::wstring& directory, const std::string& id,
                  const std::string& mailboxId, const std::wstring& displayName, int depth);

  std::wstring root_;
  std::vector<MailFolder> folders_;
};

// Removes a directory with everything in it; false when the directory is still there.
bool DeleteDirectoryTree(const std::wstring& directory);

// The .eml files of a directory, by name.
std::vector<std::wstring> MessageFileNames(const std::wstring& directory);

// A file's first `limit` bytes (all of a smaller one); empty when it cannot be opened.
std::string ReadFileStart(const std::wstring& path, size_t limit);

// What the list shows of one message, read from its header alone: the file is read up to the
// blank line that ends the header, and never more than kHeaderBytes. False when the file cannot
// be opened (it has gone, for instance).
constexpr size_t kHeaderBytes = 64 * 1024;
bool ReadMessageSummary(const std::wstring& directory, const std::wstring& fileName, MailSummary* summary);

constexpr size_t kPreviewBytes = 128 * 1024;
