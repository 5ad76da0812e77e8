// The message list's window procedure: installed in front of the host's own, on a real Unicode
// window, with the process-wide plug-in state the host's callbacks use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/Callbacks.h"
#include "plugin/PluginState.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"

namespace {

using Calls = std::vector<std::string>;

// An Alt+double-click runs the archive command first. The host's own list procedure is handed the
// click afterwards and logs it last.
const Calls kArchivedThenHandedOn = {
    "ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
    "ZVA_MoveSelectedMessages(\"Box\\保管\", 0)", "message list: WM_LBUTTONDBLCLK"};
const Calls kOnlyHandedOn = {"message list: WM_LBUTTONDBLCLK"};


// The plug-in state is process-wide, so each test rebinds the host and replaces the destination
// table and the hook. It then sets the folder and clears the log.
class ListWindow : public ::testing::Test {
 protected:
  ListWindow() {
    host().Reset();
    PluginState& plugin = ThePlugin();
    EXPECT_EQ(1, plugin.host.Bind());
    plugin.destinations = ArchiveDestinationTable(IsAnsiLeadByte);
    plugin.destinations.Assign("Box\\", "Box\\保管");
    plugin.list = ListWindowHook{};
    host().currentMailbox = "Box\\";
    host().currentFolder = "Box\\Inbox";
    host().calls.clear();
  }
  // Alt is released so that the next test's double-clicks do not archive.
  ~ListWindow() override { SetAltKeyDown(false); }

  static TestHost& host() { return TestHost::Instance(); }
  void Install() { InstallListWindowProc(ThePlugin().list, windows_.messageList(), ListWindowProc); }

  HostWindows windows_;
};

}  // namespace

TEST_F(ListWindow, InstallRecordsTheWindowAndItsProcedure) {
  // The procedure the list had before installation, which the hook must keep in order to hand
  // messages on.
  const WNDPROC own = WindowProcOf(windows_.messageList());
  Install();
  EXPECT_EQ(windows_.messageList(), ThePlugin().list.listWindow);
  EXPECT_EQ(own, ThePlugin().list.previousProc);
  EXPECT_EQ(&ListWindowProc, WindowProcOf(windows_.messageList()));
}

TEST_F(ListWindow, AltDoubleClickArchivesThenTheHostSeesTheSameClick) {
  Install();
  SetAltKeyDown(true);
  // The list's own procedure gives this result once ours is gone
  // (UnloadingPutsTheListsOwnProcedureBack), so ours passes it back unchanged.
  EXPECT_EQ(0x1234, SendDoubleClick(windows_.messageList()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls);
}

TEST_F(ListWindow, OtherClicksAreOnlyHandedOn) {
  Install();
  // Without Alt, a double-click is only handed on.
  SendDoubleClick(windows_.messageList());
  EXPECT_EQ(kOnlyHandedOn, host().calls);
  SetAltKeyDown(true);
  HostWindows::ListMessages().clear();
  // With Alt down, a single press is not a double-click. It must reach the list with its message
  // and parameters intact.
  SendMessageA(windows_.messageList(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  EXPECT_EQ(kOnlyHandedOn, host().calls);
  ASSERT_EQ(1u, HostWindows::ListMessages().size());
  EXPECT_EQ(UINT(WM_LBUTTONDOWN), HostWindows::ListMessages()[0].message);
  EXPECT_EQ(WPARAM(MK_LBUTTON), HostWindows::ListMessages()[0].wParam);
  EXPECT_EQ(MAKELPARAM(3, 4), HostWindows::ListMessages()[0].lParam);
}

// The list is a Unicode window: its text must reach it unchanged through the ANSI procedure chain.
TEST_F(ListWindow, TextMessagesReachTheUnicodeListUnchanged) {
  Install();
  SendMessageW(windows_.messageList(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"受信箱"));
  wchar_t text[16] = {};
  GetWindowTextW(windows_.messageList(), text, 16);
  EXPECT_STREQ(L"受信箱", text);
}

TEST_F(ListWindow, TheHostsProcedureKeepsWorkingWhileAMessageBoxIsUp) {
  Install();
  // An empty table makes the archive command show a message box. While the box is up, the catcher
  // sends a second double-click without Alt, which must still reach the host's procedure.
  ThePlugin().destinations = ArchiveDestinationTable(IsAnsiLeadByte);
  MessageBoxCatcher catcher;
  LRESULT duringBox = 0;
  catcher.whileShown = [&] {
    SetAltKeyDown(false);
    duringBox = SendDoubleClick(windows_.messageList());
  };
  SetAltKeyDown(true);
  SendDoubleClick(windows_.messageList());
  EXPECT_EQ(0x1234, duringBox);
  EXPECT_EQ(1u, catcher.Boxes().size());
  // With no destination, the command stops after reading the mailbox. The click sent from inside
  // the box is logged before the outer click is handed on.
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "message list: WM_LBUTTONDBLCLK",
                   "message list: WM_LBUTTONDBLCLK"}),
            host().calls);
}

