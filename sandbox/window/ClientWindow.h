#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "sandbox/base/Handles.h"
#include "sandbox/plugins/ClientServices.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/ShownFolder.h"
#include "sandbox/window/ClientKeys.h"
#include "sandbox/window/ContextMenus.h"
#include "sandbox/window/FolderTreePane.h"
#include "sandbox/window/MailMover.h"
#include "sandbox/window/MessageListPane.h"
#include "sandbox/window/PaneLayout.h"
#include "sandbox/window/PreviewPane.h"
#include "sandbox/window/SplitterDrag.h"
#include "sandbox/window/StatusBar.h"

// The mail client's main window: folder tree on the left, message list and preview pane on the
// right, status bar below. It owns the panes and hands each its own messages; it shows the store
// and asks it to change. The plug-ins see it through the host services, which forward to the one
// active window, and the scripts through what it shows.
class ClientWindow final : public ClientServices {
 public:
  ClientWindow(MailStore& store, PluginHost& plugins);
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  // The window running now, for the scripts; null between runs.
  static ClientWindow* Active();

  HWND main() const { return main_; }
  HWND tree() const { return tree_.window(); }
  HWND list() const { return list_.window(); }
  HWND preview() const { return preview_.window(); }
  MailStore& store() { return store_; }

  // What plug-ins ask for through the host functions.
  Windows windows() const override { return Windows{main_, tree(), list(), preview()}; }
  PluginHost& plugins() override { return plugins_; }
  std::string CurrentFolderId() const override { return shown_.id(); }
  std::string CurrentMailboxId() const override { return shown_.mailboxId(); }
  bool SelectFolder(const std::string& folderId) override;
  bool FolderDisplayName(const std::string& folderId, std::wstring* name) const override;
  int MoveSelectedMessages(const std::string& folderId) override { return mover_.MoveSelectedMessages(folderId); }

  // The status bar is the client's own: no plug-in writes there (the exported ZVA_SetStatus
  // does nothing). What is said there goes into the transcript too.
  void SetStatus(const std::wstring& text) { status_.Say(text); }
  std::wstring StatusText() const { return status_.Text(); }
  // The shown folder as the status bar names it, with how many messages it holds once they are read.
  std::wstring ShownFolderText() const;

  // What a user sees on the screen: the row showing a message, the tree item of a folder.
  int RowOfMessage(const std::wstring& fileName) const { return shown_.messages().RowOf(fileName); }
  std::vector<std::wstring> ListedFileNames() const { return list_.ListedFileNames(); }
  std::vector<std::wstring> SelectedFileNames() const { return list_.SelectedFileNames(); }
  // The message with the focus rectangle; empty when none.
  std::wstring FocusedFileName() const { return list_.FocusedFileName(); }
  std::wstring PreviewText() const { return preview_.Text(); }
  // While the folder shown is being read; a script waits for the end before its next step.
  bool IsReading() const { return shown_.IsReading(); }
  HTREEITEM TreeItemOf(const std::string& folderId) const { return tree_.ItemOf(folderId); }

  // The message loop hands every message here before dispatching it: key presses in the panes
  // go to the plug-ins, then to the client's own keys. True when the message is used up.
  bool PreTranslate(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The window's messages, each in the shape windowsx.h cracks it to.
  BOOL OnCreate(HWND window, LPCREATESTRUCTW create);
  void OnSize(HWND window, UINT state, int width, int height);
  void OnGetMinMaxInfo(HWND window, LPMINMAXINFO limits);
  BOOL OnSetCursor(HWND window, HWND under, UINT hitTest, UINT mouseMessage);
  LRESULT OnNotify(HWND window, int id, LPNMHDR header);
  void OnContextMenu(HWND window, HWND control, UINT x, UINT y);
  void OnCommand(HWND window, int id, HWND control, UINT code);
  void OnActivate(HWND window, UINT state, HWND other, BOOL minimized);
  void OnSetFocus(HWND window, HWND previous);
  void OnSysCommand(HWND window, UINT command, int x, int y);
  void OnClose(HWND window);
  void OnDestroy(HWND window);
  void OnNCDestroy(HWND window);
  // The gaps between the panes are the main window's own: their mouse messages drag splitters.
  void OnSplitterMouse(UINT message, LPARAM lParam);
  void OnRowsRead();
  void OnPreviewDue();

  // What the panes tell.
  bool OnFolderKey(WORD key);
  void SchedulePreview();
  void RunCommand(int id);

  void Layout();
  void FillTree();
  void ShowFolder(const std::string& folderId);
  void StartReadingFolder();
  void FinishReading();
  void ShowStoreAsOnDisk();
  void Reread();
  void OpenContextMenu(ContextMenu menu, POINT at);
  void FocusPaneThatHadIt();

  MailStore& store_;
  PluginHost& plugins_;
  HWND main_ = nullptr;
  UniqueFont font_;
  ShownFolder shown_{store_};
  FolderTreePane tree_;
  MessageListPane list_;
  PreviewPane preview_;
  StatusBar status_;
  MailMover mover_;
  ClientKeys keys_;
  bool previewPending_ = false;
  HWND focusWhenInactive_ = nullptr;
  PaneLayout layout_;
  SplitterDrag splitterDrag_{layout_};
};
