#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Points `module`'s import of `function` from `library` at `replacement`, so that every call the
// module makes to it arrives there instead; only that module is affected. Returns the address the
// entry held before, or nullptr when the module does not import the function by name.
void* RedirectImport(HMODULE module, const char* library, const char* function, void* replacement);

// The functions `module` imports by name from `library`.
std::vector<std::string> ImportedFunctions(HMODULE module, const char* library);
