// Menu initialisation on real Win32 popup menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"
#include "ui/MenuInit.h"

namespace {

// The literals join into one: the text, 14 spaces and "Alt+Del", 43 bytes in all, as
// ArchiveLabelIsExact checks.
constexpr char kArchiveLabel[] = "メールをアーカイブ(&J)" "              " "Alt+Del";
constexpr char kDestinationLabel[] = "アーカイブ先に設定する(&J)";
// A typical anchor label: the search looks for the text メールを削除 inside a label, with or without
// this accelerator.
constexpr char kDelete[] = "メールを削除(&D)";

// Empty callbacks; the tests only check that the host received the right pointer for each command.
void WINAPI ArchiveCallback(HWND, LONG) {}
void WINAPI DestinationCallback(HWND, LONG) {}
const MenuCommands kCommands = {ArchiveCallback, DestinationCallback};

class MenuInit : public ::testing::Test {
 protected:
  // Bind follows Reset, and the calls binding made are cleared so each test sees only InitMenu's
  // registrations.
  MenuInit() {
    host().Reset();
    EXPECT_EQ(1, api_.Bind());
    host().calls.clear();
  }
  static TestHost& host() { return TestHost::Instance(); }
  // The identifier the host handed out for the latest registration.
  static UINT LastId() { return static_cast<UINT>(host().commands.back().id); }

  // The menu after a type 1 initialisation.
  MenuItems ArchiveMenuAfter(const MenuItems& items) {
    PopupMenu menu(items);
    // kMessageListMenu selects the archive item. InitMenu changes the real menu, which Read then
    // lists.
    InitMenu(api_, menu.get(), kMessageListMenu, kCommands);
    return menu.Read();
  }

  HostApi api_;
};

}  // namespace

TEST_F(MenuInit, ArchiveItemFollowsTheDeleteMailItem) {
  const MenuItems after = ArchiveMenuAfter(
      {Text("開く", 1), Text("返信", 2), Separator(), Text(kDelete, 4), Text("印刷", 5)});
  // A separator and the archive item go right after the anchor, ahead of 印刷.
  EXPECT_EQ((MenuItems{Text("開く", 1), Text("返信", 2), Separator(), Text(kDelete, 4), Separator(),
                   Text(kArchiveLabel, LastId()), Text("印刷", 5)}),
            after);
  // The host receives the command's name and the number 1. The identifier it hands back is the one
  // on the new item.
  EXPECT_EQ(std::vector<std::string>{"ZVA_RegisterCommand(\"アーカイブを実行\", 1)"},
            host().calls);
  EXPECT_EQ(&ArchiveCallback, host().commands.back().callback);
}

TEST_F(MenuInit, ArchiveLabelIsExact) {
  EXPECT_EQ(43u, std::string(kArchiveItemLabel).size());
  EXPECT_STREQ(kArchiveLabel, kArchiveItemLabel);
  // Comparing the first 18 bytes as bytes pins the label's encoding, whatever way the source
  // literals are read.
  EXPECT_EQ(std::string("\x83\x81\x81\x5B\x83\x8B\x82\xF0\x83\x41\x81\x5B\x83\x4A\x83\x43\x83\x75"),
            std::string(kArchiveItemLabel, 18));
}

// Only one item is added, even when two labels match.
TEST_F(MenuInit, TheFirstOfSeveralDeleteItemsIsTheAnchor) {
  const MenuItems after = ArchiveMenuAfter({Text(kDelete, 1), Text(kDelete, 2)});
  EXPECT_EQ((MenuItems{Text(kDelete, 1), Separator(), Text(kArchiveLabel, LastId()), Text(kDelete, 2)}),
            after);
}

TEST_F(MenuInit, TheAnchorTextMayStandAnywhereInThePlainLabel) {
  // The anchor may follow other text, precede a tab and shortcut, or stand without its
  // accelerator.
  for (const char* label : {"メールを削除", "(&D) メールを削除", "メールを削除\tDel",
                            "選択したメールを削除する"}) {
    const MenuItems after = ArchiveMenuAfter({Text(label, 1), Text("次", 2)});
    EXPECT_EQ((MenuItems{Text(label, 1), Separator(), Text(kArchiveLabel, LastId()), Text("次", 2)}),
              after)
        << label;
  }
}

TEST_F(MenuInit, ItemsThatAreNotPlainTextAreNoAnchor) {
  for (UINT type : {UINT(MFT_RADIOCHECK), UINT(MFT_MENUBREAK), UINT(MFT_MENUBARBREAK),
                    UINT(MFT_RIGHTJUSTIFY), UINT(MFT_RIGHTORDER)}) {
    // Each extra type flag disqualifies the item. The search passes it, and the plain item at
    // position 2 becomes the anchor.
    const MenuItemRecord odd{MFT_STRING | type, 1, kDelete};
    const MenuItems after = ArchiveMenuAfter({odd, Text("x", 2), Text(kDelete, 3)});
    EXPECT_EQ((MenuItems{odd, Text("x", 2), Text(kDelete, 3), Separator(), Text(kArchiveLabel, LastId())}),
              after)
        << "type " << type;
  }
}

