/*
 * Finds, loads and frees the DLL under test by its bare file name. Load and Unload share one held
 * module handle.
 */
#include "tests/testhost/DllUnderTest.h"

#include <cstring>

const char kDllUnderTestName[] = "zvarchive.dll";

std::wstring DllUnderTestPath() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring path(program);
  // Keeps everything up to and including the last separator. With no separator, npos + 1 wraps to
  // 0 and the prefix is empty.
  path.resize(path.find_last_of(L"\\/") + 1);
  // Widens the ASCII name one char per unit.
  return path + std::wstring(kDllUnderTestName, kDllUnderTestName + std::strlen(kDllUnderTestName));
}

bool DllUnderTestIsLoaded() { return GetModuleHandleA(kDllUnderTestName) != nullptr; }

HMODULE DllUnderTest::Load() {
  module_ = LoadLibraryA(kDllUnderTestName);
  return module_;
}

BOOL DllUnderTest::Unload() {
  if (module_ == nullptr) return FALSE;
  const BOOL freed = FreeLibrary(module_);
  // Cleared even when FreeLibrary fails, so the destructor's later call returns FALSE instead of
  // freeing twice.
  module_ = nullptr;
  return freed;
}
