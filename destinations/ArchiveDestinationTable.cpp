#include "destinations/ArchiveDestinationTable.h"

namespace {
constexpr char kItemSeparator = '/';
constexpr char kMailboxTerminator = '\\';
}  // namespace

bool NoLeadBytes(unsigned char) { return false; }

std::string ArchiveDestinationTable::Lookup(const std::string& mailbox) {
  return entries_[mailbox];
}

void ArchiveDestinationTable::Assign(const std::string& mailbox, const std::string& folder) {
  entries_[mailbox] = folder;
}

std::string ArchiveDestinationTable::ToText() const {
  std::string text;
  for (const auto& entry : entries_) {
    if (!text.empty()) text += kItemSeparator;
    text += entry.second;
  }
  return text;
}

void ArchiveDestinationTable::LoadFromText(const std::optional<std::string>& text) {
  if (!text) return;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find(kItemSeparator);
    const std::string_view item = rest.substr(0, end);
    // Saved text is in key order, so the end is nearly always the right place to insert.
    if (!item.empty()) {
      entries_.insert_or_assign(entries_.end(), MailboxKeyOf(item), std::string(item));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

std::string ArchiveDestinationTable::MailboxKeyOf(std::string_view folder) const {
  // A trail byte may be 0x5C in a double-byte code page; it is not a backslash.
  size_t i = 0;
  while (i < folder.size()) {
    const unsigned char byte = static_cast<unsigned char>(folder[i]);
    if (byte == kMailboxTerminator) return std::string(folder.substr(0, i + 1));
    i += isLeadByte_(byte) ? 2 : 1;
  }
  return std::string(folder);
}
