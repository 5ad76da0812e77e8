#include "sandbox/base/EarlyExit.h"

#include <cstdlib>
#include <exception>

namespace {

constexpr int kMostCleanups = 4;
void (*cleanups[kMostCleanups])() = {};
volatile LONG cleanupCount = 0;

// 0: not yet, 1: running on some thread, 2: done.
volatile LONG cleanupState = 0;

std::terminate_handler previousTerminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// A second thread on its way out waits for the first: its own way out must not cut the cleanups
// short.
void RunCleanupsOnce() {
  if (InterlockedCompareExchange(&cleanupState, 1, 0) != 0) {
    while (cleanupState != 2) Sleep(10);
    return;
  }
  const LONG count = cleanupCount < kMostCleanups ? cleanupCount : kMostCleanups;
  for (LONG i = count - 1; i >= 0; --i) {
    if (cleanups[i] != nullptr) cleanups[i]();
  }
  InterlockedExchange(&cleanupState, 2);
}

[[noreturn]] void CleanUpThenTerminate() {
  RunCleanupsOnce();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

// Ends the process with the exception's code as its exit status. Searching on would start Wine's
// debugger, whose crash dialog holds a scripted run until its test times out.
LONG WINAPI CleanUpThenCrash(EXCEPTION_POINTERS* exception) {
  RunCleanupsOnce();
  const LONG previous = previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
  return previous == EXCEPTION_CONTINUE_SEARCH ? EXCEPTION_EXECUTE_HANDLER : previous;
}

}  // namespace

void AtEarlyExit(void (*cleanup)()) {
  const LONG slot = InterlockedIncrement(&cleanupCount) - 1;
  if (slot < kMostCleanups) cleanups[slot] = cleanup;
  if (slot == 0) {
    previousTerminate = std::set_terminate(CleanUpThenTerminate);
    previousFilter = SetUnhandledExceptionFilter(CleanUpThenCrash);
  }
}

void ExitEarly(UINT exitCode) {
  RunCleanupsOnce();
  ExitProcess(exitCode);
}
