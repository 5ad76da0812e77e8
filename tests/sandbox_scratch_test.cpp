// The sandbox's scratch registry key: which keys belong to runs that have gone, and a run's own
// key redirecting HKEY_CURRENT_USER, sweeping the gone ones and going at the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sandbox/Handles.h"
#include "sandbox/ScratchRegistry.h"

namespace {

FILETIME StartOfThisProcess() {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return created;
}

std::wstring ThisProcessId() { return std::to_wstring(GetCurrentProcessId()); }

bool KeyExists(HKEY parent, const std::wstring& path) {
  UniqueKey key;
  return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

TEST(ScratchKeys, TheNameCarriesTheProcessIdAndItsStartTime) {
  const FILETIME started = {0x89ABCDEF, 0x01234567};
  EXPECT_EQ(ScratchKeyName(376, started), L"run-376-0123456789ABCDEF");
}

TEST(ScratchKeys, OnlyRunsWhoseProcessHasGoneAreGone) {
  FILETIME otherStart = StartOfThisProcess();
  otherStart.dwLowDateTime ^= 1;
  const struct {
    std::wstring name;
    bool gone;
  } cases[] = {
      {ScratchKeyName(GetCurrentProcessId(), StartOfThisProcess()), false},
      {ScratchKeyName(GetCurrentProcessId(), otherStart), true},  // the id of a run long gone, used again
      {L"run-" + ThisProcessId() + L"-12345", false},             // an older name: the live id decides
      {L"run-3-0000000000000000", true},                           // no process has an odd id
      {L"run-3-12345", true},
      {L"", false},
      {L"run-", false},
      {L"run-12", false},
      {L"run-12-", false},
      {L"run--1", false},
      {L"run-x1-1", false},
      {L"keep-3-0000000000000000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ScratchRunHasGone(c.name), c.gone) << c.name;
}

TEST(ScratchKeys, ARunRedirectsTheUserSweepsGoneRunsAndLeavesNothing) {
  UniqueKey software;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS, software.Put()), ERROR_SUCCESS);
  const std::wstring gone = L"SandboxScratch\\run-3-0000000000000000";
  const std::wstring foreign = L"SandboxScratch\\keep-" + ThisProcessId();
  for (const std::wstring& planted : {gone, foreign}) {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(software.get(), planted.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(),
                              nullptr),
              ERROR_SUCCESS);
  }
  std::wstring own;  // below Software
  {
    ScratchCurrentUser scratch;
    own = L"SandboxScratch\\" + ScratchKeyName(GetCurrentProcessId(), StartOfThisProcess());
    EXPECT_EQ(scratch.path(), L"Software\\" + own);
    const auto& swept = scratch.swept();
    EXPECT_NE(std::find(swept.begin(), swept.end(), L"run-3-0000000000000000"), swept.end());
    EXPECT_FALSE(KeyExists(software.get(), gone));
    EXPECT_TRUE(KeyExists(software.get(), foreign));

    UniqueKey written;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Written", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              written.Put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(software.get(), own + L"\\Software\\Written"));
    EXPECT_FALSE(KeyExists(software.get(), L"Written"));
  }
  EXPECT_FALSE(KeyExists(software.get(), own));
  EXPECT_TRUE(KeyExists(software.get(), foreign));  // not a run's key: not ours to judge
  RegDeleteKeyW(software.get(), foreign.c_str());
  RegDeleteKeyW(software.get(), L"SandboxScratch");
}

}  // namespace
