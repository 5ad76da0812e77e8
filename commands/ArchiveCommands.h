#pragma once
#include <windows.h>

class ArchiveDestinationTable;
class HostApi;
class RegistrySettings;

// What a command works on: the host, the destinations, and where they are saved.
struct CommandContext {
  const HostApi& host;
  ArchiveDestinationTable& destinations;
  const RegistrySettings* settings;
};

// Moves the selected messages into the current mailbox's archive folder.
void ArchiveSelectedMessages(const CommandContext& context, HWND owner);
// Makes the current mailbox's archive folder the host's current folder.
void OpenArchiveFolder(const CommandContext& context, HWND owner);
// Makes the current folder its mailbox's archive folder, saves, and confirms.
void SetArchiveDestination(const CommandContext& context, HWND owner);
