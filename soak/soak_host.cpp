// Loads and unloads the built DLL many times in one process, as a client that reloads its
// plug-ins would: each cycle loads it, starts it, sets a destination through the folder tree's
// command, archives with Alt+Delete, tells it the client exits, and unloads it. After every unload
// the message list must still work. The process's heap and the next free TLS index are measured as it goes.
// Usage: soak_host.exe [CYCLES] [--strict]
//   --strict also fails when a TLS index is kept or the heap grows past a small bound between the
//   warm-up mark (cycle 1,000, or a tenth of a shorter run) and the last cycle.
#include <windows.h>
#include <psapi.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sandbox/base/ScratchRegistry.h"
#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ImportTable.h"
#include "tests/testhost/LeakProbes.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

constexpr int kFolderTreeMenu = 2;
constexpr int kReportEvery = 1000;
// Heap the whole run may keep after warming up: far below one cycle of a runtime that keeps
// its per-load state, above what Wine's own bookkeeping moves by.
constexpr long long kHeapGrowthBound = 16 * 1024;

// ---- Measures -------------------------------------------------------------------------------------

// The committed private memory the system reports for the process, or 0 when it reports none.
long long PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long long>(counters.PagefileUsage);
}

// Shows that the heap figure moves when memory is allocated the ways the DLL allocates it, and
// comes back when it is freed; without that the soak's memory figures would prove nothing.
bool HeapFigureMoves() {
  const long long before = HeapBytesInUse();
  const long long privateBefore = PrivateBytes();
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(std::malloc(300));
  void* large = HeapAlloc(GetProcessHeap(), 0, 1 << 20);
  const long long during = HeapBytesInUse();
  const long long privateDuring = PrivateBytes();
  for (void* block : blocks) std::free(block);
  HeapFree(GetProcessHeap(), 0, large);
  const long long after = HeapBytesInUse();
  const long long allocated = 64 * 300 + (1 << 20);
  std::printf("heap figure check: %lld bytes in use, %+lld after allocating %lld, %+lld after "
              "freeing them\n",
              before, during - before, allocated, after - before);
  std::printf("(the system's private bytes moved %+lld for the same allocation)\n",
              privateDuring - privateBefore);
  return during - before >= allocated && after - before < 64 * 300;
}

// ---- The cycles -------------------------------------------------------------------------------------

struct Mark {
  long cycle;
  long long heapBytes;
  DWORD nextTlsIndex;
};

long currentCycle = 0;
DWORD nextTlsIndexBeforeCycle = 0;
std::vector<Mark> marks;
long boxes = 0;

void PrintMark(const Mark& mark) {
  std::printf("cycle %6ld: heap in use %11lld bytes, next TLS index %lu\n", mark.cycle,
              mark.heapBytes, mark.nextTlsIndex);
  std::fflush(stdout);
}

void OnAbort(int) {
  std::printf("ABORTED during cycle %ld: the process ended itself while loading or unloading the "
              "DLL; before that cycle %s\n",
              currentCycle,
              nextTlsIndexBeforeCycle == TLS_OUT_OF_INDEXES ? "no TLS index was left"
                                                             : "TLS indexes were still free");
  std::fflush(stdout);
  ExitProcess(3);
}

int WINAPI CountedMessageBox(HWND, LPCSTR, LPCSTR, UINT) {
  ++boxes;
  return IDOK;
}

struct Failures {
  long loads = 0;
  long unloads = 0;
  long listProcedureNotRestored = 0;
  long listWindowDeaf = 0;
  long commandsNotRun = 0;
};

class Soak {
 public:
  Soak() {
    TestHost::Instance().Reset();
    windows_.ReportTo(TestHost::Instance().windows);
    listOwnProc_ = HostWindows::ListOwnProcA();
  }

  // One load, start, two commands, exit and unload; false when the DLL would not load.
  bool Cycle() {
    TestHost& host = TestHost::Instance();
    // The host keeps every text it hands out until a reset; without one the host would grow.
    host.Reset();
    windows_.ReportTo(host.windows);
    DllUnderTest dll;
    if (dll.Load() == nullptr) {
      ++failures.loads;
      return false;
    }
    RedirectImport(dll.get(), "user32.dll", "MessageBoxA",
                   reinterpret_cast<void*>(&CountedMessageBox));
    dll.Export<OnStartFunction>("ZVC_OnStart")();

    const long boxesBefore = boxes;
    host.currentMailbox = "Box\\";
    host.currentFolder = "Box\\Archive";
    {
      PopupMenu menu({Text("新しいフォルダー", 1)});
      dll.Export<OnMenuInitFunction>("ZVC_OnMenuInit")(windows_.main(), menu.get(),
                                                       kFolderTreeMenu);
      host.PickCommand(static_cast<int>(GetMenuItemID(menu.get(), GetMenuItemCount(menu.get()) - 1)),
                       windows_.main());
    }
    host.currentFolder = "Box\\Inbox";
    const size_t callsBefore = host.calls.size();
    SetFocus(windows_.messageList());
    dll.Export<OnKeyDispatchFunction>("ZVC_OnKeyDispatch")(windows_.main(), VK_DELETE, 0xFE);
    const bool archived = host.calls.size() > callsBefore &&
                          host.calls.back() == "ZVA_MoveSelectedMessages(\"Box\\Archive\", 0)";
    if (boxes != boxesBefore + 1 || !archived) ++failures.commandsNotRun;

    dll.Export<OnExitFunction>("ZVC_OnExit")();
    if (!dll.Unload() || DllUnderTestIsLoaded()) ++failures.unloads;
    CheckListWindow();
    return true;
  }

