#include "sandbox/base/EarlyExit.h"

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// One registered cleanup. Nodes are added at the head and never changed or freed once there: a
// thread on its way out walks the list without a lock, perhaps while main's statics are being
// destroyed.
struct Cleanup {
  void (*run)();
  Cleanup* next;
};

Cleanup* volatile newestCleanup = nullptr;
SRWLOCK registering = SRWLOCK_INIT;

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
  for (const Cleanup* cleanup = newestCleanup; cleanup != nullptr; cleanup = cleanup->next) cleanup->run();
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
  // Made before the lock, so that a cleanup that finds no memory is the caller's exception
  // (std::bad_alloc), never one lost unseen.
  std::unique_ptr<Cleanup> added(new Cleanup{cleanup, nullptr});
  AcquireSRWLockExclusive(&registering);
  bool known = false;
  for (const Cleanup* registered = newestCleanup; registered != nullptr; registered = registered->next) {
    known = known || registered->run == cleanup;
  }
  if (!known) {
    added->next = newestCleanup;
    if (added->next == nullptr) {
      previousTerminate = std::set_terminate(CleanUpThenTerminate);
      previousFilter = SetUnhandledExceptionFilter(CleanUpThenCrash);
    }
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&newestCleanup), added.release());
  }
  ReleaseSRWLockExclusive(&registering);
}

void ExitEarly(UINT exitCode) {
  RunCleanupsOnce();
  ExitProcess(exitCode);
}
