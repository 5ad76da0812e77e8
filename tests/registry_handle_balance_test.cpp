// Every registry key the built DLL opens, it closes: counted at the DLL's own imports, across
// start-up and each command on its success and failure paths, saves that fail included.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ImportTable.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

constexpr char kRegistryLibrary[] = "advapi32.dll";
// Found as a substring in any message box shown during a scenario, this marks a reported failed
// save.
constexpr char kNotSavedText[] = "保存できませんでした";

// What the DLL did with keys, as seen at its imports.
struct KeyLedger {
  // Counts refused opens too. A scenario whose opens all fail can still show that the hook was
  // reached.
  int openAttempts = 0;
  int opens = 0;           // successful: a status of success and a handle
  int closes = 0;          // successful closes of handles the DLL had opened
  int strayCloses = 0;     // closes of handles the DLL never opened
  // A multiset, because a handle value can come back again after it is closed. Each successful
  // open adds one entry and each matching close removes exactly one.
  std::multiset<HKEY> open;
  // Run inside the DLL's next registry call of that kind, just before the real call.
  std::function<void()> beforeWrite;
  std::function<void()> beforeDataRead;
  // Status of the latest query that passed a buffer. The grow scenario checks that the DLL's last
  // data read ended in success.
  LSTATUS lastDataRead = ERROR_SUCCESS;
};

// Global because the hooks are plain WINAPI functions with no context argument. LoadCounted
// replaces it with a fresh ledger after each load.
KeyLedger ledger;

// The real open runs first, and only a success with a non-null handle is counted. A refused open
// raises openAttempts alone.
LSTATUS WINAPI CountedOpen(HKEY root, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  ++ledger.openAttempts;
  const LSTATUS status = RegOpenKeyExA(root, subkey, options, access, result);
  if (status == ERROR_SUCCESS && result != nullptr && *result != nullptr) {
    ++ledger.opens;
    ledger.open.insert(*result);
  }
  return status;
}

LSTATUS WINAPI CountedClose(HKEY key) {
  // A failed close changes nothing, so the handle still counts as open. A successful close of a
  // handle the ledger never saw, such as a predefined root, counts as stray.
  const auto found = ledger.open.find(key);
  const LSTATUS status = RegCloseKey(key);
  if (status == ERROR_SUCCESS) {
    if (found != ledger.open.end()) {
      ++ledger.closes;
      ledger.open.erase(found);
    } else {
      ++ledger.strayCloses;
    }
  }
  return status;
}

LSTATUS WINAPI InterceptedSet(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD size) {
  // std::exchange clears the hook before running it, so it fires at most once. An empty hook
  // afterwards tells the test the write was reached.
  if (ledger.beforeWrite) std::exchange(ledger.beforeWrite, nullptr)();
  return RegSetValueExW(key, name, reserved, type, data, size);
}

LSTATUS WINAPI InterceptedQuery(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
  // Size-only queries pass no buffer, so the hook fires between the DLL's size query and its data
  // read.
  if (data != nullptr && ledger.beforeDataRead) std::exchange(ledger.beforeDataRead, nullptr)();
  const LSTATUS status = RegQueryValueExW(key, name, reserved, type, data, size);
  if (data != nullptr) ledger.lastDataRead = status;
  return status;
}

struct Redirection {
  const char* function;
  void* replacement;
};

// One entry per registry import of the DLL. The first test checks that these four are every Reg
// function it imports.
const Redirection kRedirections[] = {
    {"RegOpenKeyExA", reinterpret_cast<void*>(&CountedOpen)},
    {"RegCloseKey", reinterpret_cast<void*>(&CountedClose)},
    {"RegSetValueExW", reinterpret_cast<void*>(&InterceptedSet)},
    {"RegQueryValueExW", reinterpret_cast<void*>(&InterceptedQuery)},
};

// Gives the key a DACL as an SDDL string; the owner may always change it back.
void SetKeyAccess(const char* sddl) {
  HKEY key = nullptr;
  // The ASSERT macros here leave only this function on failure, so the caller carries on with
  // whatever access the key had before.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, WRITE_DAC, &key));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  RegCloseKey(key);
}

