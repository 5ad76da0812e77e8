/*
 * Gives each test a freshly made host settings key and moves raw typed bytes in and out of it. The
 * constructor deletes the whole top-level branch above the settings path and creates the key
 * again. Read and Write carry a value's type and exact bytes. WriteUnterminated stores REG_SZ data
 * with no terminator. The destructor closes the handle and then deletes the branch.
 */
#include "tests/testhost/HostSettingsKey.h"

#include <string>

const wchar_t kHostSettingsPath[] = L"Software\\Ondrel\\Z2\\Settings";

HostSettingsKey::HostSettingsKey() {
  // Values from an earlier test or run are gone before the key is created.
  DeleteHostSettingsKey();
  RegCreateKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  key_.Put(), nullptr);
}

HostSettingsKey::~HostSettingsKey() {
  // The held handle is released before the branch it belongs to is deleted.
  key_.reset();
  DeleteHostSettingsKey();
}

void DeleteHostSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ondrel"); }

std::optional<RawValue> HostSettingsKey::Read(const wchar_t* name) const {
  DWORD type = 0, size = 0;
  // With a null buffer this first call only reports type and size; a missing value gives nullopt.
  if (RegQueryValueExW(key_.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RawValue value{type, std::vector<BYTE>(size)};
  RegQueryValueExW(key_.get(), name, nullptr, &type, value.data.data(), &size);
  // The second call may report fewer bytes than the first; trimming keeps data exactly as
  // returned.
  value.data.resize(size);
  return value;
}

void HostSettingsKey::Write(const wchar_t* name, const RawValue& value) const {
  RegSetValueExW(key_.get(), name, 0, value.type, value.data.data(),
                 static_cast<DWORD>(value.data.size()));
}

void HostSettingsKey::WriteUnterminated(const wchar_t* name, const std::wstring& units) const {
  std::wstring withSentinel = units + L"X";
  // The size counts only the given units, so "ab" stores 4 bytes while memory holds a, b, X after
  // them.
  RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(withSentinel.data()),
                 static_cast<DWORD>(units.size() * sizeof(wchar_t)));
}

void PrintTo(const RawValue& value, std::ostream* out) {
  static const char kHex[] = "0123456789ABCDEF";
  *out << "type " << value.type << ", bytes";
  // Two hex digits per byte, high nibble first: 0x4F prints as " 4F".
  for (BYTE byte : value.data) *out << ' ' << kHex[byte >> 4] << kHex[byte & 15];
}

RawValue StringValue(const std::wstring& text) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // c_str supplies the terminating NUL, so "ab" gives (2 + 1) * 2 = 6 bytes.
  return RawValue{REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}
