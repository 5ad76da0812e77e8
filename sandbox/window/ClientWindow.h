#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "sandbox/base/Handles.h"
#include "sandbox/plugins/ClientServices.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/store/FolderReader.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/MessageList.h"
#include "sandbox/window/PaneLayout.h"
#include "sandbox/window/SplitterDrag.h"

// The mail client's main window: folder tree on the left, message list and preview pane on the
// right, status bar below. It shows the store and asks it to change; the plug-ins see it through
// the host services, which forward to the one active window.
class ClientWindow final : public ClientServices {
 public:
  ClientWindow(MailStore& store, PluginHost& plugins);
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  // The window running now, for the scripts; null between runs.
  static ClientWindow* Active();

  HWND main() const { return main_; }
  HWND tree() const { return tree_; }
  HWND list() const { return list_; }
  HWND preview() const { return preview_; }
  MailStore& store() { return store_; }

  // What plug-ins ask for through the host functions.
  Windows windows() const override { return Windows{main_, tree_, list_, preview_}; }
  PluginHost& plugins() override { return plugins_; }
  std::string CurrentFolderId() const override { return currentFolderId_; }
  std::string CurrentMailboxId() const override;
  bool SelectFolder(const std::string& folderId) override;
  bool FolderDisplayName(const std::string& folderId, std::wstring* name) const override;
  int MoveSelectedMessages(const std::string& folderId) override;

  void SetStatus(const std::wstring& text);
  // The shown folder as the status bar names it, with how many messages it holds once they are read.
  std::wstring ShownFolderText() const;
  std::wstring StatusText() const;

  // What a user sees on the screen: the row showing a message, the tree item of a folder.
  int RowOfMessage(const std::wstring& fileName) const;
  std::vector<std::wstring> ListedFileNames() const;
  std::vector<std::wstring> SelectedFileNames() const;
  // The message with the focus rectangle; empty when none.
  std::wstring FocusedFileName() const;
  std::wstring PreviewText() const;
  // While the folder shown is being read; a script waits for the end before its next step.
  bool IsReading() const { return reader_ != nullptr; }
  HTREEITEM TreeItemOf(const std::string& folderId) const;

  // The message loop hands every message here before dispatching it: key presses in the panes
  // go to the plug-ins, then to the client's own keys. True when the message is used up.
  bool PreTranslate(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateChildren();
  void Layout();
  int StatusBarHeight() const;
  void KeepMinimumSize(MINMAXINFO& limits) const;
  void FillTree();
  void ShowFolder(const std::string& folderId);
  void FillList();
  void OnRowsRead();
  void FinishReading();
  void ShowProgress(const std::wstring& text);
  void Reread();
  void SchedulePreview();
  void ShowPreview();
  LRESULT OnListNotify(const NMHDR& header);
  bool OnFolderKey(WORD key);
  LRESULT OnNotify(const NMHDR& header);
  void OnContextMenu(HWND control, POINT at);
  void OnCommand(int id);
  void OnActivate(bool active);
  void ShowListMenu(POINT at);
  void ShowTreeMenu(POINT at);
  void TrackMenu(HMENU menu, int menuType, POINT at);
  void DeleteSelectedToTrash();
  void MoveSelectedTo(const MailFolder& target);
  std::vector<MoveOutcome> MoveShowingProgress(const MailFolder& source, const std::vector<std::wstring>& names,
                                               const MailFolder& target);
  void RemoveMovedRows(const std::vector<int>& selected, const std::vector<size_t>& moved);
  void SelectFiles(const std::vector<std::wstring>& fileNames, const std::wstring& focused);
  std::vector<int> SelectedRows() const;
  const MailSummary& MessageAtRow(int row) const;
  const MailFolder* CurrentFolder() const;

  MailStore& store_;
  PluginHost& plugins_;
  HWND main_ = nullptr;
  HWND tree_ = nullptr;
  HWND list_ = nullptr;
  HWND preview_ = nullptr;
  HWND status_ = nullptr;
  UniqueFont font_;
  std::string currentFolderId_;
  MessageList messages_;                 // of the current folder, row by row as the list shows them
  std::unique_ptr<FolderReader> reader_;  // while the current folder is read
  bool progressShown_ = false;           // the status bar shows progress, nothing said since
  bool previewPending_ = false;
  std::wstring previewFile_;             // the message the preview shows
  std::vector<HTREEITEM> treeItems_;   // parallel to store_.folders()
  bool fillingTree_ = false;
  HWND focusWhenInactive_ = nullptr;
  // Alt went down and a mouse button was pressed before it came up: its release must not open
  // the window menu, which would swallow the keys that follow.
  bool altUsedWithMouse_ = false;
  PaneLayout layout_;
  SplitterDrag splitterDrag_{layout_};
};
