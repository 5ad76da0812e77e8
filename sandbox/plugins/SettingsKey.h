#pragma once

// The client's settings key below HKEY_CURRENT_USER: the client makes it, plug-ins keep their
// values in it.
constexpr wchar_t kSettingsKeyPath[] = L"Software\\Ondrel\\Z2\\Settings";

// Makes the key when it is missing, as the client does before any plug-in loads; true when it
// was made just now.
bool CreateSettingsKeyIfMissing();
