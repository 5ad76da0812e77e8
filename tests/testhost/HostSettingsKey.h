#pragma once
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sandbox/base/Handles.h"

// The host's settings key below the current user, which every test process redirects to a scratch
// key of its own (sandbox/base/ScratchRegistry.h).
extern const wchar_t kHostSettingsPath[];

// A raw registry value: its type and exact data bytes.
struct RawValue {
  DWORD type;
  std::vector<BYTE> data;
  bool operator==(const RawValue& other) const {
    return type == other.type && data == other.data;
  }
};

// Shows a value as its type and data bytes in hex when a test fails.
void PrintTo(const RawValue& value, std::ostream* out);

// Creates the host's settings key for one test and deletes everything under "Software\Ondrel"
// when it goes.
class HostSettingsKey {
 public:
  HostSettingsKey();
  ~HostSettingsKey();
  HostSettingsKey(const HostSettingsKey&) = delete;
  HostSettingsKey& operator=(const HostSettingsKey&) = delete;

  std::optional<RawValue> Read(const wchar_t* name) const;
  void Write(const wchar_t* name, const RawValue& value) const;
  // Writes exactly `units`, with a non-NUL unit after them in memory so that the registry cannot
  // append a terminator of its own.
  void WriteUnterminated(const wchar_t* name, const std::wstring& units) const;

 private:
  UniqueKey key_;
};

void DeleteHostSettingsKey();

// The bytes of UTF-16 text followed by one NUL unit, as REG_SZ data.
RawValue StringValue(const std::wstring& text);
