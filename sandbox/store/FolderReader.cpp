#include "sandbox/store/FolderReader.h"

#include <exception>

namespace {

// Often enough for the list and the progress to move, seldom enough that the window spends its
// time on the user rather than on rows.
constexpr DWORD kHandOverMilliseconds = 100;

}  // namespace

FolderReader::FolderReader(std::wstring directory, std::function<bool()> rowsWaiting)
    : directory_(std::move(directory)), rowsWaiting_(std::move(rowsWaiting)), thread_(&FolderReader::Run, this) {}

FolderReader::~FolderReader() {
  stop_ = true;
  thread_.join();
}

std::vector<MailSummary> FolderReader::TakeRead() {
  std::vector<MailSummary> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  taken.swap(read_);
  told_ = false;
  return taken;
}

void FolderReader::HandOver(std::vector<MailSummary>* batch, bool last) {
  std::lock_guard<std::mutex> lock(mutex_);
  read_.insert(read_.end(), std::make_move_iterator(batch->begin()), std::make_move_iterator(batch->end()));
  batch->clear();
  if (last) finished_ = true;
  // The last time always, so that an owner which took the rows just before sees the end.
  if (!told_ || last) told_ = rowsWaiting_();
}

void FolderReader::Run() {
  std::vector<MailSummary> batch;
  try {
    const std::vector<std::wstring> names = MessageFileNames(directory_);
    total_ = names.size();
    HandOver(&batch, false);  // the total is known: the window can show it
    DWORD lastHandOver = GetTickCount();
    for (const std::wstring& name : names) {
      if (stop_) return;
      MailSummary summary;
      // A file gone since the listing is simply not shown.
      if (ReadMessageSummary(directory_, name, &summary)) batch.push_back(std::move(summary));
      if (GetTickCount() - lastHandOver >= kHandOverMilliseconds) {
        HandOver(&batch, false);
        lastHandOver = GetTickCount();
      }
    }
  } catch (const std::exception&) {
    // Out of memory, most likely: the window shows what was read, rather than the process ending.
    batch.clear();
  }
  HandOver(&batch, true);
}
