// Keys while the message list has the focus, on real windows and real focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "destinations/DestinationStore.h"
#include "host/HostApi.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "ui/KeyDispatch.h"

namespace {

using Calls = std::vector<std::string>;

// The calls one archive command makes, in order: it reads the current mailbox and folder, then
// moves the selection to the folder the fixture's table assigns to the mailbox Box\.
const Calls kArchived = {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                         "ZVA_MoveSelectedMessages(\"Box\\保管\", 0)"};
// The '2' key makes the same two reads, then switches the host to the destination folder instead
// of moving messages.
const Calls kOpened = {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                       "ZVA_SetCurrentFolder(\"Box\\保管\")"};

class KeyDispatch : public ::testing::Test {
 protected:
  // The host is reset before Bind so binding starts from a clean host. The calls binding made are
  // then cleared, so each test sees only what dispatch asks.
  KeyDispatch() : settings_(HKEY_CURRENT_USER, kHostSettingsPath), table_(IsAnsiLeadByte) {
    host().Reset();
    EXPECT_EQ(1, api_.Bind());
    host().calls.clear();
    host().currentMailbox = "Box\\";
    host().currentFolder = "Box\\Inbox";
    table_.Assign("Box\\", "Box\\保管");
  }
  static TestHost& host() { return TestHost::Instance(); }

  // listWindow is the window the host named as its message list. The overload below passes the
  // real list; tests pass nullptr for a host that named none.
  void Press(int keyCode, int keyState, HWND listWindow) {
    DispatchKey(CommandContext{api_, table_, &settings_}, listWindow, windows_.main(), keyCode,
                keyState);
  }
  void Press(int keyCode, int keyState) { Press(keyCode, keyState, windows_.messageList()); }

  HostApi api_;
  RegistrySettings settings_;
  ArchiveDestinationTable table_;
  HostWindows windows_;
};

}  // namespace

TEST_F(KeyDispatch, EachKeyRowRunsItsCommand) {
  struct Case {
    int keyState;
    int keyCode;
    Calls calls;
  };
  const Case cases[] = {
      {0xFE, VK_DELETE, kArchived},
      {0x20, '1', kArchived},
      {0x20, '2', kOpened},
  };
  for (const Case& c : cases) {
    host().calls.clear();
    // Reset each round so that a folder change made by an earlier case cannot alter the next
    // case's reads.
    host().currentFolder = "Box\\Inbox";
    SetFocus(windows_.messageList());
    Press(c.keyCode, c.keyState);
    EXPECT_EQ(c.calls, host().calls) << std::hex << c.keyState << "/" << c.keyCode;
  }
}

TEST_F(KeyDispatch, OtherPairsDoNothingAndLeaveTheFocus) {
  // Each pair differs from a bound one in one part, for example state 0x21 instead of 0x20 with
  // '1', or VK_NUMPAD1 instead of the digit '1'.
  const int pairs[][2] = {
      {0xFE, '1'},        {0x20, VK_DELETE},  {0xFE, '2'},     {0x20, VK_NUMPAD1},
      {0x20, VK_NUMPAD2}, {0x00, '1'},        {0x21, '1'},     {0xFE, VK_BACK},
      {0x20, '3'},        {0xFF, VK_DELETE},  {0x20, 0x61},
  };
  for (const auto& pair : pairs) {
    SetFocus(windows_.messageList());
    Press(pair[1], pair[0]);
    EXPECT_TRUE(host().calls.empty()) << std::hex << pair[0] << "/" << pair[1];
  }
}

TEST_F(KeyDispatch, KeysDoNothingWhileAnotherWindowHasTheFocus) {
  HostWindows otherApplication;
  for (HWND focused : {windows_.folderTree(), windows_.preview(), windows_.main(),
                       otherApplication.main()}) {
    SetFocus(focused);
    ASSERT_EQ(focused, GetFocus());
    Press(VK_DELETE, 0xFE);
    Press('2', 0x20);
    EXPECT_TRUE(host().calls.empty());
    EXPECT_EQ(focused, GetFocus());
  }
}

TEST_F(KeyDispatch, KeysDoNothingWhenTheHostNamedNoListWindow) {
  // With no list named, a null focus equals the null list handle. The keys must not take that
  // match as the list having the focus.
  SetFocus(nullptr);
  ASSERT_EQ(nullptr, GetFocus());
  Press(VK_DELETE, 0xFE, nullptr);
  Press('1', 0x20, nullptr);
  EXPECT_TRUE(host().calls.empty());
}

TEST_F(KeyDispatch, FocusReturnsToTheListAfterTheHostMovedIt) {
  // The test host moves the focus to the folder tree on a folder change, and dispatch must hand it
  // back to the list.
  host().focusOnFolderChange = windows_.folderTree();
  Press('2', 0x20);
  EXPECT_EQ(kOpened, host().calls);
  EXPECT_EQ(windows_.messageList(), GetFocus());
}

TEST_F(KeyDispatch, FocusReturnsToTheListAfterAMessageBox) {
  table_ = ArchiveDestinationTable(IsAnsiLeadByte);
  MessageBoxCatcher catcher;
  Press(VK_DELETE, 0xFE);
  ASSERT_EQ(1u, catcher.Boxes().size());
  EXPECT_EQ(windows_.main(), catcher.Boxes()[0].owner) << "owned by the host's window";
  EXPECT_EQ(windows_.messageList(), GetFocus());
}
