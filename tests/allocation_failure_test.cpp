// The built DLL when an allocation fails inside it. Its own import of malloc is pointed at a stand-in
// that fails on demand, so the work behind a callback meets std::bad_alloc where it first needs
// memory. The host must get its usual answer and no exception: an exception that left the DLL would
// meet no handler in its runtime, which ends the process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ImportTable.h"
#include "tests/testhost/LeakProbes.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

using Calls = std::vector<std::string>;

// Longer than a string keeps without the heap, so that looking it up allocates.
constexpr char kLongMailbox[] = "ArchiveTestMailbox\\";
const RawValue kStoredLongMailbox = StringValue(L"ArchiveTestMailbox\\Archive");
const Calls kArchived = {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                         "ZVA_MoveSelectedMessages(\"ArchiveTestMailbox\\Archive\", 0)"};
const Calls kArchivedThenHandedOn = {
    "ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
    "ZVA_MoveSelectedMessages(\"ArchiveTestMailbox\\Archive\", 0)",
    "message list: WM_LBUTTONDBLCLK"};

using MallocFunction = void*(__cdecl*)(size_t);
using CallocFunction = void*(__cdecl*)(size_t, size_t);
using ReallocFunction = void*(__cdecl*)(void*, size_t);
MallocFunction realMalloc = nullptr;
CallocFunction realCalloc = nullptr;
ReallocFunction realRealloc = nullptr;
constexpr int kEveryAllocation = 1 << 30;
int failuresToCome = 0;  // the next this many allocations of the DLL fail
int failedAllocations = 0;

bool TakeFailure() {
  if (failuresToCome == 0) return false;
  --failuresToCome;
  ++failedAllocations;
  return true;
}

void* __cdecl FailingMalloc(size_t size) { return TakeFailure() ? nullptr : realMalloc(size); }
void* __cdecl FailingCalloc(size_t count, size_t size) {
  return TakeFailure() ? nullptr : realCalloc(count, size);
}
void* __cdecl FailingRealloc(void* block, size_t size) {
  return TakeFailure() ? nullptr : realRealloc(block, size);
}

// What the test was doing when the process aborted, for the report.
const char* currentStep = "";

void ReportAbort(int) {
  std::printf("ABORTED during \"%s\": an exception left the DLL, or none could be thrown\n",
              currentStep);
  std::fflush(stdout);
  std::_Exit(3);
}

class AllocationFailure : public ::testing::Test {
 protected:
  AllocationFailure() {
    std::signal(SIGABRT, ReportAbort);
    host().Reset();
    windows_.ReportTo(host().windows);
    host().currentMailbox = kLongMailbox;
    host().currentFolder = "ArchiveTestMailbox\\Inbox";
    key_.Write(L"ARCFolder", kStoredLongMailbox);
    ownListProc_ = WindowProcOf(list());
  }
  ~AllocationFailure() override {
    failuresToCome = 0;
    SetAltKeyDown(false);
    std::signal(SIGABRT, SIG_DFL);
  }

  static TestHost& host() { return TestHost::Instance(); }
  HWND main() const { return windows_.main(); }
  HWND list() const { return windows_.messageList(); }

  // Loads the DLL with its allocation imports sent through the failing stand-ins.
  void Load() {
    ASSERT_NE(nullptr, dll_.Load());
    realMalloc = reinterpret_cast<MallocFunction>(Redirect("malloc", &FailingMalloc));
    ASSERT_NE(nullptr, realMalloc) << "the DLL allocates through msvcrt's malloc";
    realCalloc = reinterpret_cast<CallocFunction>(Redirect("calloc", &FailingCalloc));
    realRealloc = reinterpret_cast<ReallocFunction>(Redirect("realloc", &FailingRealloc));
    failedAllocations = 0;
  }
  template <typename Function>
  void* Redirect(const char* name, Function* standIn) {
    return RedirectImport(dll_.get(), "msvcrt.dll", name, reinterpret_cast<void*>(standIn));
  }
  int Start() { return dll_.Export<OnStartFunction>("ZVC_OnStart")(); }
  int MenuInit(HMENU menu, int type) {
    return dll_.Export<OnMenuInitFunction>("ZVC_OnMenuInit")(main(), menu, type);
  }
  int Key(int keyCode, int keyState) {
    SetFocus(list());
    return dll_.Export<OnKeyDispatchFunction>("ZVC_OnKeyDispatch")(main(), keyCode, keyState);
  }
  LRESULT AltDoubleClick() {
    SetAltKeyDown(true);
    const LRESULT result = SendDoubleClick(list());
    SetAltKeyDown(false);
    return result;
  }

  // Runs `step` with the DLL's next allocation failing, and checks that the step met it.
  template <typename Step>
  auto WithOneFailure(const char* name, Step&& step) {
    currentStep = name;
    host().calls.clear();
    failuresToCome = 1;
    failedAllocations = 0;
    const auto result = step();
    EXPECT_EQ(1, failedAllocations) << name << " met the failed allocation";
    failuresToCome = 0;
    return result;
  }

  HostSettingsKey key_;
  HostWindows windows_;
  MessageBoxCatcher catcher_;
  DllUnderTest dll_;
  WNDPROC ownListProc_ = nullptr;
};

}  // namespace

