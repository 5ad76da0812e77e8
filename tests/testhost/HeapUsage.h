#pragma once

// Bytes in the busy blocks of every heap of the process: the C runtime's malloc has a heap of its
// own beside the process heap. (Wine's process memory counters hardly move when memory is taken.)
long long HeapBytesInUse();
