#include "sandbox/EarlyExit.h"

namespace {

constexpr int kMostCleanups = 4;
void (*cleanups[kMostCleanups])() = {};
volatile LONG cleanupCount = 0;
volatile LONG exiting = 0;

}  // namespace

void AtEarlyExit(void (*cleanup)()) {
  const LONG slot = InterlockedIncrement(&cleanupCount) - 1;
  if (slot < kMostCleanups) cleanups[slot] = cleanup;
}

void ExitEarly(UINT exitCode) {
  // A second thread on its way out waits for the first, whose ExitProcess then ends it: two
  // threads must not race through the cleanups.
  if (InterlockedExchange(&exiting, 1) != 0) {
    for (;;) Sleep(INFINITE);
  }
  for (LONG i = (cleanupCount < kMostCleanups ? cleanupCount : kMostCleanups) - 1; i >= 0; --i) {
    if (cleanups[i] != nullptr) cleanups[i]();
  }
  ExitProcess(exitCode);
}
