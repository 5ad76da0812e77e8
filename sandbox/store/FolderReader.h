#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/store/MailStore.h"

// Reads the list rows of one folder on a thread of its own, so that a big folder never freezes
// the window: it lists the folder's files, then reads each header and hands the rows over in
// batches. Each time rows wait and the owner has not been told yet, `rowsWaiting` is called on
// the reader's thread (the window posts itself a message there, and nothing more); the owner then
// takes the rows with TakeRead on its own thread. Only the rows cross threads, never a call into
// a window or a plug-in.
class FolderReader {
 public:
  // `rowsWaiting` answers whether the owner will come for the rows; false has it told again
  // with the next batch.
  FolderReader(std::wstring directory, std::function<bool()> rowsWaiting);
  // Stops the reading, waiting at most for the header being read.
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // True once every file has been read and handed over; ask before TakeRead, so that rows handed
  // over just before the end are not missed.
  bool finished() const { return finished_; }
  // The number of message files the folder holds; 0 until they are listed.
  size_t total() const { return total_; }
  std::vector<MailSummary> TakeRead();

 private:
  void Run();
  void HandOver(std::vector<MailSummary>* batch, bool last);

  const std::wstring directory_;
  const std::function<bool()> rowsWaiting_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<size_t> total_{0};
  std::mutex mutex_;
  std::vector<MailSummary> read_;  // guarded by mutex_
  bool told_ = false;              // guarded by mutex_
  std::thread thread_;             // last: starts once everything above is ready
};
