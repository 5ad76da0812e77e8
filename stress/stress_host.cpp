// Feeds the built DLL random "ARCFolder" values as a mail client would meet them after someone
// else changed the value: each one is stored, the DLL starts up, the folder tree's command sets a
// destination, and the value the DLL saved is read back and judged. The values come from
// ValueMaker; what should survive is worked out by ExpectedModel from the stored value alone.
// Usage: stress_host.exe [VALUES] [SEED]
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sandbox/base/ScratchRegistry.h"
#include "stress/ExpectedModel.h"
#include "stress/ValueMaker.h"
#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ImportTable.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

constexpr wchar_t kValueName[] = L"ARCFolder";
constexpr int kFolderTreeMenu = 2;
// A second start-up reads the stored value again on top of the table, so values share a load;
// a fresh load every so often, or once the table has grown large, keeps each save small.
constexpr int kValuesPerLoad = 400;
constexpr size_t kLargeTableBytes = 16 * 1024;

// ---- The registry --------------------------------------------------------------------------------

class SettingsValue {
 public:
  SettingsValue() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key_, nullptr);
  }
  ~SettingsValue() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  SettingsValue(const SettingsValue&) = delete;
  SettingsValue& operator=(const SettingsValue&) = delete;

  // Exactly these bytes: a non-NUL unit follows them in memory, so no terminator is added.
  void Write(const Value& value) const {
    std::vector<BYTE> buffer = value.data;
    buffer.insert(buffer.end(), {'X', 0, 'X', 0});
    RegSetValueExW(key_, kValueName, 0, value.type, buffer.data(),
                   static_cast<DWORD>(value.data.size()));
  }

  bool Read(Value& value) const {
    DWORD size = 0;
    if (RegQueryValueExW(key_, kValueName, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
      return false;
    }
    value.data.assign(size, 0);
    if (RegQueryValueExW(key_, kValueName, nullptr, &value.type, value.data.data(), &size) !=
        ERROR_SUCCESS) {
      return false;
    }
    value.data.resize(size);
    return true;
  }

 private:
  HKEY key_ = nullptr;
};

// ---- Counting ----------------------------------------------------------------------------------------

struct Figures {
  long values = 0;
  long byKind[kKindCount] = {};
  long loads = 0;
  long crashes = 0;
  long escapedExceptions = 0;
  long malformed = 0;
  long setFolderMissing = 0;
  long lostItems = 0;
  long unexpectedItems = 0;
  long textNotAsExpected = 0;
  long failedLoads = 0;
  // Not faults: what the stored values held.
  long itemsRead = 0;
  long itemsReplacedByLaterSameKey = 0;
  long itemsWithoutBackslash = 0;
  long lossyValues = 0;
  long valuesCutAtNul = 0;
  // The DLL's message boxes, seen at its import of MessageBoxA.
  long confirmations = 0;
  long notSavedWarnings = 0;
  long otherWarnings = 0;
  long destinationsLookedUp = 0;
  long destinationsNotFound = 0;
};

Figures figures;
long currentValue = -1;
unsigned seed = 1;

void PrintFigures(double seconds) {
  std::printf("values tried:                  %ld (seed %u, %ld loads of the DLL, %.1f s)\n",
              figures.values, seed, figures.loads, seconds);
  for (int kind = 0; kind < kKindCount; ++kind) {
    std::printf("  %-28s%ld\n", kKindNames[kind], figures.byKind[kind]);
  }
  std::printf("crashes:                       %ld\n", figures.crashes);
  std::printf("exceptions escaping:           %ld\n", figures.escapedExceptions);
  std::printf("loads refused:                 %ld\n", figures.failedLoads);
  std::printf("saved values not a plain REG_SZ: %ld\n", figures.malformed);
  std::printf("newly set folder missing:      %ld\n", figures.setFolderMissing);
  std::printf("stored items lost:             %ld\n", figures.lostItems);
  std::printf("items saved that were not there: %ld\n", figures.unexpectedItems);
  std::printf("saved text not as expected:    %ld\n", figures.textNotAsExpected);
  std::printf("stored destinations not found: %ld of %ld looked up by their mailbox\n",
              figures.destinationsNotFound, figures.destinationsLookedUp);
  std::printf("message boxes:                 %ld confirmations, %ld not-saved warnings, %ld other "
              "warnings\n",
              figures.confirmations, figures.notSavedWarnings, figures.otherWarnings);
  std::printf("not faults: %ld items read, %ld replaced by a later item with the same key,\n"
              "  %ld without a backslash (kept under their whole text), %ld values with\n"
              "  characters code page 932 cannot hold (converted lossy by design), %ld values\n"
              "  cut at an embedded NUL\n",
              figures.itemsRead, figures.itemsReplacedByLaterSameKey, figures.itemsWithoutBackslash,
              figures.lossyValues, figures.valuesCutAtNul);
  std::fflush(stdout);
}

