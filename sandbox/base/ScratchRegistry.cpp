/*
 * Gives this process a private HKEY_CURRENT_USER: the constructor makes a key named for the run
 * below Software\SandboxScratch, sweeps the keys of runs that have ended, and then redirects the
 * predefined key to its own. Remove undoes the redirection and deletes the key. It is called by
 * the destructor or, through AtEarlyExit, by whichever way out comes first, and a flag makes any
 * later call do nothing. Key names carry the process id and creation time, so ScratchKeyName and
 * ScratchRunHasGone agree on what a live run's key looks like.
 */
#include "sandbox/base/ScratchRegistry.h"

#include <cwchar>

#include "sandbox/base/EarlyExit.h"

namespace {

constexpr wchar_t kParentName[] = L"SandboxScratch";
constexpr wchar_t kRunPrefix[] = L"run-";
constexpr size_t kStampDigits = 16;

// The one instance an early exit removes: a cleanup registered with AtEarlyExit is a plain
// function, so it reaches the object through this pointer.
ScratchCurrentUser* liveScratch = nullptr;

void RemoveLiveScratch() {
  if (liveScratch != nullptr) liveScratch->Remove();
}

// One to ten digits, with no sign or space: "42" passes, while "" and "4a" do not.
bool IsDecimal(const std::wstring& text) {
  return !text.empty() && text.size() <= 10 && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// "run-ID-STAMP": the process id and whatever follows it.
bool ParseRunName(const std::wstring& name, DWORD* processId, std::wstring* stamp) {
  const size_t prefix = std::wcslen(kRunPrefix);
  if (name.compare(0, prefix, kRunPrefix) != 0) return false;
  // The id ends at the first dash after the prefix, and the stamp may hold more dashes; "run-42-"
  // and "run--x" are both rejected.
  const size_t dash = name.find(L'-', prefix);
  if (dash == std::wstring::npos || dash + 1 == name.size()) return false;
  const std::wstring id = name.substr(prefix, dash - prefix);
  if (!IsDecimal(id)) return false;
  *processId = static_cast<DWORD>(std::wcstoul(id.c_str(), nullptr, 10));
  *stamp = name.substr(dash + 1);
  return true;
}

FILETIME CreationTimeOf(HANDLE process) {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return created;
}

std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace

std::wstring ScratchKeyName(DWORD processId, const FILETIME& started) {
  wchar_t stamp[kStampDigits + 1];
  // Example: pid 1234 with creation time high 0x01D9ABCD and low 0x12345678 gives
  // "run-1234-01D9ABCD12345678"; both halves are zero-padded, so every stamp is 16 digits.
  std::swprintf(stamp, kStampDigits + 1, L"%08lX%08lX", static_cast<unsigned long>(started.dwHighDateTime),
                static_cast<unsigned long>(started.dwLowDateTime));
  return kRunPrefix + std::to_wstring(processId) + L"-" + stamp;
}

bool ScratchRunHasGone(const std::wstring& keyName) {
  DWORD processId = 0;
  std::wstring stamp;
  if (!ParseRunName(keyName, &processId, &stamp)) return false;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return GetLastError() != ERROR_ACCESS_DENIED;  // denied: it is there, someone else's
  DWORD exitCode = 0;
  if (GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE) return true;
  // A stamp of another length is an older name, and the process is alive under that id, so the run
  // counts as still there.
  if (stamp.size() != kStampDigits) return false;
  return ScratchKeyName(processId, CreationTimeOf(process.get())) != keyName;
}

ScratchCurrentUser::ScratchCurrentUser()
    : name_(ScratchKeyName(GetCurrentProcessId(), CreationTimeOf(GetCurrentProcess()))),
      path_(std::wstring(L"Software\\") + kParentName + L"\\" + name_) {
  RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS, software_.Put());
  // The run's key is made with its parent in one call, before the parent is opened: another run
  // that ends meanwhile deletes the parent when it is empty, and a key opened or made in it then
  // would be one of a deleted key.
  const std::wstring below = std::wstring(kParentName) + L"\\" + name_;
  RegCreateKeyExW(software_.get(), below.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, run_.Put(), nullptr);
  RegOpenKeyExW(software_.get(), kParentName, 0, KEY_ALL_ACCESS, parent_.Put());
  SweepRunsThatHaveGone();
  liveScratch = this;
  AtEarlyExit(RemoveLiveScratch);
  RegOverridePredefKey(HKEY_CURRENT_USER, run_.get());
}

ScratchCurrentUser::~ScratchCurrentUser() {
  Remove();
  if (liveScratch == this) liveScratch = nullptr;
}

void ScratchCurrentUser::Remove() {
  // The exchange lets only the first caller through, whether that is the destructor or the
  // early-exit cleanup on another thread.
  if (InterlockedExchange(&removed_, 1) != 0) return;
  // The redirection is undone and the run's own handle closed before its tree is deleted.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  run_.reset();
  RegDeleteTreeW(parent_.get(), name_.c_str());
  parent_.reset();
  RegDeleteKeyW(software_.get(), kParentName);  // only goes when no other run uses it
}

void ScratchCurrentUser::SweepRunsThatHaveGone() {
  for (const std::wstring& name : SubkeyNames(parent_.get())) {
    if (name == name_ || !ScratchRunHasGone(name)) continue;
    if (RegDeleteTreeW(parent_.get(), name.c_str()) == ERROR_SUCCESS) swept_.push_back(name);
  }
}
