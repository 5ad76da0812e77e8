#pragma once
#include <windows.h>

// What a load of the DLL may keep behind, measured from inside the process.

// Bytes in the busy blocks of every heap of the process: the C runtime's malloc has a heap of its
// own beside the process heap. (Wine's process memory counters hardly move when memory is taken.)
long long HeapBytesInUse();

// The index a new TLS slot would get: it climbs by one for every index something kept.
DWORD NextTlsIndex();
