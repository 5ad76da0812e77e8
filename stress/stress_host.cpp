// Feeds the built DLL random "ARCFolder" values as a mail client would meet them after someone
// else changed the value: each one is stored, the DLL starts up, the folder tree's command sets a
// destination, and the value the DLL saved is read back and judged. What should survive is worked
// out here from the stored value alone (its UTF-16 read up to the first NUL, code page 932, "/"
// items, mailbox keys by the first backslash that is not a trail byte), never by the DLL's code.
// Usage: stress_host.exe [VALUES] [SEED]
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ImportTable.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/ScratchRegistry.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

constexpr char kDllName[] = "zvarchive.dll";
constexpr wchar_t kValueName[] = L"ARCFolder";
constexpr int kFolderTreeMenu = 2;
// A second start-up reads the stored value again on top of the table, so values share a load;
// a fresh load every so often, or once the table has grown large, keeps each save small.
constexpr int kValuesPerLoad = 400;
constexpr size_t kLargeTableBytes = 16 * 1024;

using Entries = std::map<std::string, std::string>;
using StartFunction = int(WINAPI*)();
using MenuInitFunction = int(WINAPI*)(HWND, HMENU, int);
using KeyDispatchFunction = int(WINAPI*)(HWND, int, int);

// ---- The model: what the stored value means ------------------------------------------------------

bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Where the first backslash character is; a trail byte of 0x5C is not one.
size_t FirstBackslash(const std::string& item) {
  for (size_t i = 0; i < item.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(item[i]);
    if (IsCp932LeadByte(byte)) {
      ++i;
    } else if (byte == '\\') {
      return i;
    }
  }
  return std::string::npos;
}

// An item without a backslash is its own key.
std::string MailboxKey(const std::string& item) {
  const size_t backslash = FirstBackslash(item);
  return backslash == std::string::npos ? item : item.substr(0, backslash + 1);
}

// A key the host could name as a mailbox: it ends at its first backslash character.
bool IsMailbox(const std::string& key) {
  return !key.empty() && FirstBackslash(key) == key.size() - 1;
}

std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The value's data as UTF-16 units up to the first NUL; a trailing odd byte is no unit.
std::wstring StoredUnits(const std::vector<BYTE>& data) {
  std::wstring units(data.size() / 2, L'\0');
  if (!units.empty()) std::memcpy(&units[0], data.data(), units.size() * 2);
  const size_t nul = units.find(L'\0');
  if (nul != std::wstring::npos) units.resize(nul);
  return units;
}

// Code page 932 as the system converts it; `lossy` tells whether some character had no place.
std::string Cp932(const std::wstring& units, bool* lossy = nullptr) {
  if (lossy != nullptr) *lossy = false;
  if (units.empty()) return std::string();
  const int size = static_cast<int>(units.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string text(static_cast<size_t>(bytes), '\0');
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, 0, units.data(), size, &text[0], bytes, nullptr, &usedDefault);
  if (lossy != nullptr) *lossy = usedDefault != FALSE;
  return text;
}

std::wstring Utf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], units);
  return wide;
}

// ---- The registry --------------------------------------------------------------------------------

struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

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

// ---- Random values ---------------------------------------------------------------------------------

enum Kind {
  kFolders,          // well-formed REG_SZ of mailbox folders
  kAnyCharacters,    // well-formed REG_SZ of every kind of character
  kUnterminated,
  kOddSize,
  kEmbeddedNul,
  kLoneSurrogates,
  kNotInCp932,
  kOtherType,
  kEmpty,
  kMedium,           // up to 64 KB
  kLarge,            // up to 1 MB
  kKindCount
};

const char* const kKindNames[kKindCount] = {
    "well-formed folders", "any characters",  "no terminator", "odd byte size",
    "embedded NUL",        "lone surrogates", "not in cp932",  "other types",
    "empty or zero-size",  "up to 64 KB",     "up to 1 MB"};

