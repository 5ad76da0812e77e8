#pragma once

// Who the plug-in says it is, in its information record and in its version resource, which the
// resource compiler reads from here too. The version comes from the file VERSION.
#include "Version.h"
#include "commands/PluginName.h"

#define ZVARCHIVE_VENDOR "Quenlow"
