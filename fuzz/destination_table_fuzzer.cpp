// Feeds arbitrary bytes to the destination table's text form and checks what must hold for any
// stored text, not just the texts we thought of. The expectations are worked out here, apart from
// the table's own code, with code page 932's lead bytes as the host's systems have them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "destinations/ArchiveDestinationTable.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Code page 932: 0x81-0x9F and 0xE0-0xFC start a double-byte character.
bool IsCp932LeadByte(unsigned char byte) {
  static const std::vector<bool> leadBytes = [] {
    std::vector<bool> table(256, false);
    for (int byte = 0x81; byte <= 0x9F; ++byte) table[byte] = true;
    for (int byte = 0xE0; byte <= 0xFC; ++byte) table[byte] = true;
    return table;
  }();
  return leadBytes[byte];
}

// The text cut into characters of one or two bytes; a lead byte at the very end stands alone.
std::vector<std::string> Cp932Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const bool pair = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    const size_t length = pair && i + 1 < text.size() ? 2 : 1;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The mailbox key: the characters up to and including the first one that is a backslash; an item
// without one is its own key.
std::string ExpectedKey(const std::string& item) {
  std::string key;
  for (const std::string& character : Cp932Characters(item)) {
    key += character;
    if (character == "\\") return key;
  }
  return key;
}

std::vector<std::string> NonEmptyItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (const char byte : text) {
    if (byte != '/') {
      item += byte;
    } else if (!item.empty()) {
      items.push_back(item);
      item.clear();
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

// Every item under its key, a later item replacing an earlier one with the same key.
Entries ExpectedEntries(const std::string& text) {
  Entries expected;
  for (const std::string& item : NonEmptyItems(text)) expected[ExpectedKey(item)] = item;
  return expected;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : "/") + item;
  return text;
}

Entries NonEmptyEntries(const Entries& entries) {
  Entries result;
  for (const auto& entry : entries) {
    if (!entry.second.empty()) result.insert(entry);
  }
  return result;
}

[[noreturn]] void Fail(const char* property, const std::string& detail) {
  std::fprintf(stderr, "property broken: %s (%s)\n", property, detail.c_str());
  std::abort();
}

void Check(bool holds, const char* property, const std::string& detail = std::string()) {
  if (!holds) Fail(property, detail);
}

void CheckLoadedEntries(const ArchiveDestinationTable& table, const Entries& expected) {
  for (const auto& entry : table.Entries()) {
    Check(!entry.second.empty(), "a loaded entry has a folder", entry.first);
    Check(entry.first == table.MailboxKeyOf(entry.second), "the key is the folder's mailbox key",
          entry.second);
    Check(entry.first == ExpectedKey(entry.second), "the key honours code page 932 lead bytes",
          entry.second);
    Check(entry.second.find('/') == std::string::npos, "no folder holds a slash", entry.second);
  }
  Check(table.Entries() == expected, "every item is kept under its key, the last wins");
}

// The first bytes name a mailbox that is looked up before saving, so that empty entries, which
// leave a "/" behind, take part in the round trip too.
std::string LookedUpMailbox(const std::string& text) {
  const size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

// An input is a stored text, optionally followed by a NUL and a second text that is loaded on
// top of the first, as a second start-up in one load does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string text = input.substr(0, nul);

  ArchiveDestinationTable loaded(IsCp932LeadByte);
  loaded.LoadFromText(text);
  Entries expected = ExpectedEntries(text);
  CheckLoadedEntries(loaded, expected);
  loaded.LoadFromText(std::nullopt);
  Check(loaded.Entries() == expected, "no text changes nothing");
  if (nul != std::string::npos) {
    const std::string later = input.substr(nul + 1);
    loaded.LoadFromText(later);
    for (const auto& entry : ExpectedEntries(later)) expected[entry.first] = entry.second;
    CheckLoadedEntries(loaded, expected);
  }

  // Looking up a mailbox adds at most one empty entry and changes no folder.
  const Entries beforeLookup = loaded.Entries();
  const std::string mailbox = LookedUpMailbox(text);
  const std::string found = loaded.Lookup(mailbox);
  const auto known = beforeLookup.find(mailbox);
  Check(found == (known == beforeLookup.end() ? std::string() : known->second),
        "lookup gives the mailbox's folder");
  Check(NonEmptyEntries(loaded.Entries()) == beforeLookup, "lookup changes no folder");

  // Saved and loaded again, every folder comes back under its own key and nothing else does.
  const std::string saved = loaded.ToText();
  ArchiveDestinationTable reloaded(IsCp932LeadByte);
  reloaded.LoadFromText(saved);
  CheckLoadedEntries(reloaded, ExpectedEntries(saved));
  Check(reloaded.Entries() == beforeLookup, "every folder survives saving and loading");

  // After the first normalisation the text form is a fixed point.
  const std::string savedAgain = reloaded.ToText();
  Check(savedAgain == Joined(NonEmptyItems(saved)), "loading drops only the empty items");
  ArchiveDestinationTable third(IsCp932LeadByte);
  third.LoadFromText(savedAgain);
  Check(third.ToText() == savedAgain, "saving, loading and saving again gives the same text");
  return 0;
}