// Protected DACLs in SDDL that give everyone key-read rights or all key rights. kFullAccess is
// what undoes kReadOnly once a scenario ends.
constexpr char kReadOnly[] = "D:P(A;;KR;;;WD)";
constexpr char kFullAccess[] = "D:P(A;;KA;;;WD)";

// What is in the registry when the DLL loads.
enum class Stored { kNothing, kFolder, kZeroBytes, kNoKey, kReadOnlyKey };

// What happens between start-up and unloading.
enum class Then {
  kNothing,
  kValueGrowsBeforeItIsRead,
  kSetDestination,
  kSetWithoutMailbox,
  kSetWithoutFolder,
  kSetAfterTheKeyWasDeleted,
  kSetAfterTheKeyWasMadeReadOnly,
  kSetWhileTheKeyIsDeleted,
  kEveryArchivePath,
};

struct Scenario {
  const char* name;
  Stored stored;
  Then then;
  int opens;           // successful opens expected, each to be closed
  int openAttempts;    // at least this many
  bool saveFails;      // the not-saved warning is shown
};

// In "saving to a deleted key", the two start-up opens succeed and the save's open is refused,
// giving 2 opens, 3 attempts and the warning. In "saving while the key is deleted", the key goes
// away only inside the write, so its open already succeeded and opens reach 3.
const Scenario kScenarios[] = {
    {"first start creates the value", Stored::kNothing, Then::kNothing, 2, 2, false},
    {"start reads a stored folder", Stored::kFolder, Then::kNothing, 2, 2, false},
    {"start rewrites a value of zero bytes", Stored::kZeroBytes, Then::kNothing, 2, 2, false},
    {"start without the key", Stored::kNoKey, Then::kNothing, 0, 2, false},
    {"start with a key we may not write", Stored::kReadOnlyKey, Then::kNothing, 0, 2, false},
    {"start meets a value that grew before its read", Stored::kFolder,
     Then::kValueGrowsBeforeItIsRead, 2, 2, false},
    {"setting a destination saves", Stored::kFolder, Then::kSetDestination, 3, 3, false},
    {"setting without a mailbox", Stored::kFolder, Then::kSetWithoutMailbox, 2, 2, false},
    {"setting without a folder", Stored::kFolder, Then::kSetWithoutFolder, 2, 2, false},
    {"saving to a deleted key", Stored::kFolder, Then::kSetAfterTheKeyWasDeleted, 2, 3, true},
    {"saving to a read-only key", Stored::kFolder, Then::kSetAfterTheKeyWasMadeReadOnly, 2, 3, true},
    {"saving while the key is deleted", Stored::kFolder, Then::kSetWhileTheKeyIsDeleted, 3, 3, true},
    {"archiving and opening the archive folder", Stored::kFolder, Then::kEveryArchivePath, 2, 2,
     false},
};

class RegistryHandleBalance : public ::testing::Test {
 protected:
  // Resets the shared host so state from an earlier test does not carry over. The scenario loop
  // repeats this for every scenario.
  RegistryHandleBalance() {
    host().Reset();
    windows_.ReportTo(host().windows);
  }
  // Releases Alt even when a failed assertion skipped the matching SetAltKeyDown(false).
  ~RegistryHandleBalance() override { SetAltKeyDown(false); }

  static TestHost& host() { return TestHost::Instance(); }

  // Loads the DLL and sends its registry imports through the ledger.
  void LoadCounted() {
    ASSERT_NE(nullptr, dll_.Load());
    // Reset after loading and before redirecting, so nothing from an earlier load is counted.
    ledger = KeyLedger();
    for (const Redirection& redirection : kRedirections) {
      // A failure returns from LoadCounted only, which is why callers wrap it in
      // ASSERT_NO_FATAL_FAILURE.
      ASSERT_NE(nullptr, RedirectImport(dll_.get(), kRegistryLibrary, redirection.function,
                                        redirection.replacement))
          << redirection.function;
    }
  }

  void Unload() { ASSERT_TRUE(dll_.Unload()); }

  // Picks the item the plug-in added to a menu of `type`, as the host does.
  void UseMenu(int type, const MenuItems& items) {
    PopupMenu menu(items);
    dll_.Export<OnMenuInitFunction>("ZVC_OnMenuInit")(windows_.main(), menu.get(), type);
    // The plug-in's item is the last one in these short menus.
    const int added = GetMenuItemCount(menu.get()) - 1;
    host().PickCommand(static_cast<int>(GetMenuItemID(menu.get(), added)), windows_.main());
  }

