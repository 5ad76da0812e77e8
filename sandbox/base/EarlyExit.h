#pragma once
#include <windows.h>

// A run that must end where it stands (a failed step deep inside a menu's modal loop, the
// watchdog's thread) cannot return through main's destructors; nor can one that crashes (a C++
// exception nobody catches, a plug-in's access violation). What it made must go all the same:
// cleanups registered here run once, on the first such way out, from whichever thread, the last
// registered first. There may be any number; one registered again still runs once. Then an
// uncaught C++ exception takes its usual course (abort), and an unhandled structured exception
// ends the process with the exception's code as its exit status.
void AtEarlyExit(void (*cleanup)());
[[noreturn]] void ExitEarly(UINT exitCode);