  Failures failures;

 private:
  // The list's own procedure is back and a message sent to the list reaches it.
  void CheckListWindow() {
    if (WindowProcOf(windows_.messageList()) != listOwnProc_) {
      ++failures.listProcedureNotRestored;
      SetWindowLongA(windows_.messageList(), GWL_WNDPROC, reinterpret_cast<LONG>(listOwnProc_));
    }
    std::vector<HostWindows::Received>& received = HostWindows::ListMessages();
    received.clear();
    const LRESULT result = SendDoubleClick(windows_.messageList());
    if (result != 0x1234 || received.size() != 1 || received[0].message != WM_LBUTTONDBLCLK) {
      ++failures.listWindowDeaf;
    }
  }

  HostWindows windows_;
  WNDPROC listOwnProc_ = nullptr;
};

Mark Measure(long cycle) { return Mark{cycle, HeapBytesInUse(), NextTlsIndex()}; }

}  // namespace

int main(int argc, char** argv) {
  long cycles = 10000;
  bool strict = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
    } else {
      cycles = std::atol(argv[i]);
    }
  }
  const long warmUp = cycles >= 10 * kReportEvery ? kReportEvery : cycles / 10;
  std::signal(SIGABRT, OnAbort);
  ScratchCurrentUser scratch;
  int status = 0;
  {
    HostSettingsKey key;
    MessageBoxCatcher catcher;  // closes any box that gets past the counted import
    Soak soak;
    const bool heapFigureMoves = HeapFigureMoves();
    marks.push_back(Measure(0));
    PrintMark(marks.back());
    for (currentCycle = 1; currentCycle <= cycles; ++currentCycle) {
      nextTlsIndexBeforeCycle = NextTlsIndex();
      if (!soak.Cycle()) break;
      if (currentCycle == 1 || currentCycle == warmUp || currentCycle % kReportEvery == 0 ||
          currentCycle == cycles) {
        marks.push_back(Measure(currentCycle));
        PrintMark(marks.back());
      }
    }
    const long done = currentCycle - 1;

    const Failures& failures = soak.failures;
    std::printf("cycles: %ld of %ld; loads refused %ld, unloads that failed %ld, list procedure "
                "not restored %ld, list window not reached %ld, commands not run %ld, real message "
                "boxes %zu\n",
                done, cycles, failures.loads, failures.unloads, failures.listProcedureNotRestored,
                failures.listWindowDeaf, failures.commandsNotRun, catcher.Boxes().size());
    if (done != cycles || failures.loads + failures.unloads + failures.listProcedureNotRestored +
                                  failures.listWindowDeaf + failures.commandsNotRun !=
                              0) {
      status = 1;
    }

    const Mark& first = marks.front();
    const Mark& last = marks.back();
    Mark warm = first;
    for (const Mark& mark : marks) {
      if (mark.cycle == warmUp) warm = mark;
    }
    const long long growth = last.heapBytes - warm.heapBytes;
    const long keptIndexes = static_cast<long>(last.nextTlsIndex) - static_cast<long>(first.nextTlsIndex);
    std::printf("TLS indexes kept: %ld over %ld cycles\n", keptIndexes, done);
    std::printf("heap growth from cycle %ld to %ld: %lld bytes (%.1f per cycle); from the start: "
                "%lld bytes\n",
                warm.cycle, last.cycle, growth,
                last.cycle > warm.cycle ? double(growth) / double(last.cycle - warm.cycle) : 0.0,
                last.heapBytes - first.heapBytes);
    if (strict) {
      const bool kept = keptIndexes != 0 || growth > kHeapGrowthBound || !heapFigureMoves;
      std::printf("strict: %s (no TLS index kept, heap growth at most %lld bytes, heap figure "
                  "checked)\n",
                  kept ? "FAILED" : "passed", kHeapGrowthBound);
      if (kept) status = 1;
    }
  }
  return status;
}
