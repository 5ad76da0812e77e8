/*
 * Implements the plug-in's three commands on a CommandContext: moving the selected messages into
 * the current mailbox's archive folder, opening that folder, and making the current folder that
 * mailbox's destination. The first two share FindDestination and then DestinationIsElsewhere, so
 * both stop silently when the host reports no mailbox or folder. Both warn when the mailbox has no
 * destination. Setting a destination changes the table in memory first, then rewrites the whole
 * stored value, and a message box reports whether that save worked.
 */
#include "commands/ArchiveCommands.h"

#include <string>

#include "commands/PluginName.h"
#include "destinations/ArchiveDestinationTable.h"
#include "destinations/DestinationStore.h"
#include "host/HostApi.h"

namespace {

constexpr UINT kWarningBox = MB_OK | MB_ICONWARNING;
constexpr UINT kPlainBox = MB_OK;

constexpr char kNoDestinationText[] =
    "このメールボックスのアーカイブ先が設定されていません。\n"
    "フォルダーを選んで「アーカイブ先に設定する」を実行してください。";
constexpr char kArchiveFailedHead[] = "アーカイブできませんでした。\n\"";
constexpr char kArchiveFailedTail[] =
    "\" が見つかりません。\n"
    "もう一度アーカイブ先のフォルダーを設定してください。";
constexpr char kDestinationSetTail[] = "\" がアーカイブ先に設定されました。";
constexpr char kDestinationNotSavedTail[] =
    "\" をアーカイブ先に設定しましたが、保存できませんでした。\n"
    "この設定は次回の起動時には失われます。";

// Every box uses the plug-in name as its caption and the given window as its owner.
void ShowMessage(HWND owner, const std::string& text, UINT flags) {
  MessageBoxA(owner, text.c_str(), ZVARCHIVE_PLUGIN_NAME, flags);
}

// The current mailbox's destination, or nothing when the host gave no mailbox. A mailbox without
// one is told so, and keeps an empty entry.
bool FindDestination(const CommandContext& context, HWND owner, std::string& destination) {
  const char* mailbox = context.host.GetCurrentMailBox();
  if (mailbox == nullptr) return false;
  destination = context.destinations.Lookup(mailbox);
  if (destination.empty()) {
    ShowMessage(owner, kNoDestinationText, kWarningBox);
    return false;
  }
  return true;
}

// Nothing to do when the destination already is the current folder, or the host names none.
bool DestinationIsElsewhere(const CommandContext& context, const std::string& destination) {
  const char* current = context.host.GetCurrentFolder();
  // A byte-for-byte comparison, so any difference in spelling or case counts as another folder.
  return current != nullptr && destination != current;
}

}  // namespace

void ArchiveSelectedMessages(const CommandContext& context, HWND owner) {
  std::string destination;
  if (!FindDestination(context, owner, destination)) return;
  if (!DestinationIsElsewhere(context, destination)) return;
  // Any nonzero answer counts as a moved selection. Only 0 leads to the warning, which quotes the
  // full stored path, for example "太郎\受信箱\保管".
  if (context.host.MoveSelectedMessages(destination.c_str(), 0) != 0) return;
  ShowMessage(owner, kArchiveFailedHead + destination + kArchiveFailedTail, kWarningBox);
}

void OpenArchiveFolder(const CommandContext& context, HWND owner) {
  std::string destination;
  if (!FindDestination(context, owner, destination)) return;
  if (!DestinationIsElsewhere(context, destination)) return;
  context.host.SetCurrentFolder(destination.c_str());
}

void SetArchiveDestination(const CommandContext& context, HWND owner) {
  const char* mailbox = context.host.GetCurrentMailBox();
  if (mailbox == nullptr) return;
  const char* folder = context.host.GetCurrentFolder();
  if (folder == nullptr) return;
  // The table changes before the save. The new destination is therefore used for the rest of the
  // session even when SaveDestinations fails, which is what the second message tells the user.
  context.destinations.Assign(mailbox, folder);
  const HRESULT saved = SaveDestinations(context.settings, context.destinations);

  const char* displayName = context.host.GetFolderDisplayName(folder);
  // The opening quote is added here and each tail starts with the closing one. A null display name
  // gives an empty name between the quotes.
  const std::string name = "\"" + std::string(displayName ? displayName : "");
  if (SUCCEEDED(saved)) {
    ShowMessage(owner, name + kDestinationSetTail, kPlainBox);
  } else {
    ShowMessage(owner, name + kDestinationNotSavedTail, kWarningBox);
  }
}
