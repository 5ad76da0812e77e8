#pragma once
#include <string>

// Writes to the transcript every folder of the store as the disk has it now, with its messages,
// and the plug-in's registry value.
void LogStoreState(const std::wstring& storeRoot, const std::wstring& title);

// A REG_SZ value of the client's settings key; false when it is missing or of another type.
bool ReadSettingsValue(const std::wstring& name, std::wstring* value);
bool WriteSettingsValue(const std::wstring& name, const std::wstring& value);
