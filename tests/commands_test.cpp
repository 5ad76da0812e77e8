// The three commands against the test host: the host calls they make, in order, the message
// boxes they show, and what they leave in the table and the registry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/ArchiveCommands.h"
#include "destinations/DestinationStore.h"
#include "host/HostApi.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"

namespace {

using Calls = std::vector<std::string>;
using Entries = std::map<std::string, std::string>;

// Every box the commands show must carry this caption, and ExpectOneBox checks it.
constexpr char kCaption[] = "Zarvik!アーカイブプラグイン";
constexpr char kNoDestination[] =
    "このメールボックスのアーカイブ先が設定されていません。\n"
    "フォルダーを選んで「アーカイブ先に設定する」を実行してください。";

// Each test starts from a freshly reset and bound host with an empty call log, so the log holds
// only the calls its command makes. The current mailbox is "Box\", the current folder is
// "Box\Inbox", and only one folder has a display name.
class Commands : public ::testing::Test {
 protected:
  // settings_ works on kHostSettingsPath under HKEY_CURRENT_USER, the key that key_ reads. table_
  // finds mailbox keys with IsAnsiLeadByte.
  Commands() : settings_(HKEY_CURRENT_USER, kHostSettingsPath), table_(IsAnsiLeadByte) {
    host().Reset();
    EXPECT_EQ(1, api_.Bind());
    host().calls.clear();
    host().currentMailbox = "Box\\";
    host().currentFolder = "Box\\Inbox";
    host().displayNames["Box\\保管"] = "保管";
  }

  static TestHost& host() { return TestHost::Instance(); }
  CommandContext context() { return CommandContext{api_, table_, &settings_}; }
  const std::vector<CaughtMessageBox>& boxes() const { return catcher_.Boxes(); }
  // Returns the raw ARCFolder value, or nullopt when it is absent, so tests can see what a command
  // saved.
  std::optional<RawValue> stored() const { return key_.Read(L"ARCFolder"); }

  // Requires exactly one box, owned by the main window, with the shared caption and no Cancel
  // button. warning says whether it must carry an icon.
  void ExpectOneBox(const std::string& text, bool warning) {
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(text, boxes()[0].text);
    EXPECT_EQ(kCaption, boxes()[0].caption);
    EXPECT_EQ(windows_.main(), boxes()[0].owner);
    EXPECT_EQ(warning, boxes()[0].hasIcon);
    EXPECT_FALSE(boxes()[0].hasCancel);
  }

  // Members are built in declaration order, so this one is constructed before settings_ and table_
  // and destroyed after them.
  HostSettingsKey key_;
  HostApi api_;
  RegistrySettings settings_;
  ArchiveDestinationTable table_;
  HostWindows windows_;
  MessageBoxCatcher catcher_;
};

}  // namespace

// The mailbox is asked for first, then the folder, then the move. The destination differs from the
// current folder, so the selection is moved there with 0 as the second argument and no box
// appears.
TEST_F(Commands, ArchiveMovesTheSelectionToTheDestination) {
  table_.Assign("Box\\", "Box\\保管");
  ArchiveSelectedMessages(context(), windows_.main());
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                   "ZVA_MoveSelectedMessages(\"Box\\保管\", 0)"}),
            host().calls);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Commands, ArchiveAndOpenWithoutADestinationWarnAndLeaveAnEmptyEntry) {
  using Command = void (*)(const CommandContext&, HWND);
  // Each command gets its own local table, so the fixture's table_ is untouched. The lookup of
  // "Box\" inserts an empty entry beside "A\", and the command stops right after asking for the
  // mailbox.
  for (Command command : {&ArchiveSelectedMessages, &OpenArchiveFolder}) {
    ArchiveDestinationTable table{IsAnsiLeadByte};
    table.Assign("A\\", "A\\x");
    host().calls.clear();
    const size_t shown = boxes().size();
    command(CommandContext{api_, table, &settings_}, windows_.main());
    EXPECT_EQ(Calls{"ZVA_GetCurrentMailBox()"}, host().calls);
    ASSERT_EQ(shown + 1, boxes().size());
    EXPECT_EQ(kNoDestination, boxes().back().text);
    EXPECT_EQ(kCaption, boxes().back().caption);
    EXPECT_TRUE(boxes().back().hasIcon);
    EXPECT_EQ((Entries{{"A\\", "A\\x"}, {"Box\\", ""}}), table.Entries());
  }
  // Neither command saves anything, even though the table gained an entry.
  EXPECT_EQ(std::nullopt, stored());
}

// When the destination equals the current folder, the command stops after the folder query, with
// no move and no box.
TEST_F(Commands, ArchiveIntoTheCurrentFolderDoesNothing) {
  table_.Assign("Box\\", "Box\\Inbox");
  ArchiveSelectedMessages(context(), windows_.main());
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()"}), host().calls);
  EXPECT_TRUE(boxes().empty());
}

// The comparison is byte for byte, so "Box\inbox" differs from "Box\Inbox" and the move goes
// ahead.
TEST_F(Commands, AFolderDifferingOnlyInCaseIsAnotherFolder) {
  table_.Assign("Box\\", "Box\\inbox");
  ArchiveSelectedMessages(context(), windows_.main());
  EXPECT_EQ("ZVA_MoveSelectedMessages(\"Box\\inbox\", 0)", host().calls.back());
}