  void Key(int keyCode, int keyState) {
    // Key commands are sent with the message list holding focus.
    SetFocus(windows_.messageList());
    dll_.Export<OnKeyDispatchFunction>("ZVC_OnKeyDispatch")(windows_.main(), keyCode, keyState);
  }

  // Runs before the DLL loads. kNoKey removes the key entirely, while kReadOnlyKey keeps the value
  // but denies writes.
  static void Prepare(Stored stored, const HostSettingsKey& key) {
    switch (stored) {
      case Stored::kNothing:
        break;
      case Stored::kFolder:
        key.Write(L"ARCFolder", StringValue(L"Box\\Archive"));
        break;
      case Stored::kZeroBytes:
        key.Write(L"ARCFolder", RawValue{REG_SZ, {}});
        break;
      case Stored::kNoKey:
        DeleteHostSettingsKey();
        break;
      case Stored::kReadOnlyKey:
        SetKeyAccess(kReadOnly);
        break;
    }
  }

  // Sets a mailbox and folder first. Each breaking case then removes one of them or damages the
  // key, and only the cases that break out reach the single save through the type-2 menu.
  void Run(Then then) {
    host().currentMailbox = "Box\\";
    host().currentFolder = "Box\\Archive";
    switch (then) {
      case Then::kNothing:
        return;
      case Then::kValueGrowsBeforeItIsRead:
        return;  // arranged before start-up
      case Then::kSetDestination:
        break;
      case Then::kSetWithoutMailbox:
        host().currentMailbox.reset();
        break;
      case Then::kSetWithoutFolder:
        host().currentFolder.reset();
        break;
      case Then::kSetAfterTheKeyWasDeleted:
        DeleteHostSettingsKey();
        break;
      case Then::kSetAfterTheKeyWasMadeReadOnly:
        SetKeyAccess(kReadOnly);
        break;
      case Then::kSetWhileTheKeyIsDeleted:
        // Deleting inside the write hook lets the save's open succeed, so the failure comes from
        // RegSetValueExW itself.
        ledger.beforeWrite = [] { DeleteHostSettingsKey(); };
        break;
      case Then::kEveryArchivePath:
        RunEveryArchivePath();
        return;
    }
    UseMenu(2, {Text("新しいフォルダー", 1)});
  }

  void RunEveryArchivePath() {
    const MenuItems listMenu = {Text("開く", 1), Text("メールを削除(&D)", 2)};
    host().currentFolder = "Box\\Inbox";
    UseMenu(1, listMenu);                      // moved
    // A move result of 0 makes the host's move fail. It is set back to 1 before the key commands.
    host().moveResult = 0;
    UseMenu(1, listMenu);                      // the move fails
    host().moveResult = 1;
    Key(VK_DELETE, 0xFE);
    Key('1', 0x20);
    Key('2', 0x20);                            // opens the archive folder
    Key('2', 0x20);                            // already there
    SetAltKeyDown(true);
    SendDoubleClick(windows_.messageList());
    SetAltKeyDown(false);
    // Gives a mailbox with no stored destination for the last menu and key.
    host().currentMailbox = "Other\\";
    UseMenu(1, listMenu);                      // no destination
    Key('2', 0x20);
  }

  HostWindows windows_;
  MessageBoxCatcher catcher_;
  DllUnderTest dll_;
};

}  // namespace

// Any other Reg import could open or close keys the ledger never sees. Sorting makes the
// comparison independent of import order.
TEST_F(RegistryHandleBalance, TheDllReachesTheRegistryOnlyThroughTheCountedFunctions) {
  ASSERT_NE(nullptr, dll_.Load());
  std::vector<std::string> registryFunctions;
  for (const std::string& name : ImportedFunctions(dll_.get(), kRegistryLibrary)) {
    if (name.compare(0, 3, "Reg") == 0) registryFunctions.push_back(name);
  }
  std::sort(registryFunctions.begin(), registryFunctions.end());
  EXPECT_EQ((std::vector<std::string>{"RegCloseKey", "RegOpenKeyExA", "RegQueryValueExW",
                                      "RegSetValueExW"}),
            registryFunctions);
}

