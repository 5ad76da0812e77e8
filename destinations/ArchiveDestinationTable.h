#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Tells whether a byte starts a double-byte character in the text's code page.
using LeadBytePredicate = bool (*)(unsigned char byte);

bool NoLeadBytes(unsigned char byte);

// Each mailbox's archive folder. Keys and values are host text (8-bit, ANSI code page) kept byte
// for byte; keys order by unsigned bytes, which is how std::char_traits<char> compares.
class ArchiveDestinationTable {
 public:
  explicit ArchiveDestinationTable(LeadBytePredicate isLeadByte = NoLeadBytes)
      : isLeadByte_(isLeadByte) {}

  // The mailbox's folder, or empty; an empty entry is left behind for a mailbox without one.
  std::string Lookup(const std::string& mailbox);
  void Assign(const std::string& mailbox, const std::string& folder);

  // The folders in key order joined by "/". Empty folders before the first non-empty one vanish.
  std::string ToText() const;
  // Adds or replaces one entry per non-empty "/"-separated item; no text changes nothing.
  void LoadFromText(const std::optional<std::string>& text);

  // The folder's leading text up to and including its first backslash character; a text without
  // one is its own key, so that it survives a save and never matches a mailbox.
  std::string MailboxKeyOf(std::string_view folder) const;

  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  std::map<std::string, std::string> entries_;
  LeadBytePredicate isLeadByte_;
};
