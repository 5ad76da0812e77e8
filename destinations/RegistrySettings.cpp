#include "destinations/RegistrySettings.h"

#include <cstring>
#include <new>
#include <vector>

#include "destinations/AnsiText.h"

namespace {

// Asked for even when only reading, so a key we could not write to reads as missing too.
constexpr REGSAM kSettingsKeyAccess = KEY_READ | KEY_SET_VALUE;
static_assert(kSettingsKeyAccess == 0x2001B, "the access the host's settings key is opened with");

// Another writer would have to grow the value this many times in a row for a read to fail.
constexpr int kReadAttempts = 4;

DWORD StoredSize(HKEY key, const std::wstring& name) {
  DWORD size = 0;  // stays 0 when the value is absent
  RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
  return size;
}

HRESULT StoreString(HKEY key, const std::wstring& name, const std::wstring& text) {
  const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  const LONG status = RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(text.c_str()), size);
  return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}

}  // namespace

UniqueHkey RegistrySettings::Open() const {
  UniqueHkey key;
  // Success is judged by the handle alone.
  RegOpenKeyExA(root_, ToAnsi(subkey_).c_str(), 0, kSettingsKeyAccess, key.put());
  return key;
}

HRESULT RegistrySettings::EnsureString(const std::wstring& name,
                                       const std::wstring& defaultText) const {
  const UniqueHkey key = Open();
  if (!key) return E_FAIL;
  if (StoredSize(key.get(), name) != 0) return S_OK;
  return StoreString(key.get(), name, defaultText);
}

std::optional<std::wstring> RegistrySettings::ReadString(const std::wstring& name) const {
  const UniqueHkey key = Open();
  if (!key) return std::nullopt;
  std::vector<BYTE> data;
  DWORD size = 0;
  // A value that grew between asking its size and reading it is asked for again: reading it as
  // missing would let the next save write over every other mailbox's folder.
  LSTATUS status = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < kReadAttempts && status == ERROR_MORE_DATA; ++attempt) {
    size = StoredSize(key.get(), name);
    if (size == 0) return std::nullopt;
    try {
      data.resize(size);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    status = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, data.data(), &size);
  }
  if (status != ERROR_SUCCESS) return std::nullopt;

  // Whole UTF-16 units only: a trailing odd byte is dropped rather than read past.
  std::wstring text(size / sizeof(wchar_t), L'\0');
  std::memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
  const size_t firstNul = text.find(L'\0');
  if (firstNul != std::wstring::npos) text.resize(firstNul);
  return text;
}

HRESULT RegistrySettings::WriteString(const std::wstring& name,
                                      const std::optional<std::wstring>& text) const {
  if (!text) return E_INVALIDARG;
  const UniqueHkey key = Open();
  if (!key) return E_FAIL;
  return StoreString(key.get(), name, *text);
}
