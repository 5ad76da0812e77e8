#pragma once
#include <windows.h>

#include <string>

class PluginHost;

// What the client does for plug-ins through the exported host functions. The main window
// implements it; the host functions know only this, and the one client that is running.
class ClientServices {
 public:
  struct Windows {
    HWND main, tree, list, preview;
  };
  virtual Windows windows() const = 0;
  virtual PluginHost& plugins() = 0;
  // Host texts; empty while no folder is shown.
  virtual std::string CurrentMailboxId() const = 0;
  virtual std::string CurrentFolderId() const = 0;
  // The tree selects the folder and the list follows; false for a folder the tree lacks.
  virtual bool SelectFolder(const std::string& folderId) = 0;
  // The folder's last path component; false for an unknown folder.
  virtual bool FolderDisplayName(const std::string& folderId, std::wstring* name) const = 0;
  // 1 when the folder exists on disk and the selection was moved there (or there was none), else 0.
  virtual int MoveSelectedMessages(const std::string& folderId) = 0;

 protected:
  ~ClientServices() = default;
};

// The client whose services the host functions offer right now; null between runs.
ClientServices* ActiveClient();
void SetActiveClient(ClientServices* client);