// Per 10,000 values. Few large ones, since each makes the next saves large until a fresh load.
const int kKindWeights[kKindCount] = {3400, 1500, 800, 800, 800, 650, 650, 800, 495, 100, 5};

// Characters whose code page 932 form ends in 0x5C: ソ 表 能 十 予 噂 ― (83 5C, 95 5C, ...).
const wchar_t kTrailBackslashCharacters[] = L"\u30BD\u8868\u80FD\u5341\u4E88\u5642\u2015";
const wchar_t kJapanese[] = L"\u53D7\u4FE1\u7BB1\u4FDD\u7BA1\u3042\u30A2\u30FC\u592A\u90CE\uFF3C";
// Hangul, accented Latin, Thai, Arabic, the yen and overline signs, a division slash, noncharacters.
const wchar_t kOutsideCp932[] =
    L"\uAC00\uD7A3\u00E9\u00C5\u0E01\u0627\u00A5\u203E\u2215\uFFFF\uFFFE\u00A0";

class ValueMaker {
 public:
  explicit ValueMaker(unsigned seed) : random_(seed) {}

  int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
  bool OneIn(int n) { return Below(n) == 0; }

  Kind PickKind() {
    int roll = Below(10000);
    for (int kind = 0; kind < kKindCount; ++kind) {
      if (roll < kKindWeights[kind]) return static_cast<Kind>(kind);
      roll -= kKindWeights[kind];
    }
    return kFolders;
  }

  wchar_t Pick(const wchar_t* characters) {
    return characters[Below(static_cast<int>(wcslen(characters)))];
  }

  // One character a host's folder name may hold: never "/", never NUL; a backslash only where
  // it starts a subfolder, never in a mailbox's own name.
  void AppendNameCharacter(std::wstring& text, bool subfolders) {
    switch (Below(10)) {
      case 0: text += Pick(kTrailBackslashCharacters); break;
      case 1: case 2: text += Pick(kJapanese); break;
      case 3: if (subfolders) { text += L'\\'; break; } [[fallthrough]];
      default: text += static_cast<wchar_t>(Below(2) ? L'a' + Below(26) : L'0' + Below(10));
    }
  }

  std::wstring Name(int maximum, bool subfolders = true) {
    std::wstring name;
    const int length = 1 + Below(maximum);
    for (int i = 0; i < length; ++i) AppendNameCharacter(name, subfolders);
    return name;
  }

  std::wstring Mailbox() {
    static const wchar_t* const kMailboxes[] = {L"Box\\", L"\u592A\u90CE\\", L"\u30BD\\",
                                                L"\u8868\u793A\\", L"a\\", L"B\\"};
    if (Below(3) != 0) return kMailboxes[Below(6)];
    return Name(4, false) + L"\\";
  }

  // Folders joined by "/", with the stray slashes and loose items an edited value may hold.
  std::wstring Folders(int maximumItems) {
    std::wstring text;
    const int items = Below(maximumItems + 1);
    for (int i = 0; i < items; ++i) {
      if (i != 0 || OneIn(8)) text += L'/';
      if (OneIn(10)) text += L'/';
      if (OneIn(12)) {
        text += Name(6);  // may hold no backslash at all
      } else {
        text += Mailbox() + Name(12);
      }
    }
    return text;
  }

  wchar_t AnyUnit() {
    switch (Below(9)) {
      case 0: return L'/';
      case 1: return L'\\';
      case 2: return Pick(kTrailBackslashCharacters);
      case 3: return Pick(kJapanese);
      case 4: return Pick(kOutsideCp932);
      case 5: return static_cast<wchar_t>(0xD800 + Below(0x800));  // a surrogate, paired or not
      case 6: return static_cast<wchar_t>(1 + Below(0xFFFF));
      default: return static_cast<wchar_t>(L' ' + Below(95));
    }
  }

  std::wstring AnyUnits(int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += AnyUnit();
    return text;
  }

