// zvarchive.dll loaded, started and unloaded thousands of times in one process, as by a host that
// reloads its plug-ins. The C++ runtime linked into the DLL must give back what it takes at each
// load: built with the posix-threads runtime, every cycle kept one TLS index, so that the process
// aborted after about a thousand loads, about 19 KB of heap and two handles.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/LeakProbes.h"
#include "tests/testhost/TestHost.h"

namespace {

// Windows and Wine give a process 1,088 TLS indexes; fewer cycles than that would let a leak of
// one index per cycle pass.
constexpr int kCycles = 3000;
constexpr int kCyclesBetweenChecks = 500;
// The first loads fill caches of the loader and the registry that later loads reuse.
constexpr int kWarmUpCycles = 50;
// Any block kept per cycle takes at least 8 bytes, 24 KB over the cycles; this leaves room for
// one-off allocations only. The posix-threads runtime kept about 19 KB a cycle.
constexpr long long kHeapGrowthAllowance = 16 * 1024;
// The unwinder creates a lock for its frame table at each load and never closes it; the runtime
// offers no way to. Anything more is a leak of ours.
constexpr int kHandlesKeptPerCycle = 1;

// L"Box\保管" as stored by the plug-in, so that each start fills the destination table.
const RawValue kStoredDestination = StringValue(L"Box\\\x4FDD\x7BA1");

// How many TLS indexes the process could still allocate. Allocated until none is left, then
// freed; the array is static so that counting allocates no heap.
int FreeTlsIndexes() {
  static DWORD taken[4096];
  int count = 0;
  while (count < 4096 && (taken[count] = TlsAlloc()) != TLS_OUT_OF_INDEXES) ++count;
  for (int i = 0; i < count; ++i) TlsFree(taken[i]);
  return count;
}

// The handles of this process, from the system's list of all handles (Wine has no per-process
// handle count). -1 when the list cannot be read.
int OpenHandles() {
  constexpr SYSTEM_INFORMATION_CLASS kSystemHandleInformation = SYSTEM_INFORMATION_CLASS(16);
  struct HandleEntry {
    ULONG processId;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    void* object;
    ACCESS_MASK access;
  };
  struct HandleList {
    ULONG count;
    HandleEntry entries[1];
  };
  static ULONG buffer[1 << 20];
  ULONG size = 0;
  if (!NT_SUCCESS(NtQuerySystemInformation(kSystemHandleInformation, buffer, sizeof buffer, &size))) {
    return -1;
  }
  const auto* list = reinterpret_cast<const HandleList*>(buffer);
  int count = 0;
  for (ULONG i = 0; i < list->count; ++i) {
    if (list->entries[i].processId == GetCurrentProcessId()) ++count;
  }
  return count;
}

// One load: attach binds to this executable's ZVA_ functions, start-up reads the stored
// destinations, and the DLL must really be gone afterwards.
::testing::AssertionResult LoadStartAndUnload() {
  TestHost::Instance().Reset();  // its call log would grow with every cycle
  DllUnderTest dll;
  if (dll.Load() == nullptr) return ::testing::AssertionFailure() << "LoadLibrary failed";
  const auto start = dll.Export<OnStartFunction>("ZVC_OnStart");
  const auto info = dll.Export<OnPlugInInfoFunction>("ZVC_OnPlugInInfo");
  char record[320];
  const bool called = start != nullptr && info != nullptr && start() == 0 && info(record) == 0;
  const bool freed = dll.Unload() != FALSE;
  if (!called) return ::testing::AssertionFailure() << "the exports could not be called";
  if (!freed || DllUnderTestIsLoaded()) {
    return ::testing::AssertionFailure() << "the DLL was not unloaded";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// The figures the cycles are judged by, on resources of this test's own.
TEST(LoadUnloadMeasures, SeeATlsIndexHeapBlocksAndHandlesTaken) {
  const int freeIndexes = FreeTlsIndexes();
  const DWORD index = TlsAlloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, index);
  EXPECT_EQ(freeIndexes - 1, FreeTlsIndexes());
  TlsFree(index);
  EXPECT_EQ(freeIndexes, FreeTlsIndexes());

  // Blocks of the sizes the runtime allocates, from the C runtime's heap as the DLL's are.
  std::vector<void*> blocks;
  blocks.reserve(301);
  const long long before = HeapBytesInUse();
  for (int i = 0; i < 300; ++i) blocks.push_back(std::malloc(64));
  blocks.push_back(std::malloc(19 * 1024));
  const long long during = HeapBytesInUse();
  for (void* block : blocks) std::free(block);
  EXPECT_GE(during - before, 300 * 64 + 19 * 1024);
  EXPECT_LT(HeapBytesInUse() - before, 1024);

  const int handles = OpenHandles();
  ASSERT_GT(handles, 0);
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  ASSERT_NE(nullptr, semaphore);
  EXPECT_EQ(handles + 1, OpenHandles());
  CloseHandle(semaphore);
  EXPECT_EQ(handles, OpenHandles());
}

TEST(LoadUnload, ThousandsOfCyclesKeepNoTlsIndexNoHeapAndNoHandleOfOurs) {
  HostSettingsKey key;
  key.Write(L"ARCFolder", kStoredDestination);
  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) ASSERT_TRUE(LoadStartAndUnload());

  const int freeIndexes = FreeTlsIndexes();
  const long long heapInUse = HeapBytesInUse();
  const int handles = OpenHandles();
  std::printf("before: %d free TLS indexes, %lld heap bytes in use, %d handles\n", freeIndexes,
              heapInUse, handles);
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    ASSERT_TRUE(LoadStartAndUnload()) << "cycle " << cycle;
    if (cycle % kCyclesBetweenChecks != 0) continue;
    const int indexesNow = FreeTlsIndexes();
    const long long heapGrowth = HeapBytesInUse() - heapInUse;
    const int handlesKept = OpenHandles() - handles;
    std::printf("after %d cycles: %d free TLS indexes, heap in use %+lld bytes, %+d handles\n",
                cycle, indexesNow, heapGrowth, handlesKept);
    // Stops at the first check that fails: a runtime that keeps an index per load would abort
    // the process before the cycles end.
    ASSERT_EQ(freeIndexes, indexesNow) << "TLS indexes kept after " << cycle << " cycles";
    ASSERT_LE(heapGrowth, kHeapGrowthAllowance) << "heap kept after " << cycle << " cycles";
    ASSERT_LE(handlesKept, kHandlesKeptPerCycle * cycle)
        << "handles kept after " << cycle << " cycles";
  }
  EXPECT_EQ(kStoredDestination, key.Read(L"ARCFolder")) << "start-up left the value as it was";
}
