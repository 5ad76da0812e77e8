// The client's real main window in this process, over a small store on disk: what its message
// list window answers whoever asks it about the selection (a plug-in may ask the list itself), and
// a long move that repaints the window while keys and timers wait.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sandbox/plugins/PluginHost.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/testmail/GeneratedMail.h"
#include "sandbox/window/ClientWindow.h"
#include "tests/support/ScratchDirectory.h"

namespace {

constexpr char kInbox[] = "Box\\Inbox";
constexpr char kArchive[] = "Box\\Archive";

// What one window went through while it was watched.
struct Watched {
  int paints = 0;
  std::vector<std::wstring> statusTexts;
};

LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  Watched& watched = *reinterpret_cast<Watched*>(data);
  if (message == WM_PAINT) ++watched.paints;
  if (message == SB_SETTEXTW) watched.statusTexts.push_back(reinterpret_cast<const wchar_t*>(lParam));
  return DefSubclassProc(window, message, wParam, lParam);
}

int timerTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++timerTicks; }

class ClientOverScratchStore : public ::testing::Test {
 protected:
  ClientOverScratchStore() : scratch_(L"sandbox-window") {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }

  // The inbox shown with `messages` rows, read to the end; nothing waits in the queue after.
  void OpenInbox(int messages) {
    ASSERT_TRUE(scratch_.MakeFolder(L"Box") && scratch_.MakeFolder(L"Box\\Inbox") &&
                scratch_.MakeFolder(L"Box\\Archive"));
    std::wstring problem;
    ASSERT_TRUE(WriteGeneratedMessages(scratch_.PathOf(L"Box\\Inbox"), messages, &problem)) << problem;
    store_ = std::make_unique<MailStore>(scratch_.path());
    client_ = std::make_unique<ClientWindow>(*store_, plugins_);
    ASSERT_TRUE(client_->SelectFolder(kInbox));
    MSG message;
    while (client_->IsReading() && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    ASSERT_EQ(ListView_GetItemCount(list()), messages);
  }

  // The window posts its quit message as it goes, which would end the next case's reading.
  void TearDown() override {
    client_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  HWND list() const { return client_->list(); }

  void SetState(int row, UINT state, UINT mask) const { ListView_SetItemState(list(), row, state, mask); }

  std::vector<int> RowsTheListWalks() const {
    std::vector<int> rows;
    for (int row = ListView_GetNextItem(list(), -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list(), row, LVNI_SELECTED)) {
      rows.push_back(row);
    }
    return rows;
  }

  ScratchDirectory scratch_;
  PluginHost plugins_;
  std::unique_ptr<MailStore> store_;
  std::unique_ptr<ClientWindow> client_;
};

TEST_F(ClientOverScratchStore, TheListWindowAnswersEveryQuestionAboutTheSelectionAsItIs) {
  OpenInbox(40);
  SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
  SetState(5, 0, LVIS_SELECTED);
  SetState(6, 0, LVIS_SELECTED);
  SetState(9, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_FALSE(ListView_SetItemState(list(), 40, LVIS_SELECTED, LVIS_SELECTED)) << "no row 40";

  EXPECT_EQ(ListView_GetSelectedCount(list()), 38u);
  const struct {
    int after;
    UINT flags;
    int next;
  } walks[] = {
      {-1, LVNI_SELECTED, 0},
      {4, LVNI_SELECTED, 7},
      {39, LVNI_SELECTED, -1},
      {7, LVNI_SELECTED | LVNI_ABOVE, 4},
      {-1, LVNI_SELECTED | LVNI_ABOVE, -1},
      {10, LVNI_SELECTED | LVNI_FOCUSED | LVNI_ABOVE, 9},
      {-1, LVNI_SELECTED | LVNI_FOCUSED, 9},
      {9, LVNI_SELECTED | LVNI_FOCUSED, -1},
      {-1, LVNI_FOCUSED, 9},
  };
  for (const auto& walk : walks) {
    EXPECT_EQ(ListView_GetNextItem(list(), walk.after, walk.flags), walk.next)
        << "after " << walk.after << ", flags " << walk.flags;
  }
  const struct {
    int row;
    UINT state;
  } rows[] = {{4, LVIS_SELECTED}, {5, 0}, {6, 0}, {9, LVIS_SELECTED | LVIS_FOCUSED}, {39, LVIS_SELECTED}};
  for (const auto& row : rows) {
    EXPECT_EQ(ListView_GetItemState(list(), row.row, LVIS_SELECTED | LVIS_FOCUSED), row.state) << "row " << row.row;
    LVITEMW item = {};
    item.mask = LVIF_STATE;
    item.iItem = row.row;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ASSERT_TRUE(ListView_GetItem(list(), &item));
    EXPECT_EQ(item.state & item.stateMask, row.state) << "row " << row.row << " by LVM_GETITEM";
  }

  // Set as an item's state, and taken from every row with the focus at once.
  LVITEMW item = {};
  item.mask = LVIF_STATE;
  item.iItem = 5;
  item.state = LVIS_SELECTED;
  item.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(ListView_SetItem(list(), &item));
  EXPECT_EQ(ListView_GetSelectedCount(list()), 39u);
  EXPECT_EQ(client_->SelectedFileNames().size(), 39u) << "the client sees what the list says";
  SetState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(ListView_GetSelectedCount(list()), 0u);
  EXPECT_EQ(RowsTheListWalks(), std::vector<int>{});
  EXPECT_EQ(ListView_GetNextItem(list(), -1, LVNI_FOCUSED), -1);
}

// A plug-in's move of a thousand messages, as ZVA_MoveSelectedMessages asks for it, with a key
// and a timer waiting: the window paints and tells its progress, the key and the timer wait.
TEST_F(ClientOverScratchStore, ALongMoveRepaintsTheWindowWhileKeysAndTimersWait) {
  OpenInbox(1000);
  SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_EQ(client_->SelectedFileNames().size(), 1000u);
  Watched listWatched, statusWatched;
  HWND status = FindWindowExW(client_->main(), nullptr, STATUSCLASSNAMEW, nullptr);
  ASSERT_NE(status, nullptr);
  SetWindowSubclass(list(), Watch, 1, reinterpret_cast<DWORD_PTR>(&listWatched));
  SetWindowSubclass(status, Watch, 1, reinterpret_cast<DWORD_PTR>(&statusWatched));
  InvalidateRect(list(), nullptr, FALSE);  // as a window put over it and taken away would
  PostMessageW(list(), WM_KEYDOWN, VK_DOWN, 0);
  timerTicks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, CountTick);

  EXPECT_EQ(client_->MoveSelectedMessages(kArchive), 1);

  KillTimer(nullptr, timer);
  RemoveWindowSubclass(list(), Watch, 1);
  RemoveWindowSubclass(status, Watch, 1);
  EXPECT_GT(listWatched.paints, 0) << "the list never repainted during the move";
  EXPECT_GT(statusWatched.paints, 0) << "the status bar never repainted during the move";
  const std::vector<std::wstring> expectedTexts = {
      L"移動中… 0 / 1,000",   L"移動中… 200 / 1,000", L"移動中… 400 / 1,000",
      L"移動中… 600 / 1,000", L"移動中… 800 / 1,000", L"1,000 通を Box\\Archive に移動しました"};
  EXPECT_EQ(statusWatched.statusTexts, expectedTexts);
  EXPECT_EQ(timerTicks, 0) << "a timer ran during the move";
  MSG key;
  EXPECT_TRUE(PeekMessageW(&key, list(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key was taken during the move";
  EXPECT_EQ(MessageFileNames(scratch_.PathOf(L"Box\\Archive")).size(), 1000u);
  EXPECT_EQ(ListView_GetItemCount(list()), 0);
}

}  // namespace
