#include "sandbox/window/MailMover.h"

#include <algorithm>

#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"

namespace {

constexpr wchar_t kTrashFolder[] = L"ごみ箱";
// A move of more messages than this shows its progress in the status bar.
constexpr size_t kMoveStep = 200;
// A window that leaves its region invalid would be painted again and again.
constexpr int kMostPaintsAtOnce = 64;

std::wstring MovedText(size_t moved, size_t selected, const std::wstring& targetId) {
  std::wstring text = Grouped(moved) + L" 通を " + targetId + L" に移動しました";
  if (moved < selected) text += L" (" + Grouped(selected - moved) + L" 通は移動できませんでした)";
  return text;
}

// Paints what waits to be painted, and nothing else: keys and clicks stay in the queue. No timer
// runs either, so neither the script runner nor a plug-in's timer gets in between.
void PaintWhatWaits() {
  MSG message;
  for (int i = 0; i < kMostPaintsAtOnce && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
    DispatchMessageW(&message);
  }
}

}  // namespace

int MailMover::MoveSelectedMessages(const std::string& folderId) {
  const MailFolder* target = store_.FindFolder(folderId);
  if (target == nullptr || !store_.ExistsOnDisk(*target)) {
    Log().Line(L"  no folder " + FromAnsi(folderId) + L" on disk: nothing moved");
    if (target != nullptr) rereadStore_();  // it went behind our back: show the tree as the disk has it
    status_.Say(L"フォルダー " + FromAnsi(folderId) + L" が見つかりません");
    return 0;
  }
  MoveSelection(*target);
  return 1;
}

void MailMover::DeleteSelectedToTrash() {
  const std::string mailbox = shown_.mailboxId();
  const MailFolder* trash = store_.FindTopLevelFolder(mailbox, kTrashFolder);
  if (trash == nullptr || !store_.ExistsOnDisk(*trash)) {
    status_.Say(FromAnsi(mailbox) + kTrashFolder + L" がありません");
    return;
  }
  if (trash->id == shown_.id()) {
    status_.Say(L"ごみ箱のメールはそのままです");
    return;
  }
  MoveSelection(*trash);
}

void MailMover::MoveSelection(const MailFolder& target) {
  const MailFolder* source = shown_.folder();
  const std::vector<int> rows = list_.SelectedRows();
  if (source == nullptr || rows.empty()) {
    status_.Say(L"メールが選択されていません");
    return;
  }
  if (source->id == target.id) return;
  const std::vector<std::wstring> names = list_.FileNamesOf(rows);
  const std::wstring sourceId = FromAnsi(source->id);
  const std::wstring targetId = FromAnsi(target.id);
  const std::vector<MoveOutcome> outcomes = MoveShowingProgress(*source, names, target);
  size_t moved = 0;
  bool diskChanged = false;
  for (const MoveOutcome& outcome : outcomes) {
    if (outcome.moved) {
      ++moved;
      Log().Line(L"  moved " + outcome.fileName + L": " + sourceId + L" -> " + targetId);
    } else {
      Log().Line(L"  not moved " + outcome.fileName + L" (error " + std::to_wstring(outcome.error) +
                 L"): it stays in " + sourceId);
      diskChanged = diskChanged || outcome.error == ERROR_FILE_NOT_FOUND || outcome.error == ERROR_PATH_NOT_FOUND;
    }
  }
  if (diskChanged) {
    // A message shown here is gone from the disk: the list no longer tells the truth.
    Log().Line(L"  the folder changed on disk behind the client's back: it is read again");
    rereadFolder_();
  } else {
    // The moved rows leave, the others stay where they were on the screen.
    list_.ClearSelection();
    list_.ShowRowsLeft(shown_.RemoveMovedRows(rows, outcomes));
  }
  status_.Say(MovedText(moved, names.size(), targetId));
}

// In steps, the window repainted after each with the status bar telling how far the move is, so
// that a move of thousands is seen to go on. Input waits until the move is over: a plug-in that
// asked for it expects to be entered again only through a message box's loop.
std::vector<MoveOutcome> MailMover::MoveShowingProgress(const MailFolder& source,
                                                        const std::vector<std::wstring>& names,
                                                        const MailFolder& target) {
  if (names.size() <= kMoveStep) return store_.MoveMessages(source, names, target);
  std::vector<MoveOutcome> outcomes;
  for (size_t start = 0; start < names.size(); start += kMoveStep) {
    status_.ShowProgress(L"移動中… " + Grouped(start) + L" / " + Grouped(names.size()));
    PaintWhatWaits();
    const size_t end = std::min(names.size(), start + kMoveStep);
    const std::vector<std::wstring> step(names.begin() + static_cast<std::ptrdiff_t>(start),
                                         names.begin() + static_cast<std::ptrdiff_t>(end));
    for (MoveOutcome& outcome : store_.MoveMessages(source, step, target)) outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}
