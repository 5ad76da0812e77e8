#pragma once
#include <windows.h>

#include "destinations/ArchiveDestinationTable.h"
#include "destinations/RegistrySettings.h"

// The host's own settings key, which holds our one value.
constexpr wchar_t kSettingsSubkey[] = L"Software\\Ondrel\\Z2\\Settings";
// The registry value that holds every mailbox's archive folder.
constexpr wchar_t kDestinationsValueName[] = L"ARCFolder";

// Lead bytes of the system ANSI code page, for MailboxKeyOf.
bool IsAnsiLeadByte(unsigned char byte);

// Adds the stored destinations to the table; creates the value, empty, on first use.
void LoadDestinations(const RegistrySettings* settings, ArchiveDestinationTable& table);
// Rewrites the whole value from the table. E_FAIL when the settings cannot be written.
HRESULT SaveDestinations(const RegistrySettings* settings, const ArchiveDestinationTable& table);
