#pragma once

// Keeps this DLL's code in the process until the process ends: FreeLibrary no longer unloads it.
void PinThisModule();
