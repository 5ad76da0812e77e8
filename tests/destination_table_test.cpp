/*
 * Checks how ArchiveDestinationTable keys folders and turns them into text and back. LoadFromText
 * reads slash-separated folders into a map from mailbox key to folder, Entries exposes that map,
 * and ToText writes it back in unsigned byte order of the keys. MailboxKeyOf cuts a folder after
 * its first whole backslash character: a table built with IsAnsiLeadByte steps over code page 932
 * trail bytes while looking for it, and a default-constructed table stops at the first 0x5C byte.
 * Lookup of an unknown mailbox leaves an empty entry, which ToText writes as a bare slash.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "destinations/ArchiveDestinationTable.h"
#include "destinations/DestinationStore.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Loads the text into a table that uses IsAnsiLeadByte and returns what it holds.
Entries Loaded(const char* text) {
  ArchiveDestinationTable table{IsAnsiLeadByte};
  table.LoadFromText(std::string(text));
  return table.Entries();
}

}  // namespace

// Each item is keyed by its text up to and including the first backslash. Empty items are skipped,
// and a later item for the same mailbox replaces an earlier one.
TEST(DestinationText, ItemsAreKeyedByTheirMailboxPart) {
  struct Case {
    const char* text;
    Entries expected;
  };
  const Case cases[] = {
      {"", {}},
      {"///", {}},
      {"A\\Archive", {{"A\\", "A\\Archive"}}},
      {"/A\\x//B\\y/", {{"A\\", "A\\x"}, {"B\\", "B\\y"}}},
      {"A\\first/A\\second", {{"A\\", "A\\second"}}},
      {"A\\in\\deep", {{"A\\", "A\\in\\deep"}}},
      // Without a backslash an item is its own key, so it is kept and written back.
      {"loose/B\\y", {{"loose", "loose"}, {"B\\", "B\\y"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Loaded(c.text)) << "text: " << c.text;
  }
}

// Loading no text leaves the existing entry in place.
TEST(DestinationText, NoTextChangesNothing) {
  ArchiveDestinationTable table;
  table.Assign("A\\", "A\\x");
  table.LoadFromText(std::nullopt);
  EXPECT_EQ((Entries{{"A\\", "A\\x"}}), table.Entries());
}

// Loading merges: mailboxes named in the text are overwritten, and the others stay.
TEST(DestinationText, LoadingAddsToWhatIsThere) {
  ArchiveDestinationTable table;
  table.Assign("A\\", "A\\old");
  table.Assign("C\\", "C\\kept");
  table.LoadFromText(std::string("A\\new/B\\b"));
  EXPECT_EQ((Entries{{"A\\", "A\\new"}, {"B\\", "B\\b"}, {"C\\", "C\\kept"}}), table.Entries());
}

// "B\" (0x42) sorts before lowercase "b\" (0x62). Between "B\" and "Bb\", the second bytes 0x5C
// and 0x62 put "B\" first.
TEST(DestinationText, KeysOrderByUnsignedBytes) {
  ArchiveDestinationTable table;
  table.Assign("\x83\x41\\", "\x83\x41\\z");  // "ア\" (0x83 sorts after every ASCII byte)
  table.Assign("b\\", "b\\y");
  table.Assign("B\\", "B\\x");
  table.Assign("Bb\\", "Bb\\w");
  EXPECT_EQ("B\\x/Bb\\w/b\\y/\x83\x41\\z", table.ToText());
}

// When one key is a prefix of the other, the shorter key is written first.
TEST(DestinationText, ShorterKeyThatIsAPrefixComesFirst) {
  ArchiveDestinationTable table;
  table.Assign("AB", "AB");
  table.Assign("A", "A");
  EXPECT_EQ("A/AB", table.ToText());
}

// Trace of the last case: "A\x" is written, then each later entry adds a slash before its folder.
// The empty entry adds only "/", and "C\y" adds "/C\y", giving "A\x//C\y". An empty first entry
// adds nothing at all.
TEST(DestinationText, EmptyFoldersLeaveASlashOnlyAfterTheFirstFolder) {
  struct Case {
    Entries entries;
    const char* expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"A\\", ""}, {"B\\", ""}}, ""},
      {{{"A\\", ""}, {"B\\", "B\\x"}}, "B\\x"},
      {{{"A\\", "A\\x"}, {"B\\", ""}}, "A\\x/"},
      {{{"A\\", "A\\x"}, {"B\\", ""}, {"C\\", "C\\y"}}, "A\\x//C\\y"},
  };
  for (const Case& c : cases) {
    ArchiveDestinationTable table;
    for (const auto& entry : c.entries) table.Assign(entry.first, entry.second);
    EXPECT_EQ(c.expected, table.ToText());
  }
}

// An unknown mailbox gives "" and leaves an empty entry, which ToText writes as a trailing slash.
// A known mailbox gives its folder.
TEST(DestinationTable, LookupOfAMailboxWithoutFolderLeavesAnEmptyEntry) {
  ArchiveDestinationTable table;
  table.Assign("A\\", "A\\x");
  EXPECT_EQ("", table.Lookup("B\\"));
  EXPECT_EQ((Entries{{"A\\", "A\\x"}, {"B\\", ""}}), table.Entries());
  EXPECT_EQ("A\\x/", table.ToText());
  EXPECT_EQ("A\\x", table.Lookup("A\\"));
}

TEST(DestinationTable, AssignReplacesTheMailboxFolder) {
  ArchiveDestinationTable table;
  table.Assign("A\\", "A\\one");
  table.Assign("A\\", "A\\two");
  EXPECT_EQ((Entries{{"A\\", "A\\two"}}), table.Entries());
}

TEST(DestinationTable, TextRoundTripKeepsEveryFolderUnderItsOwnMailbox) {
  ArchiveDestinationTable written;
  written.Assign("A\\", "A\\x");
  written.Assign("B\\", "");
  written.Assign("C\\", "C\\y\\z");
  written.Assign("loose", "loose");
  ArchiveDestinationTable read;
  read.LoadFromText(written.ToText());
  // The empty entry for "B\" does not come back, because empty items are skipped on load.
  EXPECT_EQ((Entries{{"A\\", "A\\x"}, {"C\\", "C\\y\\z"}, {"loose", "loose"}}), read.Entries());
}

// In code page 932 the second byte of some characters is 0x5C; only a whole backslash character
// ends the mailbox part.
TEST(MailboxKey, TrailBytesAreNotBackslashes) {
  const ArchiveDestinationTable table{IsAnsiLeadByte};
  struct Case {
    const char* folder;
    const char* key;
  };
  const Case cases[] = {
      {"ソフト\\受信", "\x83\x5C\x83\x74\x83\x67\\"},  // "ソフト\"
      {"表示\\x", "\x95\x5C\x8E\xA6\\"},                  // "表示\"
      {"Box\\In\\Old", "Box\\"},
      {"ｱ\\x", "\xB1\\"},  // a single-byte katakana is no lead byte
      {"NoBackslash", "NoBackslash"},
      {"\x83", "\x83"},  // a lead byte with nothing after it
  };
  // A folder without a whole backslash character, including one that is only a dangling lead byte,
  // is its own key.
  for (const Case& c : cases) EXPECT_EQ(c.key, table.MailboxKeyOf(c.folder)) << c.folder;
}

TEST(MailboxKey, WithoutLeadBytesTheFirstBackslashByteEndsTheKey) {
  const ArchiveDestinationTable table;
  // With no lead-byte test, the 0x5C trail byte of the first character ends the key after two
  // bytes.
  EXPECT_EQ("\x83\x5C", table.MailboxKeyOf("ソフト\\受信"));
}

TEST(MailboxKey, MailboxesStartingWithTheSameTrailByteCharacterStayApart) {
  // Both names start with "ソ", whose second byte is 0x5C. Keyed by whole characters they stay two
  // separate entries instead of sharing one key.
  EXPECT_EQ((Entries{{"ソフト\\", "ソフト\\保管"}, {"ソース\\", "ソース\\保管"}}),
            Loaded("ソフト\\保管/ソース\\保管"));
}
