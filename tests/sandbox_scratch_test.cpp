// The sandbox's scratch registry key: which keys belong to runs that have gone, and a run's own
// key redirecting HKEY_CURRENT_USER, sweeping the gone ones and going at the end; and the early
// exit whose cleanups remove it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "sandbox/base/EarlyExit.h"
#include "sandbox/base/Handles.h"
#include "sandbox/base/ScratchRegistry.h"

namespace {

FILETIME StartOfThisProcess() {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return created;
}

std::wstring ThisProcessId() { return std::to_wstring(GetCurrentProcessId()); }

bool KeyExists(HKEY parent, const std::wstring& path) {
  UniqueKey key;
  return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// Where a crashing child tells its parent the name of its key. The child runs the test again from
// its start, so it takes the parent's name from the environment it inherited.
std::wstring CrashRecordPath() {
  constexpr wchar_t kVariable[] = L"SANDBOX_SCRATCH_CRASH_RECORD";
  wchar_t inherited[MAX_PATH] = {};
  if (GetEnvironmentVariableW(kVariable, inherited, MAX_PATH) > 0) return inherited;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"sandbox-scratch-crash-" + ThisProcessId() + L".txt";
  SetEnvironmentVariableW(kVariable, path.c_str());
  return path;
}

void WriteRecord(const std::wstring& file, const std::wstring& text) {
  const UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
}

std::wstring ReadRecord(const std::wstring& file) {
  const UniqueFile in(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  wchar_t text[512] = {};
  DWORD read = 0;
  if (in) ReadFile(in.get(), text, sizeof text - sizeof(wchar_t), &read, nullptr);
  return std::wstring(text, read / sizeof(wchar_t));
}

TEST(ScratchKeys, TheNameCarriesTheProcessIdAndItsStartTime) {
  const FILETIME started = {0x89ABCDEF, 0x01234567};
  EXPECT_EQ(ScratchKeyName(376, started), L"run-376-0123456789ABCDEF");
}

TEST(ScratchKeys, OnlyRunsWhoseProcessHasGoneAreGone) {
  FILETIME otherStart = StartOfThisProcess();
  otherStart.dwLowDateTime ^= 1;
  const struct {
    std::wstring name;
    bool gone;
  } cases[] = {
      {ScratchKeyName(GetCurrentProcessId(), StartOfThisProcess()), false},
      {ScratchKeyName(GetCurrentProcessId(), otherStart), true},  // the id of a run long gone, used again
      {L"run-" + ThisProcessId() + L"-12345", false},             // an older name: the live id decides
      {L"run-3-0000000000000000", true},                           // no process has an odd id
      {L"run-3-12345", true},
      {L"", false},
      {L"run-", false},
      {L"run-12", false},
      {L"run-12-", false},
      {L"run--1", false},
      {L"run-x1-1", false},
      {L"keep-3-0000000000000000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ScratchRunHasGone(c.name), c.gone) << c.name;
}

TEST(ScratchKeys, ARunRedirectsTheUserSweepsGoneRunsAndLeavesNothing) {
  UniqueKey software;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS, software.Put()), ERROR_SUCCESS);
  const std::wstring gone = L"SandboxScratch\\run-3-0000000000000000";
  const std::wstring foreign = L"SandboxScratch\\keep-" + ThisProcessId();
  for (const std::wstring& planted : {gone, foreign}) {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(software.get(), planted.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(),
                              nullptr),
              ERROR_SUCCESS);
  }
  std::wstring own;  // below Software
  {
    ScratchCurrentUser scratch;
    own = L"SandboxScratch\\" + ScratchKeyName(GetCurrentProcessId(), StartOfThisProcess());
    EXPECT_EQ(scratch.path(), L"Software\\" + own);
    const auto& swept = scratch.swept();
    EXPECT_NE(std::find(swept.begin(), swept.end(), L"run-3-0000000000000000"), swept.end());
    EXPECT_FALSE(KeyExists(software.get(), gone));
    EXPECT_TRUE(KeyExists(software.get(), foreign));

    UniqueKey written;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Written", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              written.Put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(software.get(), own + L"\\Software\\Written"));
    EXPECT_FALSE(KeyExists(software.get(), L"Written"));
  }
  EXPECT_FALSE(KeyExists(software.get(), own));
  EXPECT_TRUE(KeyExists(software.get(), foreign));  // not a run's key: not ours to judge
  RegDeleteKeyW(software.get(), foreign.c_str());
  RegDeleteKeyW(software.get(), L"SandboxScratch");
}

// The way a crash ends a run, in a child process; returns the key the child had.
template <typename Crash>
std::wstring KeyOfACrashedRun(Crash crash) {
  const std::wstring record = CrashRecordPath();
  DeleteFileW(record.c_str());
  EXPECT_DEATH(
      {
        ScratchCurrentUser scratch;
        WriteRecord(record, scratch.path());
        crash();
      },
      "");
  const std::wstring path = ReadRecord(record);
  DeleteFileW(record.c_str());
  return path;
}

TEST(ScratchKeysDeathTest, AnExceptionNothingCatchesStillRemovesTheKey) {
  const std::wstring path = KeyOfACrashedRun([] { std::terminate(); });
  ASSERT_NE(path.find(L"Software\\SandboxScratch\\run-"), std::wstring::npos) << "the child made no key";
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path)) << path;
}

TEST(ScratchKeysDeathTest, AnAccessViolationStillRemovesTheKey) {
  const std::wstring path =
      KeyOfACrashedRun([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr); });
  ASSERT_NE(path.find(L"Software\\SandboxScratch\\run-"), std::wstring::npos) << "the child made no key";
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path)) << path;
}

template <int Number>
void SayCleanedUp() {
  std::fprintf(stderr, " %d", Number);
  std::fflush(stderr);
}

void SayEnd() {
  std::fputs(" end", stderr);
  std::fflush(stderr);
}

// However many cleanups there are, an early exit runs each of them once, the last registered first.
TEST(EarlyExitDeathTest, EveryCleanupRunsOnceTheLastRegisteredFirst) {
  EXPECT_EXIT(
      {
        for (void (*cleanup)() : {SayEnd, SayCleanedUp<1>, SayCleanedUp<2>, SayCleanedUp<3>, SayCleanedUp<4>,
                                  SayCleanedUp<5>, SayCleanedUp<6>, SayCleanedUp<3>}) {
          AtEarlyExit(cleanup);
        }
        std::fputs("cleanups:", stderr);
        ExitEarly(7);
      },
      ::testing::ExitedWithCode(7), "cleanups: 6 5 4 3 2 1 end");
}

}  // namespace