TEST_F(RegistryHandleBalance, EveryOpenedKeyIsClosedOnEveryPath) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    host().Reset();
    windows_.ReportTo(host().windows);
    // Marks where this scenario's message boxes begin, since the catcher keeps every box across
    // the loop.
    const size_t boxesBefore = catcher_.Boxes().size();
    {
      HostSettingsKey key;
      Prepare(scenario.stored, key);
      ASSERT_NO_FATAL_FAILURE(LoadCounted());
      // Set after LoadCounted, because that replaces the whole ledger, hooks included.
      if (scenario.then == Then::kValueGrowsBeforeItIsRead) {
        ledger.beforeDataRead = [&key] {
          // Longer than the stored folder, so a buffer sized by the first query no longer fits.
          key.Write(L"ARCFolder", StringValue(std::wstring(4000, L'x')));
        };
      }
      dll_.Export<OnStartFunction>("ZVC_OnStart")();
      // Empty means the hook fired, so the DLL did read value data.
      EXPECT_FALSE(ledger.beforeDataRead) << "the read was reached";
      if (scenario.then == Then::kValueGrowsBeforeItIsRead) {
        EXPECT_EQ(ERROR_SUCCESS, ledger.lastDataRead) << "the grown value was read again";
      }
      Run(scenario.then);
      EXPECT_FALSE(ledger.beforeWrite) << "the write was reached";
      ASSERT_NO_FATAL_FAILURE(Unload());
      // Access is restored inside the block, before the key object goes out of scope.
      if (scenario.stored == Stored::kReadOnlyKey ||
          scenario.then == Then::kSetAfterTheKeyWasMadeReadOnly) {
        SetKeyAccess(kFullAccess);
      }
    }
    // Refused opens are the attempts that did not succeed; for "start without the key" that is 2
    // attempts, 0 opened, 2 refused.
    std::printf("%-45s %d opened, %d closed, %d refused\n", scenario.name, ledger.opens,
                ledger.closes, ledger.openAttempts - ledger.opens);
    EXPECT_GE(ledger.openAttempts, scenario.openAttempts) << "the hook saw the DLL's opens";
    EXPECT_EQ(scenario.opens, ledger.opens);
    // Balance needs three checks together: equal counts, no closes of foreign handles, and no
    // handle left in the ledger.
    EXPECT_EQ(ledger.opens, ledger.closes);
    EXPECT_EQ(0, ledger.strayCloses);
    EXPECT_TRUE(ledger.open.empty());

    bool warnedNotSaved = false;
    // Looks only at boxes shown during this scenario.
    for (size_t i = boxesBefore; i < catcher_.Boxes().size(); ++i) {
      warnedNotSaved |= catcher_.Boxes()[i].text.find(kNotSavedText) != std::string::npos;
    }
    EXPECT_EQ(scenario.saveFails, warnedNotSaved);
  }
}

// Another writer may grow the value between the DLL's size query and its read. Taking the value
// as missing then would let the next save write over every other mailbox's folder.
TEST_F(RegistryHandleBalance, AValueThatGrewBeforeItsReadIsReadAgainAndKeptBySaving) {
  // The value grows to a second mailbox's entry between the size query and the read.
  HostSettingsKey key;
  key.Write(L"ARCFolder", StringValue(L"Box\\Archive"));
  ASSERT_NO_FATAL_FAILURE(LoadCounted());
  ledger.beforeDataRead = [&key] {
    key.Write(L"ARCFolder", StringValue(L"Box\\Archive/Other\\Kept"));
  };
  dll_.Export<OnStartFunction>("ZVC_OnStart")();
  ASSERT_FALSE(ledger.beforeDataRead) << "the read was reached";

  host().currentMailbox = "New\\";
  host().currentFolder = "New\\Archive";
  UseMenu(2, {Text("新しいフォルダー", 1)});

  // "Other\\Kept" exists only in the grown value, so finding it after the save shows the re-read
  // value was kept.
  EXPECT_EQ(StringValue(L"Box\\Archive/New\\Archive/Other\\Kept"), key.Read(L"ARCFolder"));
}
