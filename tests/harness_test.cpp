// The test harness itself: the host's exports, the code page, the scratch registry and the
// message-box catcher must be real before any other test means anything.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/ScratchRegistry.h"
#include "tests/testhost/TestHost.h"

TEST(Harness, HostExportsItsFunctionsByPlainName) {
  HMODULE self = GetModuleHandleA(nullptr);
  EXPECT_NE(nullptr, GetProcAddress(self, "ZVA_GetVersion"));
  EXPECT_NE(nullptr, GetProcAddress(self, "ZVA_ProcessMail"));
  EXPECT_EQ(nullptr, GetProcAddress(self, "ZVA_GetVersion@0"));
}

TEST(Harness, SystemCodePageIsJapanese) { EXPECT_EQ(932u, GetACP()); }

TEST(Harness, LiteralsAreCompiledToCodePage932) {
  EXPECT_EQ(std::string("\x83\x5C"), std::string("ソ"));
}

TEST(Harness, CurrentUserIsAScratchKey) {
  HostSettingsKey key;
  key.Write(L"Probe", StringValue(L"x"));
  HKEY real = nullptr;
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, KEY_READ, &real);
  if (real != nullptr) RegCloseKey(real);
  RedirectCurrentUserToScratchKey();
  EXPECT_NE(ERROR_SUCCESS, status) << "the real user's settings key was written";
}

// The scratch key's name holds the tick count; a second redirect some ticks later must not make a
// second key, which the one deletion at the end would leave behind in the user's registry.
TEST(Harness, RedirectingAgainKeepsTheSameScratchKey) {
  HostSettingsKey key;
  key.Write(L"Probe", StringValue(L"x"));
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  Sleep(50);
  RedirectCurrentUserToScratchKey();
  HKEY again = nullptr;
  const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, KEY_READ, &again);
  if (again != nullptr) RegCloseKey(again);
  EXPECT_EQ(ERROR_SUCCESS, status) << "the second redirect went to another scratch key";
}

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
  auto getFolder = reinterpret_cast<const char*(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "ZVA_GetCurrentFolder")));
  ASSERT_NE(nullptr, getFolder);
  EXPECT_STREQ("Box\\Inbox", getFolder());
  EXPECT_EQ(std::vector<std::string>{"ZVA_GetCurrentFolder()"}, host.calls);
}
