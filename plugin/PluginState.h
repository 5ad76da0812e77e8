#pragma once
#include <memory>

#include "commands/ArchiveCommands.h"
#include "destinations/ArchiveDestinationTable.h"
#include "destinations/DestinationStore.h"
#include "destinations/RegistrySettings.h"
#include "host/HostApi.h"
#include "ui/ListWindowHook.h"

// The plug-in's process-wide state. Members are built in this order and torn down in reverse:
// the host interface outlives the table, and the settings object is deleted at detach, first.
struct PluginState {
  HostApi host;
  ArchiveDestinationTable destinations{IsAnsiLeadByte};
  std::unique_ptr<RegistrySettings> settings;
  ListWindowHook list;

  CommandContext Commands() { return CommandContext{host, destinations, settings.get()}; }
};

PluginState& ThePlugin();
