// The built zvarchive.dll loaded by a host without ZVA_SetStatus: hosts from 2.00.06 on must have
// it, so the plug-in refuses them before touching anything; older ones are served without it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/TestHost.h"

namespace {

using Calls = std::vector<std::string>;

// True when the plug-in's vendor key exists under HKEY_CURRENT_USER\Software; a refused load must
// not create it.
bool OndrelKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ondrel", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// Counts HKEY_CURRENT_USER's direct subkeys. The all-ones start value stays if the query fails.
DWORD CurrentUserSubkeyCount() {
  DWORD subkeys = 0xFFFFFFFF;
  RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr);
  return subkeys;
}

// The settings before a load: no key, a key without the value, or a key holding a stored value.
enum class Settings { kNoKey, kEmptyKey, kStoredValue };

// L"Box\保管/Other\x" as REG_SZ.
const RawValue kStored = {REG_SZ, {0x42, 0x00, 0x6F, 0x00, 0x78, 0x00, 0x5C, 0x00, 0xDD, 0x4F,
                                   0xA1, 0x7B, 0x2F, 0x00, 0x4F, 0x00, 0x74, 0x00, 0x68, 0x00,
                                   0x65, 0x00, 0x72, 0x00, 0x5C, 0x00, 0x78, 0x00, 0x00, 0x00}};

class PluginDllRefusal : public ::testing::Test {
 protected:
  PluginDllRefusal() { TestHost::Instance().Reset(); }
  // Deletes the settings key after each test so that none reaches the next.
  ~PluginDllRefusal() override { DeleteHostSettingsKey(); }
};

}  // namespace

TEST_F(PluginDllRefusal, HostsFrom2_00_06WithoutSetStatusAreRefusedBeforeAnythingIsTouched) {
  TestHost& host = TestHost::Instance();
  for (const char* version : {"2.00.06", "2.00.10", "2.01.00"}) {
    for (Settings settings : {Settings::kNoKey, Settings::kEmptyKey, Settings::kStoredValue}) {
      SCOPED_TRACE(std::string(version) + ", settings " + std::to_string(int(settings)));
      std::unique_ptr<HostSettingsKey> key;
      // HostSettingsKey's constructor creates the key, as the check below confirms.
      if (settings != Settings::kNoKey) key = std::make_unique<HostSettingsKey>();
      if (settings == Settings::kStoredValue) key->Write(L"ARCFolder", kStored);
      ASSERT_EQ(settings != Settings::kNoKey, OndrelKeyExists());
      const DWORD subkeysBefore = CurrentUserSubkeyCount();

      host.version = version;
      host.calls.clear();
      DllUnderTest dll;
      // A null module means the load was refused. Unload still runs in case a module came back.
      EXPECT_EQ(nullptr, dll.Load());
      dll.Unload();

      // The version query is the only host call made before the refusal.
      EXPECT_EQ(Calls{"ZVA_GetVersion()"}, host.calls);
      // No subkey appeared under HKEY_CURRENT_USER, and the switch shows the settings key and its
      // value as they were.
      EXPECT_EQ(subkeysBefore, CurrentUserSubkeyCount());
      switch (settings) {
        case Settings::kNoKey:
          EXPECT_FALSE(OndrelKeyExists());
          break;
        case Settings::kEmptyKey:
          EXPECT_EQ(std::nullopt, key->Read(L"ARCFolder"));
          break;
        case Settings::kStoredValue:
          EXPECT_EQ(kStored, key->Read(L"ARCFolder"));
          break;
      }
    }
  }
}

TEST_F(PluginDllRefusal, OlderHostsWithoutSetStatusAreServed) {
  TestHost& host = TestHost::Instance();
  // These versions come before the one that requires ZVA_SetStatus.
  for (const char* version : {"2.00.05", "2.00.00"}) {
    host.version = version;
    host.calls.clear();
    DllUnderTest dll;
    EXPECT_NE(nullptr, dll.Load()) << version;
    // A failed load is already reported above, and the remaining checks need a module.
    if (dll.get() == nullptr) continue;
    EXPECT_NE(nullptr, dll.Address("ZVC_OnStart")) << version;
    EXPECT_TRUE(dll.Unload()) << version;
    EXPECT_FALSE(DllUnderTestIsLoaded()) << version;
  }
}
