#pragma once
#include <windows.h>

#include <string>

// The built zvarchive.dll, which every test program finds beside itself in the build's bin folder.
extern const char kDllUnderTestName[];

// The DLL's full path, beside this executable.
std::wstring DllUnderTestPath();

// Whether the DLL is loaded into this process at all, by anyone.
bool DllUnderTestIsLoaded();

// The exports a test drives, as the host calls them.
using OnStartFunction = int(WINAPI*)();
using OnExitFunction = int(WINAPI*)();
using OnMenuInitFunction = int(WINAPI*)(HWND, HMENU, int);
using OnKeyDispatchFunction = int(WINAPI*)(HWND, int, int);
using OnPlugInInfoFunction = int(WINAPI*)(char*);

// One load of the DLL; unloaded when it goes, unless unloaded before.
class DllUnderTest {
 public:
  DllUnderTest() = default;
  ~DllUnderTest() { Unload(); }
  DllUnderTest(const DllUnderTest&) = delete;
  DllUnderTest& operator=(const DllUnderTest&) = delete;

  // The module, or nullptr when the DLL would not load.
  HMODULE Load();
  // FreeLibrary's verdict; FALSE when nothing was loaded.
  BOOL Unload();
  HMODULE get() const { return module_; }

  FARPROC Address(const char* name) const { return GetProcAddress(module_, name); }
  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(Address(name)));
  }

 private:
  HMODULE module_ = nullptr;
};
