// The test harness itself: the host's exports, the code page, the scratch registry and the
// message-box catcher must be real before any other test means anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sandbox/base/Handles.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"

TEST(Harness, HostExportsItsFunctionsByPlainName) {
  HMODULE self = GetModuleHandleA(nullptr);
  // The plug-in looks exports up by plain name, so the host must export "ZVA_GetVersion" and not a
  // decorated "@0" form.
  EXPECT_NE(nullptr, GetProcAddress(self, "ZVA_GetVersion"));
  EXPECT_NE(nullptr, GetProcAddress(self, "ZVA_ProcessMail"));
  EXPECT_EQ(nullptr, GetProcAddress(self, "ZVA_GetVersion@0"));
}

// The lead-byte tests and the Japanese literals depend on 932 being the ANSI code page.
TEST(Harness, SystemCodePageIsJapanese) { EXPECT_EQ(932u, GetACP()); }

TEST(Harness, LiteralsAreCompiledToCodePage932) {
  // The hex expectations in other tests assume that a literal such as this one compiles to these
  // two bytes.
  EXPECT_EQ(std::string("\x83\x5C"), std::string("ソ"));
}

namespace {

// Runs `look` with HKEY_CURRENT_USER the user's own, then points it back at this process's key.
template <typename Look>
void AsTheUser(Look look) {
  // scratch opens HKEY_CURRENT_USER while it still points at the process's scratch key. Restoring
  // the override with it afterwards keeps later tests out of the user's own registry.
  UniqueKey scratch;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, scratch.Put()));
  // A null key restores the default mapping of HKEY_CURRENT_USER.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  look();
  RegOverridePredefKey(HKEY_CURRENT_USER, scratch.get());
}

bool KeyExists(const std::wstring& path) {
  UniqueKey key;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// This process's scratch keys, as the user's registry names them below Software\SandboxScratch.
std::vector<std::wstring> ScratchKeysOfThisProcess() {
  std::vector<std::wstring> names;
  UniqueKey parent;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\SandboxScratch", 0, KEY_READ, parent.Put()) != ERROR_SUCCESS) {
    return names;
  }
  // This process's scratch keys begin with "run-", its process id and a dash, so matching on that
  // prefix ignores keys of other runs.
  const std::wstring ours = L"run-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  // Enumeration ends at the first failing RegEnumKeyExW call. length is reset on every pass
  // because the call overwrites it with the length of the name.
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(parent.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (std::wstring(name, length).compare(0, ours.size(), ours) == 0) names.emplace_back(name, length);
  }
  return names;
}

}  // namespace

TEST(Harness, CurrentUserIsAScratchKey) {
  HostSettingsKey key;
  key.Write(L"Probe", StringValue(L"x"));
  bool written = true;
  // Seen as the user, the settings path must not exist, which shows the probe write went to the
  // scratch key.
  AsTheUser([&] { written = KeyExists(kHostSettingsPath); });
  EXPECT_FALSE(written) << "the real user's settings key was written";
  EXPECT_EQ(StringValue(L"x"), key.Read(L"Probe"));
}

// One key per test process, which holds what the tests write: a second one would be left behind.
TEST(Harness, TheProcessHasOneScratchKeyAndItHoldsTheSettings) {
  HostSettingsKey key;
  key.Write(L"Probe", StringValue(L"x"));
  std::vector<std::wstring> scratchKeys;
  bool settingsInIt = false;
  AsTheUser([&] {
    scratchKeys = ScratchKeysOfThisProcess();
    // The size check keeps scratchKeys[0] from being read when no key or several keys were found.
    settingsInIt = scratchKeys.size() == 1 &&
                   KeyExists(L"Software\\SandboxScratch\\" + scratchKeys[0] + L"\\" + kHostSettingsPath);
  });
  ASSERT_EQ(1u, scratchKeys.size());
  EXPECT_TRUE(settingsInIt) << scratchKeys[0];
}

// The catcher records each box's owner, caption, text and icon and closes it as OK, so MessageBoxA
// returns IDOK without input.
TEST(Harness, CatcherRecordsAndClosesAMessageBox) {
  HostWindows windows;
  MessageBoxCatcher catcher;
  const int result = MessageBoxA(windows.main(), "本文\nline", "題名", MB_OK | MB_ICONWARNING);
  ASSERT_EQ(1u, catcher.Boxes().size());
  const CaughtMessageBox& box = catcher.Boxes()[0];
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(windows.main(), box.owner);
  EXPECT_EQ("題名", box.caption);
  EXPECT_EQ("本文\nline", box.text);
  EXPECT_TRUE(box.hasIcon);
  MessageBoxA(windows.main(), "plain", "c", MB_OK);
  ASSERT_EQ(2u, catcher.Boxes().size());
  EXPECT_FALSE(catcher.Boxes()[1].hasIcon);
}

TEST(Harness, HostLogsTheCallsThePlugInMakes) {
  TestHost& host = TestHost::Instance();
  host.Reset();
  host.currentFolder = "Box\\Inbox";
  // The export is called through a raw pointer, as the plug-in calls it. It must return the
  // configured folder and log the call.
  auto getFolder = reinterpret_cast<const char*(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "ZVA_GetCurrentFolder")));
  ASSERT_NE(nullptr, getFolder);
  EXPECT_STREQ("Box\\Inbox", getFolder());
  EXPECT_EQ(std::vector<std::string>{"ZVA_GetCurrentFolder()"}, host.calls);
}
