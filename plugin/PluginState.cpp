#include "plugin/PluginState.h"

namespace {
// Constructed before the library entry first runs, destroyed after its last run.
PluginState thePlugin;
}  // namespace

PluginState& ThePlugin() { return thePlugin; }
