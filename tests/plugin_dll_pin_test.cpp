// The built zvarchive.dll below another procedure on the message list, as when a second plug-in
// subclasses the list after ours, then the host's exit and unload while the list lives on. That
// procedure goes on handing messages to ours, so our code must stay. The DLL then stays in this
// process until it ends, which is why this program holds this one case alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ListNeighbours.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"

namespace {

using Calls = std::vector<std::string>;

}  // namespace

TEST(PluginDllBelowALaterProcedure, AfterExitAndUnloadTheChainStillReachesTheHostsProcedure) {
  TestHost& host = TestHost::Instance();
  host.Reset();
  HostSettingsKey key;
  key.Write(L"ARCFolder", kStoredBoxArchive);
  HostWindows windows;
  windows.ReportTo(host.windows);
  host.currentMailbox = "Box\\";
  host.currentFolder = "Box\\Inbox";
  MessageBoxCatcher catcher;
  const HWND list = windows.messageList();

  DllUnderTest plugin;
  ASSERT_NE(nullptr, plugin.Load());
  ASSERT_EQ(0, plugin.Export<OnStartFunction>("ZVC_OnStart")());
  procedureBelowLater = reinterpret_cast<WNDPROC>(
      SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG>(&LaterProcedure)));
  ASSERT_NE(HostWindows::ListOwnProcA(), procedureBelowLater) << "ours is below the later one";

  host.calls.clear();
  EXPECT_EQ(0, plugin.Export<OnExitFunction>("ZVC_OnExit")());
  EXPECT_EQ(Calls{}, host.calls);
  EXPECT_TRUE(plugin.Unload());
  EXPECT_EQ(&LaterProcedure, WindowProcOf(list)) << "the later procedure is left alone";

  HostWindows::ListMessages().clear();
  SendMessageA(list, WM_USER, 7, 9);
  ASSERT_EQ(1u, HostWindows::ListMessages().size());
  EXPECT_EQ(UINT(WM_USER), HostWindows::ListMessages()[0].message);
  EXPECT_EQ(WPARAM(7), HostWindows::ListMessages()[0].wParam);
  EXPECT_EQ(LPARAM(9), HostWindows::ListMessages()[0].lParam);

  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(list));
  SetAltKeyDown(false);
  EXPECT_EQ(kArchivedThenHandedOn, host.calls) << "the plug-in still works below the later one";
  EXPECT_TRUE(catcher.Boxes().empty());
  EXPECT_TRUE(DllUnderTestIsLoaded()) << "kept for the procedure above ours";
}