// Start-up needs memory for the stored value's name before it asks the host for its windows: it
// stops there, and the next start-up does the whole job.
TEST_F(AllocationFailure, StartUpStopsWhereMemoryRanOutAndAnswersZero) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(0, WithOneFailure("ZVC_OnStart", [&] { return Start(); }));
  EXPECT_EQ(Calls{}, host().calls);
  EXPECT_EQ(ownListProc_, WindowProcOf(list())) << "nothing installed";

  currentStep = "ZVC_OnStart again";
  EXPECT_EQ(0, Start());
  EXPECT_EQ(Calls{"ZVA_GetWindowHandles()"}, host().calls);
  EXPECT_NE(ownListProc_, WindowProcOf(list()));
}

// Each gesture stops at the mailbox's lookup, the first allocation of the archive command; the
// next one archives.
TEST_F(AllocationFailure, EachGestureStopsAtTheLookupAndTheHostGetsItsAnswer) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(0, Start());
  PopupMenu menu({Text("メールを削除(&D)", 1)});
  ASSERT_EQ(0, MenuInit(menu.get(), 1));
  const int archiveCommand = static_cast<int>(GetMenuItemID(menu.get(), 2));

  const struct {
    const char* name;
    std::function<long()> gesture;
    long answer;
    Calls calls;      // with the allocation failing
    Calls afterwards; // with memory to spare
  } gestures[] = {
      {"ZVC_OnKeyDispatch, Alt+Delete", [&] { return long(Key(VK_DELETE, 0xFE)); }, 0,
       {"ZVA_GetCurrentMailBox()"}, kArchived},
      {"ZVC_OnKeyDispatch, 1", [&] { return long(Key('1', 0x20)); }, 0,
       {"ZVA_GetCurrentMailBox()"}, kArchived},
      {"Alt+double-click", [&] { return long(AltDoubleClick()); }, 0x1234,
       {"ZVA_GetCurrentMailBox()", "message list: WM_LBUTTONDBLCLK"}, kArchivedThenHandedOn},
      {"the list menu's command",
       [&] {
         host().PickCommand(archiveCommand, main());
         return 0L;
       },
       0, {"ZVA_GetCurrentMailBox()"}, kArchived},
  };
  for (const auto& gesture : gestures) {
    EXPECT_EQ(gesture.answer, WithOneFailure(gesture.name, gesture.gesture)) << gesture.name;
    EXPECT_EQ(gesture.calls, host().calls) << gesture.name;

    currentStep = gesture.name;
    host().calls.clear();
    EXPECT_EQ(gesture.answer, gesture.gesture()) << gesture.name;
    EXPECT_EQ(gesture.afterwards, host().calls) << gesture.name << " with memory to spare";
  }
  EXPECT_TRUE(catcher_.Boxes().empty());
}

// Menu initialisation needs no memory of its own: with an allocation about to fail it inserts its
// item all the same, and the failure waits for the item's command.
TEST_F(AllocationFailure, MenuInitAllocatesNothingAndAnswersZero) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(0, Start());
  for (const int type : {1, 2}) {
    currentStep = "ZVC_OnMenuInit";
    PopupMenu menu({Text("メールを削除(&D)", 1)});
    failuresToCome = 1;
    failedAllocations = 0;
    EXPECT_EQ(0, MenuInit(menu.get(), type)) << "menu type " << type;
    EXPECT_EQ(0, failedAllocations) << "menu type " << type;
    EXPECT_EQ(3, GetMenuItemCount(menu.get())) << "menu type " << type;
    failuresToCome = 0;
  }
}


// With every allocation failing from the start, the first std::bad_alloc used to end the process:
// the runtime's state of the exceptions being handled was allocated per thread at its first throw,
// and a load that threw kept a TLS index after it was unloaded.
TEST_F(AllocationFailure, WithEveryAllocationFailingTheHostStillGetsItsAnswers) {
  const DWORD nextTlsIndex = NextTlsIndex();
  ASSERT_NO_FATAL_FAILURE(Load());
  currentStep = "ZVC_OnStart with every allocation failing";
  failuresToCome = kEveryAllocation;
  EXPECT_EQ(0, Start());
  EXPECT_LE(1, failedAllocations);
  failuresToCome = 0;
  ASSERT_EQ(0, Start());

  const struct {
    const char* name;
    std::function<long()> gesture;
    long answer;
  } gestures[] = {
      {"ZVC_OnKeyDispatch with every allocation failing", [&] { return long(Key('1', 0x20)); }, 0},
      {"Alt+double-click with every allocation failing", [&] { return long(AltDoubleClick()); },
       0x1234},
  };
  for (const auto& gesture : gestures) {
    currentStep = gesture.name;
    host().calls.clear();
    failuresToCome = kEveryAllocation;
    failedAllocations = 0;
    EXPECT_EQ(gesture.answer, gesture.gesture()) << gesture.name;
    EXPECT_LE(1, failedAllocations) << gesture.name;
    ASSERT_FALSE(host().calls.empty()) << gesture.name;
    EXPECT_EQ("ZVA_GetCurrentMailBox()", host().calls.front()) << gesture.name;
    failuresToCome = 0;
  }

  currentStep = "unloading";
  EXPECT_TRUE(dll_.Unload());
  EXPECT_EQ(nextTlsIndex, NextTlsIndex()) << "no TLS index kept by a load that threw";
}
