/*
 * Reads and writes REG_SZ values of the client's settings key under HKEY_CURRENT_USER, and writes
 * to the transcript a report of the store as a freshly built MailStore reads it from disk. Each
 * folder gets its message rows, or just its count when it is big, and the report ends with the
 * ARCFolder value. Each call opens the key anew, asking only for the access it needs.
 */
#include "sandbox/script/StoreReport.h"

#include <windows.h>

#include <vector>

#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/SettingsKey.h"
#include "sandbox/store/MailStore.h"

bool ReadSettingsValue(const std::wstring& name, std::wstring* value) {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) {
    return false;
  }
  // The first query passes no buffer, so it gets only the type and the size in bytes. The buffer
  // is one zeroed wchar longer than that, so the text ends in a terminator even when the stored
  // value has none.
  DWORD type = 0, size = 0;
  bool found = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
               type == REG_SZ;
  if (found) {
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    found = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size) == ERROR_SUCCESS;
    *value = std::wstring(data.data(), size / sizeof(wchar_t));
    while (!value->empty() && value->back() == L'\0') value->pop_back();
  }
  return found;
}

bool WriteSettingsValue(const std::wstring& name, const std::wstring& value) {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating null: "abc" is written as (3 + 1) * 2 = 8 bytes.
  const bool written = RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  return written;
}

// A generated folder of thousands is told by its count; a line per message would drown the rest.
constexpr size_t kMessagesReportedOneByOne = 100;

void LogStoreState(const std::wstring& storeRoot, const std::wstring& title) {
  Log().Line(L"");
  Log().Line(L"---- " + title + L" ----");
  const MailStore store(storeRoot);  // a fresh look at the disk, not the client's
  for (const MailFolder& folder : store.folders()) {
    const size_t count = MessageFileNames(folder.directory).size();
    // The count comes from the directory listing alone, so a folder of 101 files prints one line
    // such as "id  (101 messages)" without opening a single header.
    if (count > kMessagesReportedOneByOne) {
      Log().Line(FromAnsi(folder.id) + L"  (" + std::to_wstring(count) + L" messages)");
      continue;
    }
    // ReadMessages lists the directory again and leaves out files it cannot open, so the rows may
    // differ from `count`.
    const std::vector<MailSummary> messages = store.ReadMessages(folder);
    Log().Line(FromAnsi(folder.id) + (messages.empty() ? L"  (empty)" : L""));
    for (const MailSummary& message : messages) {
      Log().Line(L"    " + message.fileName + L"  " + message.subject + L" | " + message.sender +
                 L" | " + message.date);
    }
  }
  // Stays empty when the value is missing or is not REG_SZ; in both cases the "not set" line is
  // logged.
  std::wstring destinations;
  Log().Line(ReadSettingsValue(L"ARCFolder", &destinations)
                 ? L"registry ARCFolder = \"" + destinations + L"\""
                 : L"registry ARCFolder: not set");
  Log().Line(L"");
}