void ReportCrash(const char* what) {
  std::printf("CRASH at value %ld (seed %u): %s\n", currentValue, seed, what);
  ++figures.crashes;
  PrintFigures(0);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  char what[64];
  std::snprintf(what, sizeof what, "exception 0x%08lX",
                exception->ExceptionRecord->ExceptionCode);
  ReportCrash(what);
  ExitProcess(3);
}

void OnAbort(int) {
  ReportCrash("abort");
  ExitProcess(3);
}

int WINAPI CountedMessageBox(HWND, LPCSTR text, LPCSTR, UINT flags) {
  if (text != nullptr && std::strstr(text, "保存できませんでした") != nullptr) {
    ++figures.notSavedWarnings;
  } else if ((flags & MB_ICONMASK) == MB_ICONWARNING) {
    ++figures.otherWarnings;
  } else {
    ++figures.confirmations;
  }
  return IDOK;
}

// ---- One value -------------------------------------------------------------------------------------

class Stress {
 public:
  explicit Stress(unsigned seed) : maker_(seed) {
    TestHost::Instance().Reset();
    windows_.ReportTo(TestHost::Instance().windows);
  }

  void Run(long count) {
    for (currentValue = 0; currentValue < count; ++currentValue) {
      if (dll_.get() == nullptr || valuesThisLoad_ == kValuesPerLoad ||
          TableBytes() > kLargeTableBytes) {
        if (!Reload()) return;
      }
      const Kind kind = maker_.PickKind();
      ++figures.byKind[kind];
      ++figures.values;
      ++valuesThisLoad_;
      TryOne(maker_.Make(kind));
    }
  }

 private:
  bool Reload() {
    dll_.Unload();
    TestHost::Instance().Reset();
    windows_.ReportTo(TestHost::Instance().windows);
    expected_.clear();
    valuesThisLoad_ = 0;
    if (dll_.Load() == nullptr) {
      ++figures.failedLoads;
      return false;
    }
    ++figures.loads;
    if (RedirectImport(dll_.get(), "user32.dll", "MessageBoxA",
                       reinterpret_cast<void*>(&CountedMessageBox)) == nullptr) {
      std::printf("the DLL does not import MessageBoxA; stopping\n");
      return false;
    }
    start_ = dll_.Export<OnStartFunction>("ZVC_OnStart");
    menuInit_ = dll_.Export<OnMenuInitFunction>("ZVC_OnMenuInit");
    keyDispatch_ = dll_.Export<OnKeyDispatchFunction>("ZVC_OnKeyDispatch");
    return start_ != nullptr && menuInit_ != nullptr && keyDispatch_ != nullptr;
  }

  size_t TableBytes() const {
    size_t bytes = 0;
    for (const auto& entry : expected_) bytes += entry.second.size() + 1;
    return bytes;
  }

  // What a start-up adds to the table from the value now stored.
  void ExpectStartUp(const Value& stored) {
    const StartUpReading reading = ReadAtStartUp(stored.data);
    if (reading.cutAtNul) ++figures.valuesCutAtNul;
    if (reading.lossy) ++figures.lossyValues;
    figures.itemsRead += reading.items;
    figures.itemsWithoutBackslash += reading.itemsWithoutBackslash;
    figures.itemsReplacedByLaterSameKey += reading.itemsReplacedByLaterSameKey;
    for (const auto& entry : reading.entries) expected_[entry.first] = entry.second;
  }

  template <typename Function>
  void Guarded(Function&& function) {
    try {
      function();
    } catch (...) {
      ++figures.escapedExceptions;
    }
  }

  void SetDestination(const std::string& mailbox, const std::string& folder) {
    TestHost& host = TestHost::Instance();
    host.currentMailbox = mailbox;
    host.currentFolder = folder;
    PopupMenu menu({Text("新しいフォルダー", 1)});
    Guarded([&] { menuInit_(windows_.main(), menu.get(), kFolderTreeMenu); });
    const UINT added = GetMenuItemID(menu.get(), GetMenuItemCount(menu.get()) - 1);
    Guarded([&] { host.PickCommand(static_cast<int>(added), windows_.main()); });
    host.calls.clear();
    host.commands.clear();
  }