  // Inserts `count` of the units that `make` gives at random places.
  template <typename Make>
  void Sprinkle(std::wstring& text, int count, Make&& make) {
    for (int i = 0; i < count; ++i) {
      text.insert(text.begin() + Below(static_cast<int>(text.size()) + 1), make());
    }
  }

  static std::vector<BYTE> Bytes(const std::wstring& units, bool terminated) {
    const BYTE* begin = reinterpret_cast<const BYTE*>(units.data());
    std::vector<BYTE> bytes(begin, begin + units.size() * 2);
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
  }

  std::vector<BYTE> RandomBytes(int count) {
    std::vector<BYTE> bytes(static_cast<size_t>(count));
    for (BYTE& byte : bytes) byte = static_cast<BYTE>(random_());
    return bytes;
  }

  Value Make(Kind kind) {
    switch (kind) {
      case kFolders:
        return {REG_SZ, Bytes(Folders(6), true)};
      case kAnyCharacters:
        return {REG_SZ, Bytes(AnyUnits(Below(80)), true)};
      case kUnterminated:
        return {REG_SZ, Bytes(Folders(4), false)};
      case kOddSize: {
        std::vector<BYTE> bytes = Bytes(Folders(4), OneIn(2));
        bytes.push_back(static_cast<BYTE>(Below(2) ? '/' : random_()));
        return {Below(2) ? DWORD(REG_SZ) : DWORD(REG_BINARY), bytes};
      }
      case kEmbeddedNul: {
        std::wstring text = Folders(6);
        Sprinkle(text, 1 + Below(3), [] { return L'\0'; });
        return {REG_SZ, Bytes(text, OneIn(2))};
      }
      case kLoneSurrogates: {
        std::wstring text = Folders(6);
        Sprinkle(text, 1 + Below(4), [&] {
          return static_cast<wchar_t>((Below(2) ? 0xD800 : 0xDC00) + Below(0x400));
        });
        return {REG_SZ, Bytes(text, true)};
      }
      case kNotInCp932: {
        std::wstring text = Folders(6);
        Sprinkle(text, 1 + Below(6), [&] { return Pick(kOutsideCp932); });
        return {REG_SZ, Bytes(text, true)};
      }
      case kOtherType: {
        static const DWORD kTypes[] = {REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE, REG_MULTI_SZ,
                                       REG_EXPAND_SZ};
        const DWORD type = kTypes[Below(6)];
        if (type == REG_DWORD) return {type, RandomBytes(4)};
        if (type == REG_QWORD) return {type, RandomBytes(8)};
        if (type == REG_BINARY || type == REG_NONE) return {type, RandomBytes(Below(64))};
        std::wstring text = Folders(3);
        if (type == REG_MULTI_SZ) text += L'\0' + Folders(3) + L'\0';
        return {type, Bytes(text, true)};
      }
      case kEmpty: {
        const int which = Below(3);
        if (which == 0) return {REG_SZ, {}};
        if (which == 1) return {REG_BINARY, {}};
        return {REG_SZ, {0, 0}};
      }
      case kMedium:
        return {REG_SZ, Bytes(Below(2) ? Folders(1 + Below(2000)) : AnyUnits(Below(32 * 1024)),
                              OneIn(4) == false)};
      case kLarge:
        return {REG_SZ, Bytes(Below(2) ? Folders(8000 + Below(16000)) : AnyUnits(Below(512 * 1024)),
                              true)};
      case kKindCount:
        break;
    }
    return {REG_SZ, {}};
  }

 private:
  std::mt19937 random_;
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
  ~Stress() { Unload(); }

