/*
 * Works out, from a stored value's bytes alone, the entries a start-up should read. StoredUnits
 * keeps the whole UTF-16 units before the first NUL, and Cp932 converts them through the system
 * ANSI code page. Items splits the result on "/", and MailboxKey keys each item by its text up to
 * its first backslash that is no trail byte. ReadAtStartUp chains these steps and counts what it
 * met, while EntriesOf and TextOf turn saved text into entries and back.
 */
#include "stress/ExpectedModel.h"

#include <cstring>

namespace {

// A byte in these ranges starts a two-byte character, so the byte after it is a trail byte even
// when that byte is 0x5C.
bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

size_t FirstBackslash(const std::string& item) {
  for (size_t i = 0; i < item.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(item[i]);
    if (IsCp932LeadByte(byte)) {
      // Skips the trail byte: for the bytes 83 5C 5C the search returns 2, not 1.
      ++i;
    } else if (byte == '\\') {
      return i;
    }
  }
  return std::string::npos;
}

std::string MailboxKey(const std::string& item) {
  const size_t backslash = FirstBackslash(item);
  // The key keeps its backslash, so "Box\Sub" gives "Box\".
  return backslash == std::string::npos ? item : item.substr(0, backslash + 1);
}

bool IsMailbox(const std::string& key) {
  // The empty check keeps size() - 1 from wrapping; "Box\" qualifies, "Box\Sub" and "Box" do not.
  return !key.empty() && FirstBackslash(key) == key.size() - 1;
}

std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // Using <= lets the text after the last "/" count: "a//b/" gives "a" and "b", and empty pieces
  // are dropped.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::wstring StoredUnits(const std::vector<BYTE>& data) {
  // Integer division drops an odd trailing byte.
  std::wstring units(data.size() / 2, L'\0');
  if (!units.empty()) std::memcpy(&units[0], data.data(), units.size() * 2);
  const size_t nul = units.find(L'\0');
  if (nul != std::wstring::npos) units.resize(nul);
  return units;
}

std::string Cp932(const std::wstring& units, bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  if (units.empty()) return std::string();
  const int size = static_cast<int>(units.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
  // If the size query fails the result is empty, and lossy stays false.
  if (bytes <= 0) return std::string();
  std::string text(static_cast<size_t>(bytes), '\0');
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, 0, units.data(), size, &text[0], bytes, nullptr, &usedDefault);
  if (lossy != nullptr) *lossy = usedDefault != FALSE;
  return text;
}

std::wstring Utf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], units);
  return wide;
}

Entries EntriesOf(const std::string& text) {
  Entries entries;
  for (const std::string& item : Items(text)) entries[MailboxKey(item)] = item;
  return entries;
}

std::string TextOf(const Entries& entries) {
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += '/';
    text += entry.second;
  }
  return text;
}

StartUpReading ReadAtStartUp(const std::vector<BYTE>& data) {
  StartUpReading reading;
  const std::wstring units = StoredUnits(data);
  // True only when more than one unit lay past the kept text: 10 bytes holding "ab", NUL, "cd"
  // keep 2 units and 3 < 5 holds, while "ab" with only its terminator gives 3 < 3.
  reading.cutAtNul = units.size() + 1 < data.size() / 2;
  const std::string text = Cp932(units, &reading.lossy);
  for (const std::string& item : Items(text)) {
    ++reading.items;
    const std::string key = MailboxKey(item);
    if (FirstBackslash(item) == std::string::npos) ++reading.itemsWithoutBackslash;
    // A failed emplace means the key was already seen; the later item overwrites it and is
    // counted.
    if (!reading.entries.emplace(key, item).second) {
      ++reading.itemsReplacedByLaterSameKey;
      reading.entries[key] = item;
    }
  }
  return reading;
}