  void TryOne(const Value& value) {
    settings_.Write(value);
    Value stored;
    if (!settings_.Read(stored)) stored = Value{REG_SZ, {}};
    // A value without data holds no items (start-up rewrites it to the terminator alone).
    ExpectStartUp(stored);
    Guarded([&] { start_(); });
    OpenSomeArchiveFolder();

    const std::string mailbox = Cp932(MailboxFor());
    const std::string folder = mailbox + Cp932(maker_.Name(10));
    expected_[mailbox] = folder;
    SetDestination(mailbox, folder);

    Value saved;
    if (!settings_.Read(saved)) saved = Value{REG_NONE, {}};
    Judge(saved, mailbox, folder);
  }

  // A loaded destination must be found under the mailbox the host names: the digit key 2 in the
  // message list opens it.
  void OpenSomeArchiveFolder() {
    const auto entry = SomeExpectedEntry();
    if (entry == expected_.end() || !IsMailbox(entry->first)) return;
    TestHost& host = TestHost::Instance();
    host.currentMailbox = entry->first;
    host.currentFolder = "elsewhere";
    SetFocus(windows_.messageList());
    Guarded([&] { keyDispatch_(windows_.main(), '2', 0x20); });
    ++figures.destinationsLookedUp;
    if (host.currentFolder != entry->second) ++figures.destinationsNotFound;
  }

  // Mostly a mailbox already in the table, so that setting replaces an entry.
  std::wstring MailboxFor() {
    if (maker_.OneIn(3)) {
      const auto entry = SomeExpectedEntry();
      if (entry != expected_.end() && IsMailbox(entry->first)) return Utf16(entry->first);
    }
    return maker_.Mailbox();
  }

  // One of the first entries of the table, or none when it is empty.
  Entries::const_iterator SomeExpectedEntry() {
    if (expected_.empty()) return expected_.end();
    auto entry = expected_.cbegin();
    std::advance(entry, maker_.Below(static_cast<int>(std::min<size_t>(expected_.size(), 50))));
    return entry;
  }

  static bool WellFormed(const Value& saved) {
    if (saved.type != REG_SZ || saved.data.size() < 2 || saved.data.size() % 2 != 0) return false;
    const size_t units = saved.data.size() / 2;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(saved.data.data());
    for (size_t i = 0; i + 1 < units; ++i) {
      if (text[i] == L'\0') return false;
    }
    return text[units - 1] == L'\0';
  }

  void Judge(const Value& saved, const std::string& mailbox, const std::string& folder) {
    if (!WellFormed(saved)) ++figures.malformed;
    const Entries savedEntries = EntriesOf(Cp932(StoredUnits(saved.data)));

    const auto set = savedEntries.find(mailbox);
    if (set == savedEntries.end() || set->second != folder) ++figures.setFolderMissing;
    for (const auto& entry : expected_) {
      const auto found = savedEntries.find(entry.first);
      if (found == savedEntries.end() || found->second != entry.second) ++figures.lostItems;
    }
    for (const auto& entry : savedEntries) {
      if (expected_.count(entry.first) == 0) ++figures.unexpectedItems;
    }
    if (StoredUnits(saved.data) != Utf16(TextOf(expected_))) ++figures.textNotAsExpected;
    // Whatever went wrong is counted once: go on from what the DLL saved.
    if (savedEntries != expected_) expected_ = savedEntries;
  }

  ValueMaker maker_;
  HostWindows windows_;
  SettingsValue settings_;
  DllUnderTest dll_;
  OnStartFunction start_ = nullptr;
  OnMenuInitFunction menuInit_ = nullptr;
  OnKeyDispatchFunction keyDispatch_ = nullptr;
  Entries expected_;
  int valuesThisLoad_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
  ScratchCurrentUser scratch;  // after the crash report's filter, so that a crash removes it first
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  {
    HostSettingsKey key;
    // A box the DLL shows past its counted import would wait for a person; this closes it.
    MessageBoxCatcher catcher;
    Stress stress(seed);
    stress.Run(count);
    QueryPerformanceCounter(&end);
    PrintFigures(static_cast<double>(end.QuadPart - begin.QuadPart) / frequency.QuadPart);
    if (!catcher.Boxes().empty()) std::printf("real message boxes shown: %zu\n", catcher.Boxes().size());
  }
  const long faults = figures.crashes + figures.escapedExceptions + figures.failedLoads +
                      figures.malformed + figures.setFolderMissing + figures.lostItems +
                      figures.unexpectedItems + figures.textNotAsExpected +
                      figures.notSavedWarnings + figures.otherWarnings +
                      figures.destinationsNotFound;
  const bool complete = figures.values == count;
  if (!complete) std::printf("stopped after %ld of %ld values\n", figures.values, count);
  return faults == 0 && complete ? 0 : 1;
}