// When the move returns 0, the warning quotes the folder identifier, not a display name, and the
// table entry is kept.
TEST_F(Commands, AFailedMoveNamesTheFolderIdentifierAndKeepsIt) {
  table_.Assign("Box\\", "Box\\保管");
  host().moveResult = 0;
  ArchiveSelectedMessages(context(), windows_.main());
  ExpectOneBox(
      "アーカイブできませんでした。\n"
      "\"Box\\保管\" が見つかりません。\n"
      "もう一度アーカイブ先のフォルダーを設定してください。",
      true);
  EXPECT_EQ("Box\\保管", table_.Lookup("Box\\"));
}

// Open makes the same two queries as archive and then makes the destination the host's current
// folder.
TEST_F(Commands, OpenMakesTheDestinationCurrent) {
  table_.Assign("Box\\", "Box\\保管");
  OpenArchiveFolder(context(), windows_.main());
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                   "ZVA_SetCurrentFolder(\"Box\\保管\")"}),
            host().calls);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Commands, OpenTheCurrentFolderDoesNothing) {
  table_.Assign("Box\\", "Box\\Inbox");
  OpenArchiveFolder(context(), windows_.main());
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()"}), host().calls);
  EXPECT_TRUE(boxes().empty());
}

// The current folder is stored under its mailbox part, and its display name goes into the
// confirmation. The whole table is saved, so "Other\x" follows "Box\保管" in the value.
TEST_F(Commands, SetRecordsTheCurrentFolderSavesAndConfirms) {
  host().currentFolder = "Box\\保管";
  table_.Assign("Other\\", "Other\\x");
  SetArchiveDestination(context(), windows_.main());
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                   "ZVA_GetFolderDisplayName(\"Box\\保管\")"}),
            host().calls);
  EXPECT_EQ((Entries{{"Box\\", "Box\\保管"}, {"Other\\", "Other\\x"}}), table_.Entries());
  EXPECT_EQ(StringValue(L"Box\\保管/Other\\x"), stored());
  ExpectOneBox("\"保管\" がアーカイブ先に設定されました。", false);
}

// The second set replaces the entry for the same mailbox, and the value is rewritten with only the
// new folder. "Box\Old" has no display name.
TEST_F(Commands, SettingAgainKeepsTheSecondAndRewritesTheValue) {
  host().currentFolder = "Box\\保管";
  SetArchiveDestination(context(), windows_.main());
  host().currentFolder = "Box\\Old";
  SetArchiveDestination(context(), windows_.main());
  EXPECT_EQ(StringValue(L"Box\\Old"), stored());
  ASSERT_EQ(2u, boxes().size());
  EXPECT_EQ("\"\" がアーカイブ先に設定されました。", boxes()[1].text)
      << "a folder without a display name shows nothing between the quotes";
}

// Even when the table already holds the current folder, set saves again, replacing the stale
// value, and confirms once.
TEST_F(Commands, SettingTheCurrentDestinationAgainStillSavesAndConfirms) {
  table_.Assign("Box\\", "Box\\Inbox");
  key_.Write(L"ARCFolder", StringValue(L"stale"));
  SetArchiveDestination(context(), windows_.main());
  EXPECT_EQ(StringValue(L"Box\\Inbox"), stored());
  EXPECT_EQ(1u, boxes().size());
}

// Telling the user "set" when the setting will be gone at the next start would be a lie.
TEST_F(Commands, AFailedSaveWarnsButTheDestinationHoldsForTheRun) {
  // With the settings key gone the save fails, but the table keeps the new destination for the
  // rest of the run.
  DeleteHostSettingsKey();
  host().currentFolder = "Box\\保管";
  SetArchiveDestination(context(), windows_.main());
  ExpectOneBox(
      "\"保管\" をアーカイブ先に設定しましたが、保存できませんでした。\n"
      "この設定は次回の起動時には失われます。",
      true);
  host().currentFolder = "Box\\Inbox";
  host().calls.clear();
  ArchiveSelectedMessages(context(), windows_.main());
  EXPECT_EQ("ZVA_MoveSelectedMessages(\"Box\\保管\", 0)", host().calls.back());
}

// Each command ends quietly when the host gives no mailbox or no folder text. The call log stops
// at the query that got nothing, the table is unchanged, and no box or saved value appears.
TEST_F(Commands, NoTextFromTheHostEndsTheCommandQuietly) {
  using Command = void (*)(const CommandContext&, HWND);
  struct Case {
    const char* what;
    Command command;
    bool mailboxKnown;
    Calls calls;
  };
  const Case cases[] = {
      {"archive, no mailbox", &ArchiveSelectedMessages, false, {"ZVA_GetCurrentMailBox()"}},
      {"archive, no folder", &ArchiveSelectedMessages, true,
       {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()"}},
      {"open, no mailbox", &OpenArchiveFolder, false, {"ZVA_GetCurrentMailBox()"}},
      {"open, no folder", &OpenArchiveFolder, true,
       {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()"}},
      {"set, no mailbox", &SetArchiveDestination, false, {"ZVA_GetCurrentMailBox()"}},
      {"set, no folder", &SetArchiveDestination, true,
       {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()"}},
  };
  for (const Case& c : cases) {
    // The table is rebuilt on every pass so that changes from one case cannot reach the next.
    table_ = ArchiveDestinationTable(IsAnsiLeadByte);
    table_.Assign("Box\\", "Box\\保管");
    host().calls.clear();
    host().currentMailbox = c.mailboxKnown ? std::optional<std::string>("Box\\") : std::nullopt;
    host().currentFolder.reset();
    c.command(context(), windows_.main());
    EXPECT_EQ(c.calls, host().calls) << c.what;
    EXPECT_EQ((Entries{{"Box\\", "Box\\保管"}}), table_.Entries()) << c.what;
  }
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(std::nullopt, stored());
}