  void Run(long count) {
    for (currentValue = 0; currentValue < count; ++currentValue) {
      if (module_ == nullptr || valuesThisLoad_ == kValuesPerLoad ||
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
    Unload();
    TestHost::Instance().Reset();
    windows_.ReportTo(TestHost::Instance().windows);
    expected_.clear();
    valuesThisLoad_ = 0;
    module_ = LoadLibraryA(kDllName);
    if (module_ == nullptr) {
      ++figures.failedLoads;
      return false;
    }
    ++figures.loads;
    if (RedirectImport(module_, "user32.dll", "MessageBoxA",
                       reinterpret_cast<void*>(&CountedMessageBox)) == nullptr) {
      std::printf("the DLL does not import MessageBoxA; stopping\n");
      return false;
    }
    start_ = reinterpret_cast<StartFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ZVC_OnStart")));
    menuInit_ = reinterpret_cast<MenuInitFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ZVC_OnMenuInit")));
    keyDispatch_ = reinterpret_cast<KeyDispatchFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ZVC_OnKeyDispatch")));
    return start_ != nullptr && menuInit_ != nullptr && keyDispatch_ != nullptr;
  }

  void Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }

  size_t TableBytes() const {
    size_t bytes = 0;
    for (const auto& entry : expected_) bytes += entry.second.size() + 1;
    return bytes;
  }

  // What a start-up adds to the table from the value now stored.
  void ExpectStartUp(const Value& stored) {
    const std::wstring units = StoredUnits(stored.data);
    if (units.size() + 1 < stored.data.size() / 2) ++figures.valuesCutAtNul;
    bool lossy = false;
    const std::string text = Cp932(units, &lossy);
    if (lossy) ++figures.lossyValues;
    Entries loaded;
    for (const std::string& item : Items(text)) {
      ++figures.itemsRead;
      const std::string key = MailboxKey(item);
      if (FirstBackslash(item) == std::string::npos) ++figures.itemsWithoutBackslash;
      if (!loaded.emplace(key, item).second) {
        ++figures.itemsReplacedByLaterSameKey;
        loaded[key] = item;
      }
    }
    for (const auto& entry : loaded) expected_[entry.first] = entry.second;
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
    const std::string text = Cp932(StoredUnits(saved.data));
    Entries savedEntries;
    for (const std::string& item : Items(text)) savedEntries[MailboxKey(item)] = item;

    const auto set = savedEntries.find(mailbox);
    if (set == savedEntries.end() || set->second != folder) ++figures.setFolderMissing;
    for (const auto& entry : expected_) {
      const auto found = savedEntries.find(entry.first);
      if (found == savedEntries.end() || found->second != entry.second) ++figures.lostItems;
    }
    for (const auto& entry : savedEntries) {
      if (expected_.count(entry.first) == 0) ++figures.unexpectedItems;
    }
    std::string expectedText;
    for (const auto& entry : expected_) {
      if (!expectedText.empty()) expectedText += '/';
      expectedText += entry.second;
    }
    if (StoredUnits(saved.data) != Utf16(expectedText)) ++figures.textNotAsExpected;
    // Whatever went wrong is counted once: go on from what the DLL saved.
    if (savedEntries != expected_) expected_ = savedEntries;
  }

  ValueMaker maker_;
  HostWindows windows_;
  SettingsValue settings_;
  HMODULE module_ = nullptr;
  StartFunction start_ = nullptr;
  MenuInitFunction menuInit_ = nullptr;
  KeyDispatchFunction keyDispatch_ = nullptr;
  Entries expected_;
  int valuesThisLoad_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
  RedirectCurrentUserToScratchKey();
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
  RestoreCurrentUserAndDeleteScratchKey();
  const long faults = figures.crashes + figures.escapedExceptions + figures.failedLoads +
                      figures.malformed + figures.setFolderMissing + figures.lostItems +
                      figures.unexpectedItems + figures.textNotAsExpected +
                      figures.notSavedWarnings + figures.otherWarnings +
                      figures.destinationsNotFound;
  const bool complete = figures.values == count;
  if (!complete) std::printf("stopped after %ld of %ld values\n", figures.values, count);
  return faults == 0 && complete ? 0 : 1;
}
