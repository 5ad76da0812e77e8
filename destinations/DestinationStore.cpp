/*
 * Moves the destination table between memory and one registry string value. Loading converts the
 * stored UTF-16 text to the ANSI code page and parses it. Saving joins the table and converts it
 * back. A null settings pointer makes loading do nothing and saving return E_FAIL. IsAnsiLeadByte
 * builds its 256-entry table on first use and keeps it.
 */
#include "destinations/DestinationStore.h"

#include <array>

#include "destinations/AnsiText.h"

namespace {

std::array<bool, 256> AnsiLeadBytes() {
  std::array<bool, 256> leadBytes{};
  for (int byte = 0; byte < 256; ++byte) leadBytes[byte] = IsDBCSLeadByte(byte) != FALSE;
  return leadBytes;
}

}  // namespace

// Asked for every byte of every stored folder, so the code page is read once.
bool IsAnsiLeadByte(unsigned char byte) {
  static const std::array<bool, 256> leadBytes = AnsiLeadBytes();
  return leadBytes[byte];
}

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
