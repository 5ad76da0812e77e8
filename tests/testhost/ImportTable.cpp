/*
 * Reads a loaded 32-bit module's import descriptors to list or overwrite the slots of functions it
 * imports by name from one library. ForEachImport pairs each name from the lookup table with its
 * slot in the address table the module calls through. RedirectImport swaps one slot under briefly
 * changed page protection and returns the old address. ImportedFunctions collects the names.
 */
#include "tests/testhost/ImportTable.h"

namespace {

const BYTE* Base(HMODULE module) { return reinterpret_cast<const BYTE*>(module); }

const IMAGE_IMPORT_DESCRIPTOR* FirstImport(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  // e_lfanew gives the NT headers' offset; they are read as 32-bit headers, so only PE32 layouts
  // are handled.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(Base(module) + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module with no import directory gives nullptr, and ForEachImport visits nothing.
  if (imports.VirtualAddress == 0) return nullptr;
  return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(Base(module) + imports.VirtualAddress);
}

// Calls `visit(name, slot)` for each function imported by name from `library`, where `slot` is
// the import address table entry the module calls through.
template <typename Visit>
void ForEachImport(HMODULE module, const char* library, Visit&& visit) {
  // A descriptor whose Name is 0 ends the array.
  for (const auto* descriptor = FirstImport(module); descriptor != nullptr && descriptor->Name != 0;
       ++descriptor) {
    // Compared without case, so "USER32.dll" matches "user32.dll".
    if (lstrcmpiA(reinterpret_cast<const char*>(Base(module) + descriptor->Name), library) != 0) {
      continue;
    }
    // Names come from the lookup table when the module has one, otherwise from the address table
    // itself.
    const DWORD lookupRva =
        descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
    const auto* lookup = reinterpret_cast<const IMAGE_THUNK_DATA32*>(Base(module) + lookupRva);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(const_cast<BYTE*>(Base(module)) +
                                                        descriptor->FirstThunk);
    // Lookup and slot advance together, so the nth name stays paired with the nth slot; a zero
    // entry ends the list.
    for (; lookup->u1.AddressOfData != 0; ++lookup, ++slots) {
      // Ordinal imports have no name to report, but the loop header still moves past their slot.
      if (IMAGE_SNAP_BY_ORDINAL32(lookup->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          Base(module) + lookup->u1.AddressOfData);
      visit(reinterpret_cast<const char*>(byName->Name), slots->u1.Function);
    }
  }
}

}  // namespace

void* RedirectImport(HMODULE module, const char* library, const char* function, void* replacement) {
  void* previous = nullptr;
  ForEachImport(module, library, [&](const char* name, DWORD& slot) {
    if (lstrcmpA(name, function) != 0) return;
    DWORD protection = 0;
    // If the page cannot be made writable the slot is left alone and previous stays null.
    if (!VirtualProtect(&slot, sizeof slot, PAGE_READWRITE, &protection)) return;
    previous = reinterpret_cast<void*>(slot);
    // Slots hold 32-bit addresses, so the pointer is stored as a DWORD.
    slot = reinterpret_cast<DWORD>(replacement);
    VirtualProtect(&slot, sizeof slot, protection, &protection);
  });
  // If several descriptors match, the last replaced value is returned.
  return previous;
}

std::vector<std::string> ImportedFunctions(HMODULE module, const char* library) {
  std::vector<std::string> names;
  ForEachImport(module, library, [&](const char* name, DWORD&) { names.push_back(name); });
  return names;
}