TEST_F(ListWindow, ASecondInstallationChangesNothing) {
  const WNDPROC own = WindowProcOf(windows_.messageList());
  Install();
  Install();
  // A second install must not record our own procedure as the previous one, or handing on would
  // call ours again.
  EXPECT_EQ(own, ThePlugin().list.previousProc);
  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(windows_.messageList()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls) << "archived once, no loop";
}

TEST_F(ListWindow, NoListWindowInstallsNothing) {
  InstallListWindowProc(ThePlugin().list, nullptr, ListWindowProc);
  EXPECT_EQ(nullptr, ThePlugin().list.listWindow);
  EXPECT_EQ(nullptr, ThePlugin().list.previousProc);
}

TEST_F(ListWindow, AnExceptionInTheCommandStillHandsTheClickOn) {
  Install();
  // The host's move call throws inside the command. The click is still handed on, and the
  // procedure keeps working for the next click.
  host().moveThrows = true;
  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(windows_.messageList()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls);
  host().moveThrows = false;
  host().calls.clear();
  SendDoubleClick(windows_.messageList());
  EXPECT_EQ(kArchivedThenHandedOn, host().calls) << "still usable afterwards";
}

TEST_F(ListWindow, RemovalPutsTheHostsProcedureBack) {
  const WNDPROC own = WindowProcOf(windows_.messageList());
  Install();
  // With ours on top, removal restores the procedure recorded at installation.
  RemoveListWindowProc(ThePlugin().list, ListWindowProc);
  EXPECT_EQ(own, WindowProcOf(windows_.messageList()));
  SetAltKeyDown(true);
  SendDoubleClick(windows_.messageList());
  EXPECT_EQ(kOnlyHandedOn, host().calls);
}

// Stands for a procedure that other code installs over ours later; it forwards every message to
// ListWindowProc.
LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(ListWindowProc, window, message, wParam, lParam);
}

TEST_F(ListWindow, RemovalLeavesAProcedureInstalledOnTopOfOursAlone) {
  Install();
  // SetWindowLongA with GWL_WNDPROC fits this 32-bit build, where a LONG holds a procedure
  // pointer.
  SetWindowLongA(windows_.messageList(), GWL_WNDPROC, reinterpret_cast<LONG>(&LaterSubclass));
  // Ours is no longer on top, so removal must leave the window's procedure alone. Putting the
  // host's procedure back would cut LaterSubclass out of the chain.
  RemoveListWindowProc(ThePlugin().list, ListWindowProc);
  EXPECT_EQ(&LaterSubclass, WindowProcOf(windows_.messageList()));
}

// What decides whether our code must outlive an unload, step by step on one list window.
TEST_F(ListWindow, AnotherProcedureCountsAsOnTopOnlyOverOursOnALiveWindow) {
  const HWND list = windows_.messageList();
  EXPECT_FALSE(AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc)) << "never installed";
  Install();
  EXPECT_FALSE(AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc)) << "ours on top";
  SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG>(&LaterSubclass));
  EXPECT_TRUE(AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc)) << "a later one on top";
  SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG>(&ListWindowProc));
  EXPECT_FALSE(AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc))
      << "the later one took itself out";
  SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG>(&LaterSubclass));
  // The window is destroyed with LaterSubclass on top. A window that no longer exists counts as
  // nothing on top, though the hook still records its handle.
  DestroyWindow(list);
  EXPECT_FALSE(AnotherProcIsOnTopOfOurs(ThePlugin().list, ListWindowProc)) << "the list is gone";
}

TEST_F(ListWindow, RemovalAfterTheWindowIsGoneTouchesNothing) {
  // A local hook, so the shared plug-in state keeps no handle to the destroyed window.
  ListWindowHook hook;
  {
    // These windows are destroyed at the end of the block, before removal runs.
    HostWindows gone;
    InstallListWindowProc(hook, gone.messageList(), ListWindowProc);
  }
  RemoveListWindowProc(hook, ListWindowProc);  // must not crash or resurrect anything
  EXPECT_FALSE(IsWindow(hook.listWindow));
}

// Runs on the shared plug-in state without the fixture. Reaching the check after the call shows
// that the move's exception stayed inside ArchiveSelectedMessagesCallback.
TEST(CommandCallbacks, AnExceptionStopsAtTheCallback) {
  TestHost& host = TestHost::Instance();
  host.Reset();
  PluginState& plugin = ThePlugin();
  ASSERT_EQ(1, plugin.host.Bind());
  plugin.destinations.Assign("Box\\", "Box\\保管");
  host.currentMailbox = "Box\\";
  host.currentFolder = "Box\\Inbox";
  host.moveThrows = true;
  ArchiveSelectedMessagesCallback(nullptr, 0);
  // The last logged call is the move that threw, so the command got that far before stopping.
  EXPECT_EQ("ZVA_MoveSelectedMessages(\"Box\\保管\", 0)", host.calls.back());
}
