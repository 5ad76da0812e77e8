#pragma once
#include <windows.h>

// A run that must end where it stands (a failed step deep inside a menu's modal loop, the
// watchdog's thread) cannot return through main's destructors; what it made must go all the
// same. Cleanups registered here run once, on the first early exit, from whichever thread.
void AtEarlyExit(void (*cleanup)());
[[noreturn]] void ExitEarly(UINT exitCode);
