/*
 * Measures from inside the process what may stay behind. HeapBytesInUse sums busy block sizes over
 * every process heap, and NextTlsIndex peeks at the next TLS slot.
 */
#include "tests/testhost/LeakProbes.h"

#include <windows.h>

#include <vector>

long long HeapBytesInUse() {
  std::vector<HANDLE> heaps(64);
  DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  // GetProcessHeaps reports the full count even when the buffer is too small, so a larger buffer
  // is tried once.
  if (count > heaps.size()) {
    heaps.resize(count);
    count = GetProcessHeaps(count, heaps.data());
  }
  long long busy = 0;
  // Bounded by the vector too, in case the count grew between the two calls.
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    // A heap that cannot be locked is skipped rather than walked.
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) busy += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return busy;
}

DWORD NextTlsIndex() {
  const DWORD index = TlsAlloc();
  // Freed at once so the probe itself keeps no slot.
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}
