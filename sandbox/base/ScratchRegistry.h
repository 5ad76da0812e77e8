#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "sandbox/base/Handles.h"

// HKEY_CURRENT_USER redirected, for this process, to a key of its own below
// HKEY_CURRENT_USER\Software\SandboxScratch that goes when the run ends, by any way out: so that
// runs side by side and the person running them keep their own settings, and no run's settings
// reach the next. A run killed from outside cannot clean up; the next start sweeps its key.
class ScratchCurrentUser {
 public:
  ScratchCurrentUser();
  ~ScratchCurrentUser();
  ScratchCurrentUser(const ScratchCurrentUser&) = delete;
  ScratchCurrentUser& operator=(const ScratchCurrentUser&) = delete;

  // Below HKEY_CURRENT_USER, as the user's own registry names it.
  const std::wstring& path() const { return path_; }
  // The keys of runs that had gone, removed at the start.
  const std::vector<std::wstring>& swept() const { return swept_; }

  // Puts HKEY_CURRENT_USER back and deletes the key; once, from whichever thread comes first.
  void Remove();

 private:
  void SweepRunsThatHaveGone();

  // Opened before the redirection, so that they still reach the user's own registry after it.
  UniqueKey software_;
  UniqueKey parent_;
  UniqueKey run_;
  std::wstring name_;
  std::wstring path_;
  std::vector<std::wstring> swept_;
  volatile LONG removed_ = 0;
};

// A scratch key is named for its run: run-PROCESSID-STARTTIME, the start time as the process's
// creation time in 16 hex digits, so that a process id used again later is not taken for it.
std::wstring ScratchKeyName(DWORD processId, const FILETIME& started);
// True when the run the key is named for has ended: its process is gone, has exited, or is a
// later process with the same id. Names from before the start time was in them (run-ID-TICKS)
// are judged by the process id alone. A name of another form is no run's key: false.
bool ScratchRunHasGone(const std::wstring& keyName);
