#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// What a stored "ARCFolder" value means, worked out from its bytes alone and never by the DLL's
// code: its UTF-16 up to the first NUL, code page 932, "/" items, and mailbox keys by the first
// backslash that is not a trail byte, the later item of a key winning.

// Destinations by mailbox key.
using Entries = std::map<std::string, std::string>;

// Where the first backslash character is; a trail byte of 0x5C is not one.
size_t FirstBackslash(const std::string& item);
// An item without a backslash is its own key.
std::string MailboxKey(const std::string& item);
// A key the host could name as a mailbox: it ends at its first backslash character.
bool IsMailbox(const std::string& key);
// The text's "/" items; empty ones are none.
std::vector<std::string> Items(const std::string& text);
// The value's data as UTF-16 units up to the first NUL; a trailing odd byte is no unit.
std::wstring StoredUnits(const std::vector<BYTE>& data);
// Code page 932 as the system converts it; `lossy` tells whether some character had no place.
std::string Cp932(const std::wstring& units, bool* lossy = nullptr);
std::wstring Utf16(const std::string& text);

// The entries of a text, the later item of a key replacing the earlier one.
Entries EntriesOf(const std::string& text);
// The text that holds the entries, in the order of their keys.
std::string TextOf(const Entries& entries);

// What a start-up reads from stored data, and what the data held on the way.
struct StartUpReading {
  Entries entries;
  long items = 0;
  long itemsReplacedByLaterSameKey = 0;
  long itemsWithoutBackslash = 0;
  bool lossy = false;     // some character had no place in code page 932
  bool cutAtNul = false;  // data followed an embedded NUL
};
StartUpReading ReadAtStartUp(const std::vector<BYTE>& data);
