#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "destinations/UniqueHkey.h"

// String values of one registry key. The key is opened (never created) for each operation and
// closed before it returns; results are COM codes.
class RegistrySettings {
 public:
  RegistrySettings(HKEY root, std::wstring subkey) : root_(root), subkey_(std::move(subkey)) {}

  // Writes `defaultText` when the value is absent or holds no data; leaves any data alone.
  HRESULT EnsureString(const std::wstring& name, const std::wstring& defaultText) const;
  // The value's data as UTF-16 up to its first NUL, whatever its type; nothing when unreadable.
  std::optional<std::wstring> ReadString(const std::wstring& name) const;
  // Stores `text` as REG_SZ with one terminating NUL.
  HRESULT WriteString(const std::wstring& name, const std::optional<std::wstring>& text) const;

 private:
  UniqueHkey Open() const;

  HKEY root_;
  std::wstring subkey_;
};