TEST_F(MenuInit, OnlyTheFirst99BytesOfALabelAreSearched) {
  // 88 bytes and the 12-byte anchor end at the 100th byte, which the buffer keeps for its NUL.
  const std::string tooLate = std::string(88, 'x') + "メールを削除";
  const std::string justIn = std::string(87, 'x') + "メールを削除";
  // Not found, so the item goes last, as in a menu with no anchor.
  EXPECT_EQ((MenuItems{Text(tooLate, 1), Text("y", 2), Separator(), Text(kArchiveLabel, LastId())}),
            ArchiveMenuAfter({Text(tooLate, 1), Text("y", 2)}));
  // Found, so the item follows justIn.
  EXPECT_EQ((MenuItems{Text(justIn, 1), Separator(), Text(kArchiveLabel, LastId()), Text("y", 2)}),
            ArchiveMenuAfter({Text(justIn, 1), Text("y", 2)}));
}

TEST_F(MenuInit, WithoutAnAnchorTheItemGoesLast) {
  EXPECT_EQ((MenuItems{Separator(), Text(kArchiveLabel, LastId())}), ArchiveMenuAfter({}));
  EXPECT_EQ((MenuItems{Text("開く", 1), Text("メール", 2), Separator(), Text(kArchiveLabel, LastId())}),
            ArchiveMenuAfter({Text("開く", 1), Text("メール", 2)}));
}

TEST_F(MenuInit, SubmenusAreNotSearched) {
  // The anchor is only in the submenu. The result has four items (開く, その他, a separator and the
  // archive item), and the submenu keeps its one item.
  PopupMenu sub({Text(kDelete, 9)});
  PopupMenu menu({Text("開く", 1)});
  AppendMenuA(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub.get()), "その他");
  InitMenu(api_, menu.get(), kMessageListMenu, kCommands);
  EXPECT_EQ(4, GetMenuItemCount(menu.get()));
  EXPECT_EQ(1, GetMenuItemCount(sub.get()));
  EXPECT_EQ(Text(kArchiveLabel, LastId()), menu.Read()[3]);
  RemoveMenu(menu.get(), 1, MF_BYPOSITION);  // the submenu has its own owner here
}

TEST_F(MenuInit, DestinationItemGoesAtTheEndOfAShortFolderMenu) {
  PopupMenu menu({Text("新しいフォルダー", 1), Text("名前の変更", 2)});
  InitMenu(api_, menu.get(), kFolderTreeMenu, kCommands);
  EXPECT_EQ((MenuItems{Text("新しいフォルダー", 1), Text("名前の変更", 2), Separator(),
                   Text(kDestinationLabel, LastId())}),
            menu.Read());
  // The destination command is registered with the number 2.
  EXPECT_EQ(std::vector<std::string>{"ZVA_RegisterCommand(\"アーカイブ先フォルダーの設定\", 2)"},
            host().calls);
  EXPECT_EQ(&DestinationCallback, host().commands.back().callback);
  EXPECT_STREQ(kDestinationLabel, kDestinationItemLabel);
}

TEST_F(MenuInit, DestinationItemTakesPositions254And255InALongMenu) {
  MenuItems items;
  for (UINT id = 1; id <= 300; ++id) items.push_back(Text("item " + std::to_string(id), id));
  PopupMenu menu(items);
  // With 300 items, the separator and the destination item land at positions 254 and 255. Items
  // 255 to 300 move down two places, giving 302 items.
  InitMenu(api_, menu.get(), kFolderTreeMenu, kCommands);
  const MenuItems after = menu.Read();
  ASSERT_EQ(302u, after.size());
  EXPECT_EQ(Text("item 254", 254), after[253]);
  EXPECT_EQ(Separator(), after[254]);
  EXPECT_EQ(Text(kDestinationLabel, LastId()), after[255]);
  EXPECT_EQ(Text("item 255", 255), after[256]);
  EXPECT_EQ(Text("item 300", 300), after[301]);
}

TEST_F(MenuInit, OtherMenuTypesAreLeftAlone) {
  // Values beside and far from the two handled types; none of them changes the menu or calls the
  // host.
  for (int type : {0, 3, -1, 0x101}) {
    PopupMenu menu({Text(kDelete, 1)});
    InitMenu(api_, menu.get(), type, kCommands);
    EXPECT_EQ(MenuItems{Text(kDelete, 1)}, menu.Read()) << type;
  }
  EXPECT_TRUE(host().calls.empty());
}

// Each call registers the command again. The host hands each registration a different identifier,
// which that menu's item carries.
TEST_F(MenuInit, EveryCallRegistersAfreshAndUsesItsOwnIdentifier) {
  PopupMenu first({Text(kDelete, 1)});
  PopupMenu second({Text(kDelete, 1)});
  InitMenu(api_, first.get(), kMessageListMenu, kCommands);
  InitMenu(api_, second.get(), kMessageListMenu, kCommands);
  ASSERT_EQ(2u, host().commands.size());
  EXPECT_NE(host().commands[0].id, host().commands[1].id);
  // Position 2 is the archive item, after the anchor at 0 and the separator at 1.
  EXPECT_EQ(static_cast<UINT>(host().commands[0].id), first.Read()[2].id);
  EXPECT_EQ(static_cast<UINT>(host().commands[1].id), second.Read()[2].id);
}
