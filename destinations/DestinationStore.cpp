#include "destinations/DestinationStore.h"

#include "destinations/AnsiText.h"

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void LoadDestinations(const RegistrySettings* settings, ArchiveDestinationTable& table) {
  if (settings == nullptr) return;
  settings->EnsureString(kDestinationsValueName, L"");
  const std::optional<std::wstring> stored = settings->ReadString(kDestinationsValueName);
  if (!stored) return;
  table.LoadFromText(ToAnsi(*stored));
}

HRESULT SaveDestinations(const RegistrySettings* settings, const ArchiveDestinationTable& table) {
  if (settings == nullptr) return E_FAIL;
  return settings->WriteString(kDestinationsValueName, FromAnsi(table.ToText()));
}
