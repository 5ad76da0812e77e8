/*
 * Opens the client's settings key with full access, making it when absent, and returns true only
 * when the call succeeded and the key is new.
 */
#include "sandbox/plugins/SettingsKey.h"

#include <windows.h>

#include "sandbox/base/Handles.h"

bool CreateSettingsKeyIfMissing() {
  UniqueKey key;
  DWORD disposition = 0;
  return RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(),
                         &disposition) == ERROR_SUCCESS &&
         disposition == REG_CREATED_NEW_KEY;
}
